// tollendar-make --inspect against parsers nobody here wrote: swf-parser for
// the header and the tags, avm1-parser for each button event's actions, run
// here through the small stack that the JSON describes. The files are the
// hand-assembled seeds of the reader's fuzz corpus and the buttons that
// tollendar-make writes.
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { buttonCases, makeCaseButton } from "./lib/cases.mjs";
import { sciEndpointUrl, sourceDir } from "./lib/env.mjs";
import { linkKeys, movieKeys, parsedInspection } from "./lib/parsed-inspection.mjs";
import { removeFolder, requireTool, runTool, sentVariables, tempFolder } from "./lib/tool.mjs";

const corpus = join(sourceDir, "fuzz", "corpus", "swfreader");
// The lines the Qt test holds every build's tool to, Windows' included.
const recorded = join(sourceDir, "tests", "data", "inspect");

async function inspect(path) {
  const { stdout, stderr } = await runTool(["--inspect", path]);
  assert.equal(stderr, "");
  assert.match(stdout, /^[^\n]*\n$/, "one line");
  return JSON.parse(stdout);
}

function assertKeyOrder(json) {
  assert.deepEqual(Object.keys(json), movieKeys);
  for (const link of [...json.buttons, ...json.frameLinks]) assert.deepEqual(Object.keys(link), linkKeys);
}

describe("tollendar-make --inspect against swf-parser and avm1-parser", () => {
  before(requireTool);

  // Hand-assembled files (Latin-1 strings of version 4 avm1-parser cannot read).
  for (const name of ["button2-pool-post.swf", "cws-conditions-v6.swf", "every-push-type.swf", "cws-v1-stage-fractional.swf",
                      "zws-var-post-v13.swf", "zws-frame-actions-as3.swf"]) {
    it(`reads ${name} as the parsers do`, async () => {
      const path = join(corpus, name);
      const json = await inspect(path);
      assertKeyOrder(json);
      assert.deepEqual(json, parsedInspection(path));
      assert.ok(json.buttons.length + json.frameLinks.length > 0);
    });
  }

  // Every recorded line is the tool's, and the parsers' where they read the file.
  for (const name of readdirSync(recorded).filter((n) => n.endsWith(".json"))) {
    const seed = name.replace(/\.json$/, ".swf");
    it(`${seed}: the recorded line is the tool's`, async () => {
      const line = readFileSync(join(recorded, name), "utf8");
      const { stdout } = await runTool(["--inspect", join(corpus, seed)]);
      const named = stdout.replace(/^\{"file": "(?:[^"\\]|\\.)*"/, `{"file": ${JSON.stringify(seed)}`);
      assert.equal(named, line);
      // avm1-parser cannot read the Latin-1 strings of SWF 4.
      if (seed !== "button1-geturl-v4.swf") assert.deepEqual(JSON.parse(line), { ...parsedInspection(join(corpus, seed)), file: seed });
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
          { condition: "release", url: sciEndpointUrl, window: "_blank", method: "POST", fields: sentVariables(testCase.fields), kind: "link" },
        ]);
        assert.equal(json.avm, 1);
        assert.deepEqual(json.frameLinks, []);
      });
    });
  });
});
