// The demo page and the embed file that tollendar-make writes beside a button,
// opened in Chromium from the button's folder (served over 127.0.0.1): the
// encrypt panel that line 18 writes into the page, the two embedded buttons as
// a buyer with the Ruffle extension sees them, and the embed file's tag.
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { formFields, launchBrowser, newContext } from "./lib/browser.mjs";
import { pictures } from "./lib/cases.mjs";
import { clickLikeABuyer, rufflePolyfillScript, watchPage } from "./lib/ruffle.mjs";
import { startServer } from "./lib/server.mjs";
import { copyPicture, makeButton, removeFolder, sentVariables, tempFolder } from "./lib/tool.mjs";

const fields = {
  productname: "Demo Shop",
  price: "3.99",
  quantity: "1",
  tax: "1",
  email: "7654321",
  returnurl: "https://shop.example/ok",
  cancelurl: "https://shop.example/no",
  transaction: "Widget & co",
  // ASCII only: the page declares no character set, so Chromium reads it as
  // windows-1252 and Ruffle's form posts in the page's encoding.
  vendor: "Thanks & see you",
  ipnurl: "",
  PaymentType: "LINK",
  NoPaymentType: "POST",
};

// Line 18 of the page: document.write(unescape("...")); with the panel in escape() form.
const line18 = /^document\.write\(unescape\("([^"]*)"\)\);$/;
const compiled = (text) => `<script>\n<!--\ndocument.write(unescape("${escape(text)}"));\n//-->\n</script>`;

const variants = [
  { name: "with the embed file", javascript: true, folder: "js" },
  { name: "without the embed file", javascript: false, folder: "plain" },
];

