// What `tollendar-make --inspect` must say of a SWF file, worked out from
// parsers nobody here wrote: swf-parser for the header and the tags,
// avm1-parser for each action list, run here through a small stack of the
// constants pushed, each written as an AVM1 player turns it into text.
import { readFileSync } from "node:fs";
import { spawnSync } from "node:child_process";
import { swf } from "swf-parser";
import { parseActions, parseMovie } from "./swf.mjs";

// Action codes of the format, as avm1-parser numbers them.
const Action = Object.freeze({
  End: 0x00,
  Pop: 0x17,
  GetVariable: 0x1c,
  SetVariable: 0x1d,
  DefineLocal: 0x3c,
  CallFunction: 0x3d,
  DefineLocal2: 0x41,
  PushDuplicate: 0x4c,
  StackSwap: 0x4d,
  GetUrl: 0x83,
  ConstantPool: 0x88,
  SetTarget: 0x8b,
  Push: 0x96,
  GetUrl2: 0x9a,
});
// avm1-parser's push value types.
const PushType = Object.freeze({ Boolean: 0, Constant: 1, Float32: 2, Float64: 3, Null: 4, Register: 5, Sint32: 6, String: 7, Undefined: 8 });

// The button event names, in their order, and the swf-parser conditions
// each stands for (a menu's drag over and out included).
const events = [
  ["press", ["overUpToOverDown"]],
  ["release", ["overDownToOverUp"]],
  ["releaseOutside", ["outDownToIdle"]],
  ["rollOver", ["idleToOverUp"]],
  ["rollOut", ["overUpToIdle"]],
  ["dragOver", ["outDownToOverDown", "idleToOverDown"]],
  ["dragOut", ["overDownToOutDown", "overDownToIdle"]],
];

function conditionName(conditions) {
  if (conditions === undefined) return "release"; // DefineButton: its one list runs on release
  const names = events.filter(([, flags]) => flags.some((flag) => conditions[flag])).map(([name]) => name);
  if (conditions.keyPress) names.push(`keyPress:${conditions.keyPress}`);
  return names.join("+");
}

