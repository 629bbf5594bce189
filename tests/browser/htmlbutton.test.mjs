// The HTML form button that `tollendar-make --html` writes beside the SWF,
// pasted into a page and clicked in Chromium as a buyer clicks it, with the
// popup blocker on: it must open a new window that posts to the SCI address
// exactly the fields the SWF posts when Ruffle plays it, as UTF-8, and the
// page must make no request but its own and the post (the picture is inlined).
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { swf } from "swf-parser";
import { clickForPost, formFields, launchBrowser, newContext } from "./lib/browser.mjs";
import { pictures } from "./lib/cases.mjs";
import { dataDir, sciEndpointUrl } from "./lib/env.mjs";
import { clickLikeABuyer, watchPage, writePlayerPage } from "./lib/ruffle.mjs";
import { startServer } from "./lib/server.mjs";
import { parseActions, parseMovie } from "./lib/swf.mjs";
import { copyPicture, makeButton, removeFolder, sentVariables, tempFolder } from "./lib/tool.mjs";

const cases = [
  {
    name: "the five HTML specials and non-ASCII text",
    picture: pictures.jpeg,
    fields: {
      productname: `Bob's "Gold" <Shop> & Co`,
      price: "12.50",
      quantity: "1",
      tax: "2",
      email: "1234567",
      returnurl: "https://shop.example/thanks?order=7&step=2",
      cancelurl: "https://shop.example/cancel?a=<b>&c='d'",
      transaction: `"></form><script>alert("x")</script>`,
      vendor: "Zoë's Café – 金 ☃ 😀 &amp; &#39; €",
      ipnurl: "https://shop.example/ipn.php",
      PaymentType: "POST",
      NoPaymentType: "GET",
    },
    // Pasted into a page of another encoding, the form must read and post the same.
    charsets: ["utf-8", "windows-1252"],
  },
  {
    name: "blanks and empty fields",
    picture: pictures.gif,
    fields: { productname: " ", tax: "0", transaction: "  two  blanks  ", NoPaymentType: " " },
    charsets: ["utf-8"],
  },
  {
    // What a line of a button file can hold besides text: none of these ends a line.
    name: "tab, DEL, NEL and the line separator",
    picture: pictures.progressive,
    fields: { productname: "tab\there", price: "1", vendor: "next\u0085line \u2028 sep \u007f del" },
    charsets: ["utf-8"],
  },
  { name: "all twelve empty", picture: pictures.gif, fields: {}, charsets: ["utf-8"] },
];

// Ruffle adds these two to what the movie set.
const addedByPlayer = (name) => name === "$version" || /^instance\d+$/.test(name);
const sortPairs = (pairs) => pairs.map((pair) => JSON.stringify(pair)).sort();

// The form body read strictly: decodeURIComponent refuses bytes that are not UTF-8.
function strictUtf8Fields(body) {
  const text = Buffer.from(body).toString("latin1");
  if (text === "") return [];
  return text.split("&").map((pair) => pair.split("=").map((part) => decodeURIComponent(part.replace(/\+/g, " "))));
}

// What the SWF's click does, read by swf-parser and avm1-parser: the address
// and window of its GetURL2 and the variables it sets, in order.
function swfClick(swfBytes) {
  const movie = parseMovie(swfBytes);
  const button = movie.tags.find((t) => t.type === swf.TagType.DefineButton);
  assert.equal(button.actions.length, 1);
  const stack = [];
  const assignments = [];
  for (const action of parseActions(button.actions[0].actions)) {
    if (action.action === 0x96) stack.push(...action.values.map((v) => v.value));
    else if (action.action === 0x1d) {
      const value = stack.pop();
      assignments.push([stack.pop(), value]);
    }
  }
  const [url, window] = stack;
  const bitmap = movie.tags.find((t) => t.type === swf.TagType.DefineBitmap);
  return { url, window, assignments, bitmap };
}