describe("demo page and embed file in Chromium", () => {
  let root, server, browser;
  const pages = new Map();

  before(async () => {
    root = tempFolder("demopage");
    for (const variant of variants) {
      const folder = join(root, variant.folder);
      mkdirSync(folder);
      const But_Name = copyPicture(folder, pictures.jpeg.file);
      const { written } = await makeButton(folder, { ...fields, But_Name }, { swfName: "button.swf", javascript: variant.javascript, page: true });
      pages.set(variant.name, { folder, written, text: readFileSync(join(folder, "demobutton.htm"), "utf8") });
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

  for (const variant of variants) {
    describe(variant.name, () => {
      it("the tool writes the SWF, the embed file only when asked, and the page beside them", () => {
        const { folder, written } = pages.get(variant.name);
        const expected = [join(folder, "button.swf"), ...(variant.javascript ? [join(folder, "button.js")] : []), join(folder, "demobutton.htm")];
        assert.deepEqual(written, expected);
      });

      it("has 20 CR LF lines, line 18 holding the panel in escape() form between the script lines", () => {
        const lines = pages.get(variant.name).text.split("\r\n");
        assert.equal(lines.pop(), "", "the last line does not end with CR LF");
        assert.equal(lines.length, 20);
        assert.deepEqual([lines[15], lines[16], lines[18], lines[19]], ["<script>", "<!--", "//-->", "</script>"]);
        const match = lines[17].match(line18);
        assert.ok(match, `line 18 is not document.write(unescape("...")); : ${lines[17].slice(0, 80)}...`);
        const encoded = match[1];
        assert.match(encoded, /^(?:[A-Za-z0-9@*_+\-./]|%[0-9A-F]{2})*$/, "not what escape() gives for ASCII text");
        const panel = unescape(encoded);
        assert.equal(escape(panel), encoded, "the encoding is not escape()'s");
        assert.match(panel, /^[\x09\x0a\x20-\x7e]*$/, "the panel is not plain ASCII with LF line breaks");
        assert.ok(panel.includes('<form name="pad"'), "the decoded panel holds no form named pad");
      });
    });
  }

  it("both pages carry the same panel", () => {
    const [a, b] = variants.map((v) => pages.get(v.name).text.split("\r\n")[17]);
    assert.equal(a, b);
  });

  // A fresh page of the "with the embed file" variant, with its alerts recorded and accepted.
  async function openPanel(context, { clock = true } = {}) {
    const page = await context.newPage();
    const alerts = [];
    const errors = [];
    page.on("dialog", async (dialog) => {
      alerts.push(`${dialog.type()}: ${dialog.message()}`);
      await dialog.accept();
    });
    page.on("pageerror", (e) => errors.push(String(e)));
    // Timers wait for the test: the clock stands still until runFor().
    if (clock) {
      await page.clock.install({ time: new Date("2026-01-01T00:00:00Z") });
      await page.clock.pauseAt(new Date("2026-01-01T00:00:01Z"));
    }
    await page.goto(server.fileUrl("js/demobutton.htm"));
    const box = page.locator('form[name="pad"] textarea[name="text"]');
    const press = (name) => page.locator(`form[name="pad"] input[name="${name}"]`).click();
    return { page, alerts, errors, box, press };
  }

  describe("the encrypt panel", () => {
    let context;
    before(async () => {
      ({ context } = await newContext(browser));
    });
    after(async () => context?.close());

    it("is the form pad: text area text of 11 x 58, then the five buttons in order", async () => {
      const { page, errors } = await openPanel(context, { clock: false });
      const form = await page.evaluate(() => {
        const pad = document.forms.pad;
        if (!pad) return null;
        const text = pad.elements.text;
        return {
          method: pad.getAttribute("method"),
          align: getComputedStyle(pad).textAlign,
          text: { tag: text.tagName, rows: text.rows, cols: text.cols, background: getComputedStyle(text).backgroundColor, width: text.style.width, value: text.value },
          controls: [...pad.elements].map((e) => [e.name, e.type, e.value]),
          inCell: pad.parentElement.tagName,
          rows: [...pad.closest("table").rows].map((r) => [...r.cells].map((c) => [c.getAttribute("width"), c.getAttribute("height"), c.children.length])),
          table: ["border", "width", "cellspacing", "cellpadding"].map((a) => pad.closest("table").getAttribute(a)),
          body: ["bgcolor", "topmargin", "leftmargin", "marginheight", "marginwidth"].map((a) => document.body.getAttribute(a)),
        };
      });
      assert.ok(form, "no form named pad in the page");
      assert.equal(form.method, "post");
      assert.equal(form.align, "center");
      assert.deepEqual(form.text, { tag: "TEXTAREA", rows: 11, cols: 58, background: "rgb(235, 235, 235)", width: "95%", value: "" });
      assert.deepEqual(form.controls, [
        ["text", "textarea", ""],
        ["compileIt", "button", "Encrypt"],
        ["select", "button", "Select"],
        ["view", "button", "Preview"],
        ["retur", "button", "Source"],
        ["clear", "reset", "Clear"],
      ]);
      assert.equal(form.inCell, "TD");
      assert.deepEqual(form.rows, [[["100%", "23", 0]], [["100%", "23", 0]], [["100%", null, 1]]]);
      assert.deepEqual(form.table, ["0", "100%", "0", "0"]);
      assert.deepEqual(form.body, ["white", "0", "0", "0", "0"]);
      assert.deepEqual(errors, []);
      await page.close();
    });

    it("Encrypt on an empty box only alerts; the count is not changed", async () => {
      const { page, alerts, box, press } = await openPanel(context);
      await press("compileIt");
      assert.deepEqual(alerts, ["alert: First enter something to compile and then press CompileIt"]);
      await page.clock.runFor(2000);
      assert.equal(await box.inputValue(), "");
      assert.equal(alerts.length, 1, `later alerts: ${alerts}`);
      await box.fill("x");
      await press("compileIt");
      await page.clock.runFor(1000);
      assert.deepEqual(alerts.slice(1), ["alert: Page compiled 1 time!"]);
      await page.close();
    });

    it("Encrypt shows the wait text, then a second later the compiled text, and counts", async () => {
      const { page, alerts, box, press, errors } = await openPanel(context);
      const text = '<a href="http://shop.example/?a=1&b=2"> <embed width="96" height="47" src="button.swf"></a>\nZoë 100%';
      await box.fill(text);
      await press("compileIt");
      assert.equal(await box.inputValue(), "Compiling...Please wait!");
      await page.clock.runFor(999);
      assert.equal(await box.inputValue(), "Compiling...Please wait!", "compiled before a second had passed");
      assert.deepEqual(alerts, []);
      await page.clock.runFor(1);
      assert.equal(await box.inputValue(), compiled(text));
      assert.deepEqual(alerts, ["alert: Page compiled 1 time!"]);

      await press("compileIt");
      await page.clock.runFor(1000);
      assert.equal(await box.inputValue(), compiled(compiled(text)));
      assert.deepEqual(alerts, ["alert: Page compiled 1 time!", "alert: Page compiled 2 times!"]);

      await page.reload();
      await box.fill("again");
      await press("compileIt");
      await page.clock.runFor(1000);
      assert.equal(alerts.at(-1), "alert: Page compiled 1 time!", "reloading the page did not reset the count");
      assert.deepEqual(errors, []);
      await page.close();
    });

    it("the compiled text, written into a page, shows the original", async () => {
      const { page, box, press } = await openPanel(context);
      const text = '<p id="shown">Hello & good "bye" 100%</p>';
      await box.fill(text);
      await press("compileIt");
      await page.clock.runFor(1000);
      const code = await box.inputValue();
      const probe = await context.newPage();
      await probe.setContent(`<!doctype html><body>${code}</body>`);
      assert.equal(await probe.locator("#shown").textContent(), 'Hello & good "bye" 100%');
      await probe.close();
      await page.close();
    });

    it("Select selects the whole text, or alerts on an empty box", async () => {
      const { page, alerts, box, press } = await openPanel(context);
      await press("select");
      assert.deepEqual(alerts, ["alert: Nothing for be selected!"]);
      await box.fill("select me\nall of me");
      await press("select");
      const selection = await page.evaluate(() => {
        const area = document.forms.pad.elements.text;
        return { focused: document.activeElement === area, start: area.selectionStart, end: area.selectionEnd, length: area.value.length };
      });
      assert.deepEqual(selection, { focused: true, start: 0, end: selection.length, length: 19 });
      assert.equal(alerts.length, 1);
      await page.close();
    });

    it("Preview opens the window Preview with its features and writes the text into it, or alerts", async () => {
      const page = await context.newPage();
      const alerts = [];
      page.on("dialog", async (dialog) => {
        alerts.push(dialog.message());
        await dialog.accept();
      });
      // Records what the panel asks of window.open, then opens the window as asked.
      await page.addInitScript(() => {
        const open = window.open;
        window.openCalls = [];
        window.open = function (...args) {
          window.openCalls.push(args);
          return open.apply(this, args);
        };
      });
      await page.goto(server.fileUrl("js/demobutton.htm"));
      const press = (name) => page.locator(`form[name="pad"] input[name="${name}"]`).click();
      await press("view");
      assert.deepEqual(alerts, ["Nothing for be previewed!"]);
      assert.deepEqual(await page.evaluate(() => window.openCalls), []);

      const text = '<p id="previewed">Preview & see</p>';
      await page.locator('form[name="pad"] textarea[name="text"]').fill(text);
      const popupPromise = page.waitForEvent("popup");
      await press("view");
      const popup = await popupPromise;
      assert.deepEqual(await page.evaluate(() => window.openCalls), [["", "Preview", "scrollbars=1,menubar=1,status=1,width=700,height=320,left=50,top=110"]]);
      assert.equal(await popup.evaluate(() => window.name), "Preview");
      assert.equal(await popup.locator("#previewed").textContent(), "Preview & see", "the text is not written into the Preview window");
      assert.deepEqual(alerts, ["Nothing for be previewed!"]);
      await popup.close();
      await page.close();
    });

    it("Source decodes the box with unescape(), or alerts on an empty box", async () => {
      const { page, alerts, box, press } = await openPanel(context);
      await press("retur");
      assert.deepEqual(alerts, ["alert: You need compiled code to uncompile it!"]);
      const escaped = "%3Cb%3EHi%20%26%20bye%3C/b%3E%u00E9%0A+";
      await box.fill(escaped);
      await press("retur");
      assert.equal(await box.inputValue(), unescape(escaped));
      assert.equal(await box.inputValue(), "<b>Hi & bye</b>é\n+");
      // Encrypt then Source gives the compiled form of the text back.
      await box.fill("round trip ü");
      await press("compileIt");
      await page.clock.runFor(1000);
      await press("retur");
      assert.equal(await box.inputValue(), unescape(compiled("round trip ü")));
      assert.ok((await box.inputValue()).includes("round trip ü"));
      await page.close();
    });

    it("Clear empties the box and keeps the count", async () => {
      const { page, alerts, box, press } = await openPanel(context);
      await box.fill("one");
      await press("compileIt");
      await page.clock.runFor(1000);
      await press("clear");
      assert.equal(await box.inputValue(), "");
      await box.fill("two");
      await press("compileIt");
      await page.clock.runFor(1000);
      assert.deepEqual(alerts, ["alert: Page compiled 1 time!", "alert: Page compiled 2 times!"]);
      await page.close();
    });
  });

  for (const variant of variants) {
    it(`${variant.name}: Ruffle shows both buttons at 96 x 47 and 125 x 65, and a click posts the fields`, async () => {
      const { context, sci, waitForSci, blocked } = await newContext(browser);
      try {
        const page = await context.newPage();
        const watcher = await watchPage(page);
        const [x, y, r, g, b] = [14, 28, 30, 60, 140];
        await page.addInitScript(rufflePolyfillScript({ probe: [x, y, r, g, b], samples: [] }));
        await page.goto(server.fileUrl(`${variant.folder}/demobutton.htm`));
        const popupCheck = await watcher.waitFor((m) => m.kind === "popup-without-gesture", "the popup-blocker check");
        assert.equal(popupCheck.blocked, true, "the popup blocker is off");

        await watcher.waitFor(() => watcher.reports.filter((m) => m.kind === "drawn").length === 2, "both embedded buttons to be drawn");
        const drawn = watcher.reports.filter((m) => m.kind === "drawn").sort((p, q) => p.box.y - q.box.y);
        assert.deepEqual(drawn.map((d) => [d.box.width, d.box.height]), [[96, 47], [125, 65]], "sizes of the embedded buttons");
        for (const d of drawn) assert.deepEqual([d.metadata.width, d.metadata.height], [pictures.jpeg.width, pictures.jpeg.height]);
        assert.equal(sci.length, 0);

        const second = drawn[1];
        const popupPromise = page.waitForEvent("popup", { timeout: 10000 });
        await clickLikeABuyer(page, Math.round(second.centre.x), Math.round(second.centre.y));
        const [request] = await waitForSci(1);
        await popupPromise;
        assert.equal(request.method, "POST");
        const posted = formFields(request.body).filter(([name]) => name !== "$version" && !/^instance\d+$/.test(name));
        const sortPairs = (pairs) => pairs.map((p) => JSON.stringify(p)).sort();
        assert.deepEqual(sortPairs(posted), sortPairs(sentVariables(fields)));
        // The click went to the button alone: the link around the embed opened nothing.
        await page.waitForTimeout(300);
        assert.equal(sci.length, 1, "one click posted more than once");
        assert.deepEqual(blocked, [], "the page tried to reach outside addresses");
        assert.deepEqual(context.pages().map((p) => p.url()), [page.url(), request.url]);
      } finally {
        await context.close();
      }
    });
  }

  describe("a SWF named like markup", () => {
    const swfName = '<img src=x onerror=alert(1)>"&amp;.swf';
    const jsName = swfName.replaceAll(".swf", ".js");
    let context, folder;
    before(async () => {
      ({ context } = await newContext(browser));
      folder = join(root, "markup");
      mkdirSync(folder);
      const But_Name = copyPicture(folder, pictures.jpeg.file);
      await makeButton(folder, { ...fields, But_Name }, { swfName, javascript: true, page: true });
    });
    after(async () => context?.close());

    it("stays a name in the demo page: no tag, no alert, the buttons and the code to paste name it", async () => {
      const page = await context.newPage();
      const dialogs = [];
      page.on("dialog", async (dialog) => {
        dialogs.push(dialog.message());
        await dialog.dismiss();
      });
      await page.goto(server.fileUrl("markup/demobutton.htm"));
      const seen = await page.evaluate(() => ({
        images: document.querySelectorAll("img").length,
        embeds: [...document.querySelectorAll("embed")].map((e) => e.getAttribute("src")),
        code: document.getElementById("linkcode").value,
        upload: [...document.querySelectorAll("b")].map((b) => b.textContent).find((t) => t.includes("/markup/")),
      }));
      assert.equal(seen.images, 0, "the name became an img tag");
      assert.deepEqual(seen.embeds, [swfName, swfName]);
      // The code to paste is itself HTML that names the file.
      assert.equal(seen.code, '<script src="&lt;img src=x onerror=alert(1)&gt;&quot;&amp;amp;.js"></script>\n'); // the box ends with the line end
      const probe = await context.newPage();
      await probe.setContent(`<!doctype html><body>${seen.code}</body>`);
      assert.equal(await probe.evaluate(() => document.querySelector("script").getAttribute("src")), jsName);
      await probe.close();
      assert.equal(seen.upload, `${join(folder, swfName)}${join(folder, jsName)} `);
      await page.waitForTimeout(200); // an onerror of a broken img would come now
      assert.deepEqual(dialogs, []);
      await page.close();
    });
  });

  describe("the embed file", () => {
    // Names the embed file must carry inside its JavaScript string, as names
    // and never as markup.
    const names = ["button.swf", "Bob's button.swf", "back\\slash & co.swf", "<img src=x onerror=alert(1)>.swf", 'say "hi" &amp; <b>bye<b>.swf'];
    let context, folder;
    before(async () => {
      ({ context } = await newContext(browser));
      folder = join(root, "embed");
      mkdirSync(folder);
    });
    after(async () => context?.close());

    for (const swfName of names) {
      it(`writes the embed tag naming ${JSON.stringify(swfName)}`, async () => {
        const But_Name = copyPicture(folder, pictures.jpeg.file);
        const { written } = await makeButton(folder, { ...fields, But_Name }, { swfName, javascript: true });
        const jsName = swfName.replaceAll(".swf", ".js");
        assert.deepEqual(written, [join(folder, swfName), join(folder, jsName)]);
        const content = readFileSync(join(folder, jsName), "utf8");
        assert.equal(content.split("\r\n").length, 2, "the embed file is not one CR LF line");
        assert.ok(content.endsWith("\r\n"));

        const pageName = `load-${names.indexOf(swfName)}.html`;
        writeFileSync(join(folder, pageName), `<!doctype html><meta charset="utf-8"><body><p id="before">before</p><script src="${encodeURIComponent(jsName)}"></script><p id="after">after</p></body>`);
        const page = await context.newPage();
        const errors = [];
        const dialogs = [];
        page.on("pageerror", (e) => errors.push(String(e)));
        page.on("dialog", async (dialog) => {
          dialogs.push(dialog.message());
          await dialog.dismiss();
        });
        await page.goto(server.fileUrl(`embed/${pageName}`));
        const embeds = await page.evaluate(() =>
          [...document.querySelectorAll("embed")].map((e) => ({
            width: e.getAttribute("width"),
            height: e.getAttribute("height"),
            src: e.getAttribute("src"),
            attributes: e.getAttributeNames(),
            afterScript: e.previousElementSibling?.tagName,
          })),
        );
        assert.deepEqual(errors, [], "the embed file does not run");
        assert.deepEqual(embeds, [{ width: "96", height: "47", src: swfName, attributes: ["width", "height", "src"], afterScript: "SCRIPT" }]);
        assert.deepEqual(await page.evaluate(() => [...document.body.querySelectorAll("*")].map((e) => e.tagName)), ["P", "SCRIPT", "EMBED", "P"]);
        assert.deepEqual(dialogs, []);
        await page.close();
      });
    }
  });
});
