// Reading a SWF file three ways: our own walk over the container and the tag
// headers (the parsers hide a wrong length, a missing End tag or a DefineButton
// versus DefineButton2), swf-parser for every tag's content, and avm1-parser
// for the button's action list, cross-checked with a small decoder of our own.
import { inflateSync } from "node:zlib";
import { parseSwf } from "swf-parser";
import { Avm1Parser } from "avm1-parser";

export const TagCode = Object.freeze({
  End: 0,
  ShowFrame: 1,
  DefineShape: 2,
  PlaceObject: 4,
  SetBackgroundColor: 9,
  DefineBitsLossless: 20,
  DefineBitsJPEG2: 21,
  DefineShape2: 22,
  PlaceObject2: 26,
  DefineShape3: 32,
  DefineButton2: 34,
  DefineBitsLossless2: 36,
  DefineBitsJPEG3: 35,
  FileAttributes: 69,
  PlaceObject3: 70,
  DefineShape4: 83,
});
const tagName = Object.fromEntries(Object.entries(TagCode).map(([k, v]) => [v, k]));
export const nameOfTag = (code) => tagName[code] ?? `tag ${code}`;

class BitReader {
  constructor(bytes, offset) {
    this.bytes = bytes;
    this.bit = offset * 8;
  }
  unsigned(n) {
    let v = 0;
    for (let i = 0; i < n; i++, this.bit++) v = v * 2 + ((this.bytes[this.bit >> 3] >> (7 - (this.bit & 7))) & 1);
    return v;
  }
  signed(n) {
    const v = this.unsigned(n);
    return n && v >= 2 ** (n - 1) ? v - 2 ** n : v;
  }
  get byteOffset() {
    return Math.ceil(this.bit / 8);
  }
}

// The container and the tag headers, read by hand from the published format.
export function readContainer(fileBytes) {
  const file = Buffer.from(fileBytes);
  const signature = file.toString("latin1", 0, 3);
  if (!["FWS", "CWS"].includes(signature)) throw new Error(`not an uncompressed or zlib SWF: signature ${JSON.stringify(signature)}`);
  const version = file[3];
  const declaredLength = file.readUInt32LE(4);
  const body = signature === "CWS" ? inflateSync(file.subarray(8)) : file.subarray(8);
  const bytes = Buffer.concat([file.subarray(0, 8), body]);
  const bits = new BitReader(bytes, 8);
  const nbits = bits.unsigned(5);
  const frameSize = { xMin: bits.signed(nbits), xMax: bits.signed(nbits), yMin: bits.signed(nbits), yMax: bits.signed(nbits) };
  let pos = bits.byteOffset;
  const frameRate = bytes.readUInt16LE(pos) / 256;
  const frameCount = bytes.readUInt16LE(pos + 2);
  pos += 4;
  const tags = [];
  while (pos < bytes.length) {
    if (pos + 2 > bytes.length) throw new Error(`truncated tag header at byte ${pos}`);
    const word = bytes.readUInt16LE(pos);
    const code = word >> 6;
    let length = word & 0x3f;
    let headerLength = 2;
    if (length === 0x3f) {
      length = bytes.readUInt32LE(pos + 2);
      headerLength = 6;
    }
    const start = pos + headerLength;
    if (start + length > bytes.length) throw new Error(`${nameOfTag(code)} at byte ${pos} claims ${length} bytes, only ${bytes.length - start} left`);
    tags.push({ code, name: nameOfTag(code), longHeader: headerLength === 6, offset: pos, body: bytes.subarray(start, start + length) });
    pos = start + length;
    if (code === TagCode.End) break;
  }
  return { signature, version, declaredLength, actualLength: bytes.length, frameSize, frameRate, frameCount, tags, trailingBytes: bytes.length - pos };
}

export function parseMovie(fileBytes) {
  return parseSwf(new Uint8Array(fileBytes));
}

