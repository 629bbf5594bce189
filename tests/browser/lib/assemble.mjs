// Hand-assembled SWF movies for the reading tests, written from the file
// format: a clickable button (a red 100 x 50 rectangle in all four states)
// whose release runs the given actions, and the pieces to build others.
import { spawnSync } from "node:child_process";
import { deflateSync } from "node:zlib";

export const u8 = (v) => Buffer.from([v & 0xff]);
export const u16 = (v) => { const b = Buffer.alloc(2); b.writeUInt16LE(v & 0xffff); return b; };
export const u32 = (v) => { const b = Buffer.alloc(4); b.writeUInt32LE(v >>> 0); return b; };
export const text = (s) => Buffer.concat([Buffer.from(s, "utf8"), u8(0)]);

// Bit fields, most significant bit first, padded to a byte.
export function bits(fields) {
  const out = [];
  let acc = 0, used = 0;
  for (const [value, count] of fields) {
    for (let i = count - 1; i >= 0; i--) {
      acc = (acc << 1) | (Math.floor(value / 2 ** i) % 2); // values are not negative here
      if (++used === 8) { out.push(acc); acc = 0; used = 0; }
    }
  }
  if (used) out.push(acc << (8 - used));
  return Buffer.from(out);
}

// Signed fields of n bits, two's complement.
const signed = (value, n) => [value < 0 ? 2 ** n + value : value, n];
export const rect = (n, xMin, xMax, yMin, yMax) => bits([[n, 5], signed(xMin, n), signed(xMax, n), signed(yMin, n), signed(yMax, n)]);

export function tag(code, body = Buffer.alloc(0), long = false) {
  return long || body.length >= 0x3f
    ? Buffer.concat([u16((code << 6) | 0x3f), u32(body.length), body])
    : Buffer.concat([u16((code << 6) | body.length), body]);
}

// Actions: a code, and from 0x80 on a length and a body.
export const action = (code, body = Buffer.alloc(0)) => (code < 0x80 ? u8(code) : Buffer.concat([u8(code), u16(body.length), body]));
export const EndAction = action(0x00);

// Push values: strings as they are, and typed values { int }, { double },
// { float }, { bool }, null, undefined.
export function push(...values) {
  const parts = values.map((v) => {
    if (typeof v === "string") return Buffer.concat([u8(0), text(v)]);
    if (v === null) return u8(2);
    if (v === undefined) return u8(3);
    if ("bool" in v) return Buffer.from([5, v.bool ? 1 : 0]);
    if ("int" in v) { const b = Buffer.alloc(5); b[0] = 7; b.writeInt32LE(v.int, 1); return b; }
    if ("float" in v) { const b = Buffer.alloc(5); b[0] = 1; b.writeFloatLE(v.float, 1); return b; }
    if ("double" in v) { // the high half first
      const d = Buffer.alloc(8); d.writeDoubleLE(v.double);
      return Buffer.concat([u8(6), d.subarray(4), d.subarray(0, 4)]);
    }
    throw new Error(`no push type for ${JSON.stringify(v)}`);
  });
  return action(0x96, Buffer.concat(parts));
}
export const setVariable = action(0x1d), defineLocal = action(0x3c), defineLocal2 = action(0x41);
export const getUrl2 = (flags) => action(0x9a, u8(flags));
export const getUrl = (url, target) => action(0x83, Buffer.concat([text(url), text(target)]));

export const Width = 100, Height = 50;
export const ShowFrame = tag(1), EndTag = tag(0);

// DefineShape 1: a red rectangle of the stage's size.
function redRectangle() {
  const w = Width * 20, h = Height * 20;
  const styles = Buffer.from([1, 0x00, 0xff, 0x00, 0x00, 0, 0x10]); // one solid fill, no lines, 1 fill bit, 0 line bits
  const n = 13; // bits of each delta, with the sign
  const records = bits([
    [0, 1], [0, 1], [0, 1], [1, 1], [0, 1], [1, 1], [1, 5], [0, 1], [0, 1], [1, 1], // style change: move to 0,0, fill 1
    [1, 1], [1, 1], [n - 2, 4], [0, 1], [0, 1], signed(w, n), // horizontal line
    [1, 1], [1, 1], [n - 2, 4], [0, 1], [1, 1], signed(h, n), // vertical line
    [1, 1], [1, 1], [n - 2, 4], [0, 1], [0, 1], signed(-w, n),
    [1, 1], [1, 1], [n - 2, 4], [0, 1], [1, 1], signed(-h, n),
    [0, 6], // end of shape
  ]);
  return tag(2, Buffer.concat([u16(1), rect(13, 0, w, 0, h), styles, records]));
}

// DefineButton2 2: the rectangle in all four states; one record on release.
function button(actions, conditions = 0x0008) {
  const characters = Buffer.concat([u8(0x0f), u16(1), u16(1), u8(0x00), u8(0x00), u8(0)]); // identity matrix, empty colour transform, end
  return tag(34, Buffer.concat([u16(2), u8(0), u16(2 + characters.length), characters, u16(0), u16(conditions), actions]), true);
}

// The whole movie as FWS: the button placed at depth 1 on a white stage,
// with `before` tags first (FileAttributes...) and `extra` tags after it.
export function buttonMovie(version, actions, { before = Buffer.alloc(0), extra = Buffer.alloc(0) } = {}) {
  const place = tag(26, Buffer.concat([u8(0x06), u16(1), u16(2), u8(0x00)]));
  return movie(version, Buffer.concat([before, tag(9, Buffer.from([0xff, 0xff, 0xff])), redRectangle(), button(actions), place, extra, ShowFrame, EndTag]));
}

export function movie(version, tags, signature = "FWS") {
  const rest = Buffer.concat([rect(13, 0, Width * 20, 0, Height * 20), u16(12 << 8), u16(1), tags]);
  const header = Buffer.concat([Buffer.from(signature, "latin1"), u8(version), u32(8 + rest.length)]);
  return Buffer.concat([header, signature === "CWS" ? deflateSync(rest) : rest]);
}

// The same movie as ZWS, packed by the xz program (raw LZMA1, with an end mark).
export function zws(fws) {
  const file = Buffer.from(fws);
  const dict = 1 << 16;
  const run = spawnSync("xz", ["-zc", "--format=raw", `--lzma1=preset=6,lc=3,lp=0,pb=2,dict=${dict}`], { input: file.subarray(8) });
  if (run.status !== 0) throw new Error(`xz failed: ${run.stderr}`);
  const properties = Buffer.concat([u8((2 * 5 + 0) * 9 + 3), u32(dict)]);
  return Buffer.concat([Buffer.from("ZWS", "latin1"), file.subarray(3, 8), u32(run.stdout.length), properties, run.stdout]);
}

export function withLength(swf, length) {
  const copy = Buffer.from(swf);
  copy.writeUInt32LE(length, 4);
  return copy;
}
