// One headless Chromium per test file, with the popup blocker left on and
// nothing allowed to leave the machine: the payment address is answered here,
// every other outside request is aborted.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { chromium } from "playwright-core";
import { sciEndpointUrl } from "./env.mjs";

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  try {
    return execFileSync("which", ["chromium"], { encoding: "utf8" }).trim();
  } catch {
    throw new Error("chromium is not on PATH (run scripts/install-deps, or set CHROMIUM)");
  }
}

export async function launchBrowser() {
  return chromium.launch({
    executablePath: chromiumPath(),
    // Chromium's sandbox cannot run as root; Playwright then adds --no-sandbox.
    chromiumSandbox: process.getuid?.() !== 0,
    // Playwright turns the popup blocker off by default; a button that only
    // works without it would fail for real buyers.
    ignoreDefaultArgs: ["--disable-popup-blocking"],
    args: [
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
}

const isLocal = (url) => {
  let u;
  try {
    u = new URL(url);
  } catch {
    return false;
  }
  return (u.protocol === "http:" && u.hostname === "127.0.0.1") || u.protocol === "data:" || u.protocol === "about:" || u.protocol === "blob:";
};

// A context whose requests to the payment address are recorded and answered
// with a small page; `sci` collects { method, url, headers, body, page }.
export async function newContext(browser, options = {}) {
  const context = await browser.newContext(options);
  const sci = [];
  const blocked = [];
  let notify = () => {};
  await context.route(
    (url) => !isLocal(url.href),
    async (route) => {
      const request = route.request();
      if (request.url().startsWith(sciEndpointUrl)) {
        sci.push({
          method: request.method(),
          url: request.url(),
          headers: await request.allHeaders(),
          body: request.postDataBuffer() ?? Buffer.alloc(0),
          isNavigation: request.isNavigationRequest(),
        });
        notify();
        await route.fulfill({ status: 200, contentType: "text/html; charset=utf-8", body: "<!doctype html><title>SCI</title><p>payment form received" });
      } else {
        blocked.push(request.url());
        await route.abort("blockedbyclient");
      }
    },
  );
  const waitForSci = (count = 1, timeout = 10000) =>
    new Promise((resolve, reject) => {
      const check = () => {
        if (sci.length >= count) {
          clearTimeout(timer);
          resolve(sci.slice(0, count));
        }
      };
      const timer = setTimeout(() => reject(new Error(`no request to ${sciEndpointUrl} within ${timeout} ms (outside requests blocked: ${blocked.join(", ") || "none"})`)), timeout);
      notify = check;
      check();
    });
  return { context, sci, blocked, waitForSci };
}

// A form-encoded body as [name, value] pairs; percent escapes are read as UTF-8.
export function formFields(body) {
  const bytes = Buffer.from(body);
  const stray = bytes.findIndex((b) => b > 0x7e || b < 0x20);
  if (stray >= 0) throw new Error(`form body is not form-encoded: byte 0x${bytes[stray].toString(16)} at ${stray}`);
  return [...new URLSearchParams(bytes.toString("ascii")).entries()];
}

// Clicks (click() does it as a buyer would) and catches what the click must
// do: open a new window whose first request is a form post to the SCI
// address. Returns that request and the window.
export async function clickForPost(page, waitForSci, click) {
  const popupPromise = page.waitForEvent("popup", { timeout: 10000 });
  await click();
  const [request] = await waitForSci(1);
  const popup = await popupPromise;
  assert.equal(request.url, sciEndpointUrl, "address posted to (the trailing ? belongs to it)");
  assert.equal(request.method, "POST");
  assert.equal(request.isNavigation, true, "the post is not the new window's navigation");
  assert.match(request.headers["content-type"] ?? "", /^application\/x-www-form-urlencoded/);
  await popup.waitForLoadState("domcontentloaded");
  assert.equal(popup.url(), sciEndpointUrl, "the new window did not open the SCI address");
  assert.notEqual(popup, page, "the post replaced the page instead of opening a new window");
  return { request, popup };
}