// DefineButton2's condition records, read by hand: the 16-bit condition word of
// each record and its action bytes (up to and including the End action).
export function buttonConditionRecords(body) {
  const buf = Buffer.from(body);
  const characterId = buf.readUInt16LE(0);
  const flags = buf[2];
  const actionOffset = buf.readUInt16LE(3);
  const records = [];
  if (actionOffset === 0) return { characterId, flags, records };
  let pos = 3 + actionOffset;
  for (;;) {
    const size = buf.readUInt16LE(pos);
    const condition = buf.readUInt16LE(pos + 2);
    const end = size === 0 ? buf.length : pos + size;
    records.push({ condition, actions: buf.subarray(pos + 4, end) });
    if (size === 0) break;
    pos = end;
  }
  return { characterId, flags, records };
}

// Condition bits of a button action record, as the 16-bit little-endian word:
// the first byte holds, from its most significant bit, IdleToOverDown,
// OutDownToIdle, OutDownToOverDown, OverDownToOutDown, OverDownToOverUp,
// OverUpToOverDown, OverUpToIdle, IdleToOverUp; the second the key code (7 bits)
// and OverDownToIdle. OverDownToOverUp is the release of a click.
export const ButtonCondition = Object.freeze({
  IdleToOverUp: 1 << 0,
  OverUpToIdle: 1 << 1,
  OverUpToOverDown: 1 << 2,
  OverDownToOverUp: 1 << 3,
  OverDownToOutDown: 1 << 4,
  OutDownToOverDown: 1 << 5,
  OutDownToIdle: 1 << 6,
  IdleToOverDown: 1 << 7,
  OverDownToIdle: 1 << 8,
});

// Our own decoder of the few actions a button uses: the list as steps such as
// ["push", "text"], ["setVariable"], ["setTarget", ""], ["getUrl2", byte], ["end"].
export function decodeActions(bytes) {
  const buf = Buffer.from(bytes);
  const steps = [];
  let pos = 0;
  while (pos < buf.length) {
    const code = buf[pos++];
    let body = Buffer.alloc(0);
    if (code >= 0x80) {
      const length = buf.readUInt16LE(pos);
      body = buf.subarray(pos + 2, pos + 2 + length);
      if (body.length !== length) throw new Error(`action 0x${code.toString(16)} at ${pos - 1} runs past the end`);
      pos += 2 + length;
    }
    switch (code) {
      case 0x00:
        steps.push(["end"]);
        if (pos !== buf.length) throw new Error(`${buf.length - pos} bytes after the End action`);
        return steps;
      case 0x96: {
        let i = 0;
        while (i < body.length) {
          const type = body[i++];
          if (type !== 0) throw new Error(`push of value type ${type}, not a string`);
          const zero = body.indexOf(0, i);
          if (zero < 0) throw new Error("push string without its terminating zero");
          steps.push(["push", body.toString("utf8", i, zero)]);
          i = zero + 1;
        }
        break;
      }
      case 0x1d:
        steps.push(["setVariable"]);
        break;
      case 0x8b: {
        const zero = body.indexOf(0);
        if (zero !== body.length - 1) throw new Error("SetTarget name is not one terminated string");
        steps.push(["setTarget", body.toString("utf8", 0, zero)]);
        break;
      }
      case 0x9a:
        if (body.length !== 1) throw new Error(`GetURL2 with ${body.length} bytes of data`);
        steps.push(["getUrl2", body[0]]);
        break;
      default:
        steps.push(["other", code, body]);
    }
  }
  throw new Error("action list has no End action");
}

// avm1-parser's reading of the same bytes, as { action, ... } records.
export function parseActions(bytes) {
  const parser = new Avm1Parser(new Uint8Array(bytes));
  const actions = [];
  for (let i = 0; i < 1000; i++) {
    const action = parser.readNext();
    actions.push(action);
    if (action === undefined || action.action === undefined || parser.getBytePos() >= bytes.length) break;
  }
  return actions;
}

