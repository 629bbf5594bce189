// tollendar-make --inspect on movies assembled here, one for each way a
// reader can differ from a player: `var` declarations and pushed values
// other than strings, loads told from links, LZMA, a header whose length is
// not the file's, ActionScript 3 and frame actions. Each is compared with
// swf-parser and avm1-parser, and where the player decides what is sent,
// clicked in Ruffle in headless Chromium: the posted body must hold the
// fields the JSON names.
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { swf } from "swf-parser";
import {
  EndAction, EndTag, ShowFrame, action, buttonMovie, defineLocal, defineLocal2, getUrl, getUrl2, movie, push, setVariable,
  tag, u16, u32, withLength, zws,
} from "./lib/assemble.mjs";
import { formFields, launchBrowser, newContext } from "./lib/browser.mjs";
import { sciEndpointUrl } from "./lib/env.mjs";
import { linkKeys, movieKeys, parsedInspection } from "./lib/parsed-inspection.mjs";
import { clickLikeABuyer, watchPage, writePlayerPage } from "./lib/ruffle.mjs";
import { startServer } from "./lib/server.mjs";
import { parseMovie } from "./lib/swf.mjs";
import { removeFolder, requireTool, runTool, tempFolder } from "./lib/tool.mjs";

async function inspect(path) {
  const { stdout, stderr } = await runTool(["--inspect", path]);
  assert.equal(stderr, "");
  const json = JSON.parse(stdout);
  assert.deepEqual(Object.keys(json), movieKeys);
  for (const link of [...json.buttons, ...json.frameLinks]) assert.deepEqual(Object.keys(link), linkKeys);
  return json;
}

// Every tag parsed as its kind: swf-parser turns one it cannot read into raw data.
function assertParsed(bytes) {
  for (const t of parseMovie(bytes).tags) assert.ok(t.type !== swf.TagType.Raw && t.type !== swf.TagType.RawBody, `a tag swf-parser could not read`);
}

// Ruffle adds these two to what the movie set.
const addedByPlayer = (name) => name === "$version" || /^instance\d+$/.test(name);
const asSet = (pairs) => pairs.map((pair) => JSON.stringify(pair)).sort();

// Values of every kind a button can push, each assigned or declared.
const valueActions = (tail) => Buffer.concat([
  push("value1", "string"), defineLocal,
  push("value2", { int: 2 }), defineLocal,
  push("negative", { int: -7 }), setVariable,
  push("half", { double: 2.5 }), setVariable,
  push("tenth", { double: 0.1 }), defineLocal,
  push("third", { double: 1 / 3 }), setVariable,
  push("huge", { double: 1.5e20 }), setVariable,
  push("tiny", { double: 0.0000015 }), setVariable,
  push("float", { float: 0.1 }), setVariable,
  push("yes", { bool: true }), setVariable,
  push("no", { bool: false }), defineLocal,
  push("nothing", null), setVariable,
  push("unset", undefined), setVariable,
  push("declared"), defineLocal2,
  tail,
]);