// avm1-parser reads GetURL2's flag byte in the opposite bit order from the
// players: its loadTarget is the players' POST bit, its loadVariables their
// GET bit, and its method holds the players' load-variables (2) and
// load-target (1) bits.
const methodOf = (action) => ["NONE", "GET", "POST", "NONE"][(action.loadTarget ? 2 : 0) + (action.loadVariables ? 1 : 0)];
// What Ruffle does with a target: GetURL loads into a level for "_level"
// and more; GetURL2 for "_level" alone (level 0) or followed by a number as
// Rust reads a float, truncated to a level that is not negative.
const getUrlLevel = (target) => target.startsWith("_level") && target.length > 6;
function getUrl2Level(target) {
  if (!target.startsWith("_level")) return false;
  const rest = target.slice(6);
  if (rest === "") return true;
  if (!/^[+-]?(?:(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?|inf|infinity|nan)$/i.test(rest)) return false;
  const word = rest.replace(/^[+-]/, "").toLowerCase();
  const value = word === "nan" ? NaN : word.startsWith("inf") ? (rest.startsWith("-") ? -Infinity : Infinity) : Number(rest);
  return Number.isNaN(value) || Math.trunc(value) >= 0 || value > -1;
}
function kindOf(action, window) {
  const loadVariables = (action.method & 2) !== 0, loadTarget = (action.method & 1) !== 0;
  if (loadVariables && loadTarget) return "loadVariables";
  if (loadTarget) return "loadMovie";
  if (window === null) return null;
  if (getUrl2Level(window)) return loadVariables ? "loadVariables" : "loadMovie";
  return "link";
}

// A number as AVM1 writes it: integers as they are; else 15 significant
// digits, an exponent form from 1e15 up and below 1e-5.
export function avm1Number(n) {
  if (Number.isNaN(n)) return "NaN";
  if (n === Infinity) return "Infinity";
  if (n === -Infinity) return "-Infinity";
  if (Number.isInteger(n) && n >= -(2 ** 31) && n < 2 ** 31) return String(n === 0 ? 0 : n);
  const [digitsPart, exponentPart] = Math.abs(n).toExponential(14).split("e");
  const exponent = Number(exponentPart);
  const digits = digitsPart.replace(".", "").replace(/0+$/, "") || "0";
  const sign = n < 0 ? "-" : "";
  if (exponent >= 15 || exponent < -5)
    return `${sign}${digits[0]}${digits.length > 1 ? "." + digits.slice(1) : ""}e${exponent < 0 ? "-" : "+"}${Math.abs(exponent)}`;
  if (exponent >= 0) {
    const padded = digits.padEnd(exponent + 1, "0");
    return `${sign}${padded.slice(0, exponent + 1)}${padded.length > exponent + 1 ? "." + padded.slice(exponent + 1) : ""}`;
  }
  return `${sign}0.${"0".repeat(-exponent - 1)}${digits}`;
}

function pushedText({ type, value }, pool, version) {
  const undefinedText = version < 7 ? "" : "undefined";
  switch (type) {
    case PushType.String: return value;
    case PushType.Constant: return pool[value] ?? undefinedText;
    case PushType.Boolean: return version < 5 ? (value ? "1" : "0") : String(value);
    case PushType.Float32: case PushType.Float64: return avm1Number(Number(value));
    case PushType.Sint32: return String(value);
    case PushType.Null: return "null";
    case PushType.Undefined: return undefinedText;
    default: return null; // a register: known at run time
  }
}

// One action list's GetURL and GetURL2 actions, with the variables set before each.
export function linksOf(condition, actionBytes, version) {
  const links = [];
  const stack = [];
  const fields = [];
  let pool = [];
  const pop = () => (stack.length ? stack.pop() : null);
  const link = (url, window, method, kind) => links.push({ condition, url, window, method, fields: fields.map((f) => [...f]), kind });
  for (const action of parseActions(actionBytes)) {
    if (action === undefined || action.action === Action.End) break;
    switch (action.action) {
      case Action.Push:
        for (const value of action.values) stack.push(pushedText(value, pool, version));
        break;
      case Action.ConstantPool:
        pool = action.pool;
        break;
      case Action.SetVariable:
      case Action.DefineLocal: {
        const value = pop();
        fields.push([pop(), value]);
        break;
      }
      case Action.DefineLocal2: {
        const name = pop();
        if (name === null) fields.push([null, null]);
        else if (!fields.some(([n]) => n === name)) fields.push([name, version < 7 ? "" : "undefined"]);
        break;
      }
      case Action.SetTarget: // names the timeline the next actions act on; no value moves
        break;
      case Action.Pop:
        pop();
        break;
      case Action.GetVariable:
        pop();
        stack.push(null);
        break;
      case Action.CallFunction: // takes a count known only at run time
        stack.length = 0;
        break;
      case Action.PushDuplicate: {
        const top = pop();
        stack.push(top, top);
        break;
      }
      case Action.StackSwap: {
        const top = pop();
        const below = pop();
        stack.push(top, below);
        break;
      }
      case Action.GetUrl2: {
        const window = pop();
        link(pop(), window, methodOf(action), kindOf(action, window));
        break;
      }
      case Action.GetUrl:
        link(action.url, action.target, "NONE", getUrlLevel(action.target) ? "loadMovie" : "link");
        break;
      default:
        throw new Error(`avm1-parser read ${JSON.stringify(action)}, which this test does not run`);
    }
  }
  return links;
}

const hex = (rgb) => "#" + [rgb.r, rgb.g, rgb.b].map((c) => c.toString(16).padStart(2, "0").toUpperCase()).join("");

// The FWS form of a ZWS file, unpacked by the xz program (swf-parser reads no LZMA).
export function unpackZws(bytes) {
  const file = Buffer.from(bytes);
  const properties = file[12];
  const [lc, lp, pb] = [properties % 9, Math.floor(properties / 9) % 5, Math.floor(properties / 45)];
  const dict = file.readUInt32LE(13);
  const run = spawnSync("xz", ["-dc", "--format=raw", `--lzma1=lc=${lc},lp=${lp},pb=${pb},dict=${Math.max(dict, 4096)}`], { input: file.subarray(17) });
  const body = run.stdout.subarray(0, file.readUInt32LE(4) - 8); // a stream without an end mark ends in an error
  const header = Buffer.from(file.subarray(0, 8));
  header.write("FWS", 0, "latin1");
  return Buffer.concat([header, body]);
}

// What the parsers read in the file, in the shape of the JSON.
export function parsedInspection(path, bytes = readFileSync(path)) {
  const lzma = Buffer.from(bytes).toString("latin1", 0, 3) === "ZWS";
  const movie = parseMovie(lzma ? unpackZws(bytes) : bytes);
  const version = movie.header.swfVersion;
  const { xMin, xMax, yMin, yMax } = movie.header.frameSize;
  const background = movie.tags.find((tag) => tag.type === swf.TagType.SetBackgroundColor);
  const buttons = [];
  const frameLinks = [];
  const frameActions = (tags, where) => {
    let frame = 1;
    for (const tag of tags) {
      if (tag.type === swf.TagType.ShowFrame) frame++;
      else if (tag.type === swf.TagType.DoAction) frameLinks.push(...linksOf(where(frame), tag.actions, version));
      else if (tag.type === swf.TagType.DefineSprite && where === mainTimeline)
        frameActions(tag.tags, (spriteFrame) => `sprite:${tag.id}/frame:${spriteFrame}`);
      else if (tag.type === swf.TagType.DoInitAction && where === mainTimeline)
        frameLinks.push(...linksOf(`initAction:${tag.spriteId}`, tag.actions, version));
      else if (tag.type === swf.TagType.DefineButton && where === mainTimeline)
        for (const record of tag.actions) buttons.push(...linksOf(conditionName(record.conditions), record.actions, version));
    }
  };
  const mainTimeline = (frame) => `frame:${frame}`;
  frameActions(movie.tags, mainTimeline);
  const first = movie.tags[0];
  return {
    file: path,
    version,
    compressed: Buffer.from(bytes).toString("latin1", 0, 3) !== "FWS",
    width: (xMax - xMin) / 20,
    height: (yMax - yMin) / 20,
    background: background ? hex(background.color) : "#FFFFFF",
    buttons,
    avm: first?.type === swf.TagType.FileAttributes && first.useAs3 ? 2 : 1,
    frameLinks,
  };
}

export const movieKeys = ["file", "version", "compressed", "width", "height", "background", "buttons", "avm", "frameLinks"];
export const linkKeys = ["condition", "url", "window", "method", "fields", "kind"];