// The steps a button must run for the given variables ([name, value] pairs, in order).
export function expectedSteps(sciEndpointUrl, variables) {
  const steps = [["push", sciEndpointUrl], ["push", "_blank"]];
  for (const [name, value] of variables) steps.push(["push", name], ["push", value], ["setVariable"]);
  steps.push(["setTarget", ""], ["getUrl2", 0x02], ["end"]);
  return steps;
}

// A JPEG stream as its segments: { marker, bytes } up to the start of scan,
// then the scan and everything after it as one last entry (marker 0xda).
export function jpegSegments(bytes) {
  const buf = Buffer.from(bytes);
  if (buf[0] !== 0xff || buf[1] !== 0xd8) throw new Error("JPEG data does not start with SOI");
  const segments = [];
  let pos = 2;
  while (pos < buf.length) {
    if (buf[pos] !== 0xff) throw new Error(`no JPEG marker at byte ${pos}`);
    const marker = buf[pos + 1];
    if (marker === 0xda) {
      segments.push({ marker, bytes: buf.subarray(pos) });
      break;
    }
    const length = buf.readUInt16BE(pos + 2);
    segments.push({ marker, bytes: buf.subarray(pos, pos + 2 + length) });
    pos += 2 + length;
  }
  return segments;
}

// Metadata a decoder never reads: APP1 to APP13, APP15 and comments.
export const isDroppableJpegSegment = (marker) => (marker >= 0xe1 && marker <= 0xed) || marker === 0xef || marker === 0xfe;

// A colour-mapped bitmap's body (DefineBitsLossless: RGB entries of 3 bytes;
// DefineBitsLossless2: RGBA of 4), 8-bit colour-mapped: its palette as stored
// and its pixels as palette indices, row padding removed, and what the zlib
// stream says of itself.
export function readColourMapped(body, entryBytes) {
  const buf = Buffer.from(body);
  const id = buf.readUInt16LE(0);
  const format = buf[2];
  const width = buf.readUInt16LE(3);
  const height = buf.readUInt16LE(5);
  if (format !== 3) return { id, format, width, height };
  const colours = buf[7] + 1;
  const zlib = buf.subarray(8);
  const data = inflateSync(zlib);
  const table = colours * entryBytes;
  const palette = [];
  for (let i = 0; i < colours; i++) palette.push([...data.subarray(i * entryBytes, (i + 1) * entryBytes)]);
  const stride = Math.ceil(width / 4) * 4;
  const expectedLength = table + stride * height;
  const rows = [];
  for (let y = 0; y < height; y++) rows.push([...data.subarray(table + y * stride, table + y * stride + width)]);
  const padding = [];
  for (let y = 0; y < height; y++) padding.push(...data.subarray(table + y * stride + width, table + (y + 1) * stride));
  return { id, format, width, height, palette, rows, padding, dataLength: data.length, expectedLength, zlib: zlibForm(zlib, data.length) };
}

// The zlib header's compression level class (FLEVEL: 0 fastest ... 3 best), and
// whether every deflate block is a stored one (type 00, LEN and NLEN agreeing)
// holding, in all, the inflated length and then the Adler-32.
export function zlibForm(zlib, inflatedLength) {
  const level = zlib[1] >> 6;
  let pos = 2, held = 0, stored = true;
  for (;;) {
    if (pos + 5 > zlib.length || ((zlib[pos] >> 1) & 3) !== 0) {
      stored = false;
      break;
    }
    const length = zlib.readUInt16LE(pos + 1);
    if ((length ^ zlib.readUInt16LE(pos + 3)) !== 0xffff) {
      stored = false;
      break;
    }
    held += length;
    const final = zlib[pos] & 1;
    pos += 5 + length;
    if (final) break;
  }
  return { level, stored: stored && held === inflatedLength && pos + 4 === zlib.length };
}
