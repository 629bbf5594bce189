// tollendar-make --inspect against parsers nobody here wrote: swf-parser for
// the header and the tags, avm1-parser for each button event's actions, run
// here through the small stack that the JSON describes. The files are the
// hand-assembled seeds of the reader's fuzz corpus and the buttons that
// tollendar-make writes.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { swf } from "swf-parser";
import { buttonCases, makeCaseButton } from "./lib/cases.mjs";
import { sciEndpointUrl, sourceDir } from "./lib/env.mjs";
import { parseActions, parseMovie } from "./lib/swf.mjs";
import { removeFolder, requireTool, runTool, sentVariables, tempFolder } from "./lib/tool.mjs";

const corpus = join(sourceDir, "fuzz", "corpus", "swfreader");

// Action codes of the format, as avm1-parser numbers them.
const Action = Object.freeze({
  End: 0x00,
  GetVariable: 0x1c,
  SetVariable: 0x1d,
  CallFunction: 0x3d,
  PushDuplicate: 0x4c,
  StackSwap: 0x4d,
  GetUrl: 0x83,
  ConstantPool: 0x88,
  SetTarget: 0x8b,
  Push: 0x96,
  GetUrl2: 0x9a,
});
// avm1-parser's push value types that are text.
const PushType = Object.freeze({ Constant: 1, String: 7 });

// The button event names the issue gives, in its order, and the swf-parser
// conditions each stands for (a menu's drag over and out included).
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
// players: its loadTarget is the players' POST bit, its loadVariables their GET bit.
const methodOf = (action) => ["NONE", "GET", "POST", "NONE"][(action.loadTarget ? 2 : 0) + (action.loadVariables ? 1 : 0)];

// One button event's GetURL and GetURL2 actions, with the variables set before each.
function linksOf(condition, actionBytes) {
  const links = [];
  const stack = [];
  const fields = [];
  let pool = [];
  const pop = () => (stack.length ? stack.pop() : null);
  for (const action of parseActions(actionBytes)) {
    if (action === undefined || action.action === Action.End) break;
    switch (action.action) {
      case Action.Push:
        for (const { type, value } of action.values)
          stack.push(type === PushType.String ? value : type === PushType.Constant ? (pool[value] ?? null) : null);
        break;
      case Action.ConstantPool:
        pool = action.pool;
        break;
      case Action.SetVariable: {
        const value = pop();
        fields.push([pop(), value]);
        break;
      }
      case Action.SetTarget: // names the timeline the next actions act on; no value moves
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
        links.push({ condition, url: pop(), window, method: methodOf(action), fields: fields.map((f) => [...f]) });
        break;
      }
      case Action.GetUrl:
        links.push({ condition, url: action.url, window: action.target, method: "NONE", fields: fields.map((f) => [...f]) });
        break;
      default:
        throw new Error(`avm1-parser read ${JSON.stringify(action)}, which this test does not run`);
    }
  }
  return links;
}

const hex = (rgb) => "#" + [rgb.r, rgb.g, rgb.b].map((c) => c.toString(16).padStart(2, "0").toUpperCase()).join("");

// What the parsers read in the file, in the shape of the JSON.
function parsedInspection(path) {
  const bytes = readFileSync(path);
  const movie = parseMovie(bytes);
  const { xMin, xMax, yMin, yMax } = movie.header.frameSize;
  const background = movie.tags.find((tag) => tag.type === swf.TagType.SetBackgroundColor);
  const buttons = [];
  for (const tag of movie.tags) {
    if (tag.type !== swf.TagType.DefineButton) continue;
    for (const record of tag.actions) buttons.push(...linksOf(conditionName(record.conditions), record.actions));
  }
  return {
    file: path,
    version: movie.header.swfVersion,
    compressed: bytes.toString("latin1", 0, 3) === "CWS",
    width: (xMax - xMin) / 20,
    height: (yMax - yMin) / 20,
    background: background ? hex(background.color) : "#FFFFFF",
    buttons,
  };
}

async function inspect(path) {
  const { stdout, stderr } = await runTool(["--inspect", path]);
  assert.equal(stderr, "");
  assert.match(stdout, /^[^\n]*\n$/, "one line");
  return JSON.parse(stdout);
}

const movieKeys = ["file", "version", "compressed", "width", "height", "background", "buttons"];
const buttonKeys = ["condition", "url", "window", "method", "fields"];

function assertKeyOrder(json) {
  assert.deepEqual(Object.keys(json), movieKeys);
  for (const button of json.buttons) assert.deepEqual(Object.keys(button), buttonKeys);
}

describe("tollendar-make --inspect against swf-parser and avm1-parser", () => {
  before(requireTool);

  // Hand-assembled files (Latin-1 strings of version 4 avm1-parser cannot read).
  for (const name of ["button2-pool-post.swf", "cws-conditions-v6.swf", "every-push-type.swf", "cws-v1-stage-fractional.swf"]) {
    it(`reads ${name} as the parsers do`, async () => {
      const path = join(corpus, name);
      const json = await inspect(path);
      assertKeyOrder(json);
      assert.deepEqual(json, parsedInspection(path));
      assert.ok(json.buttons.length > 0);
    });
  }

  for (const name of ["broken-cut-short.swf", "broken-bad-zlib.swf", "broken-action-past-record.swf", "broken-not-a-swf.txt"]) {
    it(`refuses ${name} with one error line`, async () => {
      const path = join(corpus, name);
      await assert.rejects(runTool(["--inspect", path]), (error) => {
        assert.equal(error.code, 1);
        assert.equal(error.stdout, "");
        assert.ok(error.stderr.startsWith(`tollendar-make: Could not read ${path}: `), error.stderr);
        assert.match(error.stderr, /^[^\n]*\n$/);
        return true;
      });
    });
  }

  describe("buttons this project writes", () => {
    let folder;
    before(() => {
      folder = tempFolder("inspect");
    });
    after(() => removeFolder(folder));

    buttonCases.forEach((testCase, index) => {
      it(`${testCase.name}: posts what the button file says`, async () => {
        const { swfPath } = await makeCaseButton(folder, testCase, { swfName: `case${index}.swf` });
        const json = await inspect(swfPath);
        assertKeyOrder(json);
        assert.deepEqual(json, parsedInspection(swfPath));
        assert.equal(json.background, `#${testCase.background ?? "FFFFFF"}`);
        assert.deepEqual(json.buttons, [
          { condition: "release", url: sciEndpointUrl, window: "_blank", method: "POST", fields: sentVariables(testCase.fields) },
        ]);
      });
    });
  });
});