// A page of the merchant's with the snippet pasted in as it is, at the top left.
function shopPage(snippet, charset) {
  return Buffer.concat([
    Buffer.from(`<!doctype html>\n<html><head><meta charset="${charset}"><title>shop</title></head>\n<body style="margin:0;background:#808080">\n`),
    snippet,
    Buffer.from("</body></html>\n"),
  ]);
}

describe("the HTML form button in Chromium posts what the SWF posts in Ruffle", () => {
  let root, server, browser;
  const built = new Map();

  before(async () => {
    root = tempFolder("htmlbutton");
    for (const [i, testCase] of cases.entries()) {
      const folder = join(root, `case${i}`);
      mkdirSync(folder);
      const But_Name = copyPicture(folder, testCase.picture.file);
      const { written } = await makeButton(folder, { ...testCase.fields, But_Name }, { swfName: "button.swf", html: true });
      built.set(testCase.name, { folder: `case${i}`, written, swf: readFileSync(join(folder, "button.swf")), html: readFileSync(join(folder, "button.html")) });
    }
    server = await startServer();
    server.serveFiles(root);
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await server?.close();
    removeFolder(root);
  });

  // Clicks the SWF in Ruffle; returns the fields Ruffle posted.
  async function ruffleFields(testCase) {
    const { folder } = built.get(testCase.name);
    const { width, height, probe } = testCase.picture;
    writePlayerPage(join(root, folder), "player.html", "button.swf", { width, height, probe });
    const { context, waitForSci } = await newContext(browser);
    try {
      const page = await context.newPage();
      const watcher = await watchPage(page);
      await page.goto(server.fileUrl(`${folder}/player.html`));
      const drawn = await watcher.waitFor((m) => m.kind === "drawn" || m.kind === "load-failed", "Ruffle to draw the picture");
      assert.equal(drawn.kind, "drawn", `Ruffle did not load the SWF: ${drawn.error}`);
      const { request } = await clickForPost(page, waitForSci, () => clickLikeABuyer(page, Math.floor(width / 2), Math.floor(height / 2)));
      return formFields(request.body);
    } finally {
      await context.close();
    }
  }

  for (const testCase of cases) {
    describe(testCase.name, () => {
      let fromRuffle;

      it("the tool writes the SWF and the HTML button beside it", () => {
        const { written, folder } = built.get(testCase.name);
        assert.deepEqual(written, [join(root, folder, "button.swf"), join(root, folder, "button.html")]);
      });

      it("Ruffle posts the SWF's fields", async () => {
        fromRuffle = await ruffleFields(testCase);
        const fromMovie = fromRuffle.filter(([name]) => !addedByPlayer(name));
        assert.deepEqual(sortPairs(fromMovie), sortPairs(sentVariables(testCase.fields)));
      });

      for (const charset of testCase.charsets) {
        it(`clicked in a ${charset} page, it posts the same fields in the SWF's order, in a new window, and loads nothing`, async () => {
          assert.ok(fromRuffle, "the Ruffle click above failed");
          const { folder, swf: swfBytes, html } = built.get(testCase.name);
          const { width, height } = testCase.picture;
          // The test server names no charset for .htm, so the page's own meta decides.
          const pageName = `shop-${charset}.htm`;
          writeFileSync(join(root, folder, pageName), shopPage(html, charset));
          const pageUrl = server.fileUrl(`${folder}/${pageName}`);

          const { context, sci, waitForSci, blocked } = await newContext(browser);
          const requests = [];
          context.on("request", (request) => requests.push(request.url()));
          try {
            const page = await context.newPage();
            const pageErrors = [];
            page.on("pageerror", (e) => pageErrors.push(String(e)));
            const watcher = await watchPage(page);
            await page.goto(pageUrl);
            const popupCheck = await watcher.waitFor((m) => m.kind === "popup-without-gesture", "the popup-blocker check");
            assert.equal(popupCheck.blocked, true, "the popup blocker is off: a popup without a click was let through");

            const img = page.locator("form > button > img");
            await img.waitFor();
            const box = await img.boundingBox();
            assert.deepEqual({ width: box.width, height: box.height }, { width, height }, "the picture is not shown at its size");
            const buttonBox = await page.locator("form > button").boundingBox();
            assert.deepEqual(buttonBox, box, "the button shows more than its picture");
            assert.equal(sci.length, 0, "the form posted before it was clicked");

            const centre = [Math.floor(box.x + box.width / 2), Math.floor(box.y + box.height / 2)];
            const { request } = await clickForPost(page, waitForSci, () => clickLikeABuyer(page, ...centre));
            assert.equal(page.url(), pageUrl, "the shop page navigated away");

            const posted = formFields(request.body);
            assert.deepEqual(strictUtf8Fields(request.body), posted, "the body is not UTF-8");
            assert.deepEqual(posted, sentVariables(testCase.fields), `fields posted: ${JSON.stringify(posted)}`);
            const click = swfClick(swfBytes);
            assert.deepEqual(posted, click.assignments, "not the SWF's variables in the order its actions set them");
            assert.deepEqual(sortPairs(posted), sortPairs(fromRuffle.filter(([name]) => !addedByPlayer(name))), "not what Ruffle posts for the SWF");
            assert.equal(click.url, sciEndpointUrl);
            assert.equal(click.window, "_blank");

            await page.waitForTimeout(300);
            assert.equal(sci.length, 1, "one click posted more than once");
            assert.deepEqual(blocked, [], "the page tried to reach outside addresses");
            assert.deepEqual(requests.filter((url) => !url.startsWith("data:")), [pageUrl, sciEndpointUrl], "requests other than the page and the post");
            assert.deepEqual(pageErrors, []);

            // Read after the click: evaluating in the page counts as a user gesture.
            const shown = await img.evaluate((e, [x, y]) => {
              const canvas = document.createElement("canvas");
              canvas.width = e.naturalWidth;
              canvas.height = e.naturalHeight;
              const context = canvas.getContext("2d");
              context.drawImage(e, 0, 0);
              const form = e.closest("form");
              return {
              charset: document.characterSet,
              complete: e.complete,
              naturalWidth: e.naturalWidth,
              naturalHeight: e.naturalHeight,
              alt: e.alt,
              src: e.getAttribute("src"),
              probe: [...context.getImageData(x, y, 1, 1).data.slice(0, 3)],
              form: { method: form.method, action: form.action, target: form.target, acceptCharset: form.acceptCharset },
              types: [...form.elements].map((f) => f.type),
              };
            }, testCase.picture.probe);
            assert.equal(shown.charset.toLowerCase(), charset, "the page was not read in the encoding under test");
            assert.deepEqual(
              { complete: shown.complete, naturalWidth: shown.naturalWidth, naturalHeight: shown.naturalHeight },
              { complete: true, naturalWidth: width, naturalHeight: height },
              "the inlined picture does not decode to the picture's size",
            );
            assert.ok(shown.alt.length > 0, "the picture has no alt text");
            const near = shown.probe.every((v, i) => Math.abs(v - testCase.picture.probe[2 + i]) <= 24);
            assert.ok(near, `the inlined picture shows ${shown.probe} at its probe point, not ${testCase.picture.probe.slice(2)}`);
            assert.deepEqual(shown.form, { method: "post", action: sciEndpointUrl, target: "_blank", acceptCharset: "UTF-8" });
            assert.deepEqual(shown.types, [...posted.map(() => "hidden"), "submit"]);
            const match = /^data:([^;,]+);base64,(.*)$/.exec(shown.src);
            assert.ok(match, "the picture is not a base64 data: URL");
            const inlined = Buffer.from(match[2], "base64");
            if (testCase.picture.kind === "jpeg") {
              assert.equal(match[1], "image/jpeg");
              assert.ok(inlined.equals(Buffer.from(click.bitmap.data)), "the inlined JPEG is not the SWF's JPEG");
            } else {
              assert.equal(match[1], "image/gif");
              assert.ok(inlined.equals(readFileSync(join(dataDir, testCase.picture.file))), "the inlined GIF is not the picture file");
            }
          } finally {
            await context.close();
          }
        });
      }
    });
  }
});