describe("tollendar-make --inspect on hand-assembled movies, against the parsers and Ruffle", () => {
  let folder, server, browser;

  before(async () => {
    requireTool();
    folder = tempFolder("inspect-players");
    server = await startServer();
    server.serveFiles(folder);
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await server?.close();
    removeFolder(folder);
  });

  let count = 0;
  const save = (name, bytes) => {
    const path = join(folder, name);
    writeFileSync(path, bytes);
    return path;
  };

  // Plays the movie and clicks its button; returns what reached the payment
  // address (the request, whether it was a window's navigation) and whether
  // a window opened.
  async function click(bytes) {
    const caseFolder = `case${count++}`;
    mkdirSync(join(folder, caseFolder));
    writeFileSync(join(folder, caseFolder, "movie.swf"), bytes);
    writePlayerPage(join(folder, caseFolder), "player.html", "movie.swf", { width: 100, height: 50, probe: [50, 25, 255, 0, 0] });
    const { context, sci, waitForSci, blocked } = await newContext(browser);
    try {
      const page = await context.newPage();
      const watcher = await watchPage(page);
      const popups = [];
      page.on("popup", (popup) => popups.push(popup));
      await page.goto(server.fileUrl(`${caseFolder}/player.html`));
      const drawn = await watcher.waitFor((m) => m.kind === "drawn" || m.kind === "load-failed", "Ruffle to draw the button");
      assert.equal(drawn.kind, "drawn", `Ruffle did not load the movie: ${drawn.error}`);
      assert.equal(sci.length, 0, "a request before the click");
      await clickLikeABuyer(page, drawn.centre.x, drawn.centre.y);
      const [request] = await waitForSci(1);
      // A window's request can reach the address before its popup event
      // does on a busy machine.
      if (request.isNavigation && popups.length === 0)
        await page.waitForEvent("popup", { timeout: 15000 }).catch(() => {});
      await page.waitForTimeout(300);
      assert.equal(sci.length, 1, "one click, one request");
      assert.deepEqual(blocked, []);
      return { request, popup: popups.length > 0 };
    } finally {
      await context.close();
    }
  }

  const sentFields = (request) => formFields(request.body).filter(([name]) => !addedByPlayer(name));

  describe("1: var declarations and values other than strings", () => {
    for (const version of [8, 6]) {
      it(`SWF ${version}: the fields are what Ruffle posts, in the parsers' order`, async () => {
        const bytes = buttonMovie(version, valueActions(Buffer.concat([push(sciEndpointUrl, "_blank"), getUrl2(0x02), EndAction])));
        assertParsed(bytes);
        const path = save(`values-v${version}.swf`, bytes);
        const json = await inspect(path);
        assert.deepEqual(json, parsedInspection(path));
        const [link] = json.buttons;
        assert.equal(link.fields.length, 14);
        assert.ok(link.fields.every(([name, value]) => typeof name === "string" && typeof value === "string"), JSON.stringify(link.fields));
        const { request, popup } = await click(bytes);
        assert.equal(request.method, "POST");
        assert.ok(popup && request.isNavigation, "the link opens a window");
        assert.deepEqual(asSet(sentFields(request)), asSet(link.fields), `posted: ${request.body}`);
      });
    }
  });

  describe("2: loads told from links", () => {
    const fields = Buffer.concat([push("PAYEE_NAME", "Shop"), setVariable, push("amount", { int: 5 }), defineLocal]);
    // avm1-parser refuses a flag byte with both load bits (it reads them as
    // a method 3); Ruffle loads a movie into a level by GET without the
    // variables, whatever the method byte says.
    const cases = [
      { name: "loadVariables into _root by POST", actions: [push(`${sciEndpointUrl}vars`, "_root"), getUrl2(0xc2)], kind: "loadVariables", window: false, parsersRead: false },
      { name: "loadVariablesNum into level 0 by POST", actions: [push(`${sciEndpointUrl}vars`, "_level0"), getUrl2(0x82)], kind: "loadVariables", window: false },
      { name: "the load-variables flag without a clip or level: a page by POST", actions: [push(sciEndpointUrl, "_blank"), getUrl2(0x82)], kind: "link", window: true },
      { name: "loadMovie into _root by POST", actions: [push(`${sciEndpointUrl}movie`, "_root"), getUrl2(0x42)], kind: "loadMovie", window: false },
      { name: "loadMovieNum into level 3", actions: [push(`${sciEndpointUrl}movie`, "_level3"), getUrl2(0x02)], kind: "loadMovie", window: false, sendsFields: false },
      { name: "a link into a window by POST", actions: [push(sciEndpointUrl, "_blank"), getUrl2(0x02)], kind: "link", window: true },
    ];
    for (const testCase of cases) {
      it(`${testCase.name}: "${testCase.kind}", as Ruffle does it`, async () => {
        const bytes = buttonMovie(8, Buffer.concat([fields, ...testCase.actions, EndAction]));
        const path = save(`kind-${count}.swf`, bytes);
        const json = await inspect(path);
        if (testCase.parsersRead !== false) assert.deepEqual(json, parsedInspection(path));
        const [link] = json.buttons;
        assert.equal(link.kind, testCase.kind);
        assert.equal(link.method, "POST");
        const { request, popup } = await click(bytes);
        assert.equal(popup, testCase.window, testCase.window ? "a link opens a window" : "a load opened a window");
        assert.equal(request.isNavigation, testCase.window);
        assert.equal(request.url, link.url);
        if (testCase.sendsFields === false) {
          assert.equal(request.method, "GET");
          return;
        }
        assert.equal(request.method, "POST");
        assert.deepEqual(asSet(sentFields(request)), asSet(link.fields), `posted: ${request.body}`);
      });
    }
    it("GetURL to a level and to a window, read as the parsers read them", async () => {
      const bytes = buttonMovie(8, Buffer.concat([getUrl("other.swf", "_level2"), getUrl("page.html", "_self"), EndAction]));
      const path = save("geturl-kinds.swf", bytes);
      const json = await inspect(path);
      assert.deepEqual(json, parsedInspection(path));
      assert.deepEqual(json.buttons.map((b) => b.kind), ["loadMovie", "link"]);
    });
  });

  describe("3: LZMA", () => {
    it("a ZWS movie reads as its FWS form, and Ruffle posts its fields", async () => {
      const fws = buttonMovie(13, valueActions(Buffer.concat([push(sciEndpointUrl, "_blank"), getUrl2(0x02), EndAction])));
      const packed = zws(fws);
      const json = await inspect(save("lzma.swf", packed));
      const plain = await inspect(save("lzma-plain.swf", fws));
      assert.deepEqual({ ...json, file: null }, { ...plain, file: null, compressed: true });
      assert.deepEqual(json, parsedInspection(join(folder, "lzma.swf")));
      const { request } = await click(packed);
      assert.deepEqual(asSet(sentFields(request)), asSet(json.buttons[0].fields));
    });
  });

  describe("4: the header's length", () => {
    const actions = Buffer.concat([push("k", "v"), setVariable, push(sciEndpointUrl, "_blank"), getUrl2(0x02), EndAction]);
    it("a header 400 bytes longer than the file, every tag there: read, as swf-parser and Ruffle read it", async () => {
      const whole = buttonMovie(8, actions);
      const bytes = withLength(whole, whole.length + 400);
      const path = save("long-header.swf", bytes);
      const json = await inspect(path);
      assert.deepEqual(json, parsedInspection(path));
      assert.equal(json.buttons.length, 1);
      const { request } = await click(bytes);
      assert.deepEqual(asSet(sentFields(request)), asSet(json.buttons[0].fields));
    });
    it("bytes after the header's length are not the movie's", async () => {
      const whole = buttonMovie(8, actions);
      const path = save("trailing.swf", Buffer.concat([whole, tag(34, Buffer.concat([u16(9), Buffer.alloc(1), u16(0)]))]));
      const json = await inspect(path);
      assert.deepEqual({ ...json, file: null }, { ...(await inspect(save("untrailed.swf", whole))), file: null });
    });
  });

  describe("5: ActionScript 3 and frame actions", () => {
    it("FileAttributes with the ActionScript 3 flag: avm 2", async () => {
      const abc = tag(82, Buffer.concat([u32(1), Buffer.from("main\0", "latin1"), Buffer.from([0x10, 0x00, 0x2e, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0])]));
      const path = save("as3.swf", movie(10, Buffer.concat([tag(69, u32(0x08)), abc, ShowFrame, EndTag])));
      const json = await inspect(path);
      assert.equal(json.avm, 2);
      assert.deepEqual({ ...json, avm: 2 }, { ...parsedInspection(path), avm: 2 });
      assert.equal(parsedInspection(path).avm, 2);
    });
    it("getURL in frames of the main timeline, of a sprite and of a sprite's initialisation", async () => {
      const sprite = tag(39, Buffer.concat([u16(7), u16(2), ShowFrame, tag(12, Buffer.concat([getUrl("movie.swf", "_level1"), EndAction])), ShowFrame, EndTag]));
      const tags = Buffer.concat([
        tag(69, u32(0x00)),
        tag(12, Buffer.concat([push("who", "me"), defineLocal, push(sciEndpointUrl, "_blank"), getUrl2(0x01), EndAction])),
        sprite,
        tag(59, Buffer.concat([u16(7), push("vars.txt", "_level0"), getUrl2(0x80), EndAction])),
        ShowFrame,
        tag(12, Buffer.concat([getUrl("second.html", "_top"), EndAction])),
        ShowFrame, EndTag,
      ]);
      const path = save("frames.swf", movie(8, tags));
      const json = await inspect(path);
      assert.deepEqual(json, parsedInspection(path));
      assert.equal(json.avm, 1);
      assert.deepEqual(json.frameLinks.map((l) => [l.condition, l.kind]),
        [["frame:1", "link"], ["sprite:7/frame:2", "loadMovie"], ["initAction:7", "loadVariables"], ["frame:2", "link"]]);
    });
  });
});
