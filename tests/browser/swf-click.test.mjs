// The SWF buttons written by tollendar-make, played by Ruffle in headless
// Chromium and clicked as a buyer clicks them, with the popup blocker on: the
// click must open a new window whose first request posts the button's fields
// to the SCI address.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { clickForPost, launchBrowser, formFields, newContext } from "./lib/browser.mjs";
import { backgroundRgb, buttonCases, makeCaseButton } from "./lib/cases.mjs";
import { clickLikeABuyer, watchPage, writePlayerPage } from "./lib/ruffle.mjs";
import { startServer } from "./lib/server.mjs";
import { removeFolder, sentVariables, tempFolder } from "./lib/tool.mjs";

// Ruffle adds these two to what the movie set.
const addedByPlayer = (name) => name === "$version" || /^instance\d+$/.test(name);
const near = (seen, want, tolerance = 24) => seen.every((v, i) => Math.abs(v - want[i]) <= tolerance);

describe("Ruffle plays the written buttons and a click posts their fields", () => {
  let folder, server, browser;

  before(async () => {
    folder = tempFolder("swf-click");
    server = await startServer();
    server.serveFiles(folder);
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await server?.close();
    removeFolder(folder);
  });

  for (const [i, testCase] of buttonCases.entries()) {
    it(testCase.name, async () => {
      const caseFolder = join(folder, `case${i}`);
      mkdirSync(caseFolder);
      await makeCaseButton(caseFolder, testCase, { swfName: "button.swf" });
      const { width, height, probe, transparentPoint, colourPoints = [] } = testCase.picture;
      const background = backgroundRgb(testCase.background);
      const samples = [...(transparentPoint ? [transparentPoint] : []), ...colourPoints.map(([x, y]) => [x, y])];
      writePlayerPage(caseFolder, "player.html", "button.swf", { width, height, probe, samples });

      const { context, sci, waitForSci, blocked } = await newContext(browser);
      try {
        const page = await context.newPage();
        const pageErrors = [];
        page.on("pageerror", (e) => pageErrors.push(String(e)));
        const watcher = await watchPage(page);
        await page.goto(server.fileUrl(`case${i}/player.html`));

        const popupCheck = await watcher.waitFor((m) => m.kind === "popup-without-gesture", "the popup-blocker check");
        assert.equal(popupCheck.blocked, true, "the popup blocker is off: a popup without a click was let through");

        const drawn = await watcher.waitFor((m) => m.kind === "drawn" || m.kind === "load-failed", "Ruffle to draw the picture");
        assert.equal(drawn.kind, "drawn", `Ruffle did not load the SWF: ${drawn.error}`);
        assert.deepEqual(
          { width: drawn.metadata.width, height: drawn.metadata.height, frames: drawn.metadata.numFrames },
          { width, height, frames: 1 },
          "movie size as Ruffle reads it",
        );
        assert.equal(drawn.metadata.backgroundColor, `#${(testCase.background ?? "FFFFFF").toUpperCase()}`);
        if (transparentPoint) {
          const [{ rgb }] = drawn.samples;
          assert.ok(near(rgb, background, 12), `the GIF's transparent area shows ${rgb}, not the page background ${background}`);
        }
        for (const [x, y, colour] of colourPoints) {
          const { rgb } = drawn.samples.find((s) => s.x === x && s.y === y);
          assert.ok(near(rgb, colour, 12), `the picture shows ${rgb} at ${x},${y}, not its colour ${colour}`);
        }
        assert.equal(sci.length, 0, "the button posted before it was clicked");

        const { request } = await clickForPost(page, waitForSci, () => clickLikeABuyer(page, Math.floor(width / 2), Math.floor(height / 2)));

        const fields = formFields(request.body);
        const fromMovie = fields.filter(([name]) => !addedByPlayer(name));
        const sortPairs = (pairs) => pairs.map(([n, v]) => JSON.stringify([n, v])).sort();
        assert.deepEqual(sortPairs(fromMovie), sortPairs(sentVariables(testCase.fields)), `fields posted: ${JSON.stringify(fields)}`);
        assert.equal(new Set(fromMovie.map(([n]) => n)).size, fromMovie.length, "a field was posted twice");

        await page.waitForTimeout(300);
        assert.equal(sci.length, 1, "one click posted more than once");
        assert.deepEqual(blocked, [], "the page tried to reach outside addresses");
        assert.deepEqual(pageErrors, []);
      } finally {
        await context.close();
      }
    });
  }
});
