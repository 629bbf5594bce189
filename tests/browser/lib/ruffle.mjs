// Playing a SWF in self-hosted Ruffle and clicking it as a buyer does.
//
// Playwright runs page.evaluate() with a user gesture, and answers an exposed
// function's call the same way, which would let any popup through. Before a
// click the tests therefore never evaluate in the page: the page reports to
// the test through console messages, which need no answer.
import { writeFileSync } from "node:fs";
import { join } from "node:path";

export const ruffleConfig = {
  autoplay: "on",
  unmuteOverlay: "hidden",
  splashScreen: false,
  // "wgpu-webgl" never passes clicks to the button here.
  preferredRenderer: "canvas",
  publicPath: "/ruffle/",
  letterbox: "off",
  contextMenu: "off",
  logLevel: "warn",
};

// Runs in the page (as an init script): tells whether a popup without a user
// gesture is blocked, then watches every Ruffle player's canvas and reports
// each player once the pixel at its probe point shows the expected colour,
// i.e. once the picture is drawn: Ruffle shows a blank stage first and decodes
// the bitmap later. Probe and samples are in movie pixels, taken from the
// player's data-probe="x,y,r,g,b" and data-sample="x,y;x,y", or else from
// window.tollendarProbe = { probe: [x, y, r, g, b], samples: [[x, y]] }; the
// movie is shown whole and centred in its player ("showAll").
// Reports { kind, ... } as console messages.
export function pageWatcher() {
  const report = (message) => console.debug(reportPrefix + JSON.stringify(message));
  const watch = () => {
    report({ kind: "popup-without-gesture", blocked: window.open("about:blank", "_blank") === null });
    const done = new Set();
    const timer = setInterval(() => {
      for (const player of document.querySelectorAll("ruffle-player, ruffle-embed, ruffle-object")) {
        if (done.has(player) || !player.ruffle || !player.ruffle().isPlaying) continue;
        const metadata = player.ruffle().metadata;
        const canvas = player.shadowRoot?.querySelector("canvas");
        if (!metadata || !canvas || !canvas.width) continue;
        const fallback = window.tollendarProbe ?? {};
        const probe = player.dataset.probe ? player.dataset.probe.split(",").map(Number) : fallback.probe;
        const sampleList = player.dataset.sample !== undefined
          ? player.dataset.sample.split(";").filter(Boolean).map((t) => t.split(",").map(Number))
          : fallback.samples ?? [];
        const rect = player.getBoundingClientRect();
        const scale = Math.min(rect.width / metadata.width, rect.height / metadata.height);
        const left = (rect.width - metadata.width * scale) / 2, top = (rect.height - metadata.height * scale) / 2;
        // Movie pixels to page coordinates, and page coordinates to canvas pixels.
        const toPage = (x, y) => ({ x: rect.x + left + x * scale, y: rect.y + top + y * scale });
        const pixel = (x, y) => {
          const p = toPage(x, y);
          const cx = Math.floor((p.x - rect.x) * (canvas.width / rect.width));
          const cy = Math.floor((p.y - rect.y) * (canvas.height / rect.height));
          return Array.from(canvas.getContext("2d").getImageData(cx, cy, 1, 1).data.slice(0, 3));
        };
        const [px, py, ...want] = probe;
        const seen = pixel(px, py);
        if (!seen.every((v, i) => Math.abs(v - want[i]) <= 24)) continue;
        done.add(player);
        report({
          kind: "drawn",
          id: player.id,
          box: { x: rect.x, y: rect.y, width: rect.width, height: rect.height },
          centre: toPage(metadata.width / 2, metadata.height / 2),
          metadata: { width: metadata.width, height: metadata.height, swfVersion: metadata.swfVersion, backgroundColor: metadata.backgroundColor, numFrames: metadata.numFrames },
          probe: seen,
          samples: sampleList.map(([x, y]) => ({ x, y, rgb: pixel(x, y) })),
        });
      }
    }, 100);
    window.addEventListener("pagehide", () => clearInterval(timer));
  };
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", watch);
  else watch();
}

const reportPrefix = "tollendar-report ";

// Collects the page's reports; waitFor(predicate) resolves with the first match.
export async function watchPage(page) {
  const reports = [];
  const waiters = [];
  page.on("console", (entry) => {
    const text = entry.text();
    if (!text.startsWith(reportPrefix)) return;
    const message = JSON.parse(text.slice(reportPrefix.length));
    reports.push(message);
    for (const w of [...waiters]) if (w.predicate(message)) {
      waiters.splice(waiters.indexOf(w), 1);
      w.resolve(message);
    }
  });
  await page.addInitScript(`const reportPrefix = ${JSON.stringify(reportPrefix)}; (${pageWatcher})();`);
  const waitFor = (predicate, what, timeout = 20000) => {
    const found = reports.find(predicate);
    if (found) return Promise.resolve(found);
    return new Promise((resolve, reject) => {
      const waiter = { predicate, resolve: (m) => (clearTimeout(timer), resolve(m)) };
      const timer = setTimeout(() => {
        waiters.splice(waiters.indexOf(waiter), 1);
        reject(new Error(`timed out waiting for ${what}; the page reported: ${JSON.stringify(reports)}`));
      }, timeout);
      waiters.push(waiter);
    });
  };
  return { reports, waitFor };
}

// A UTF-8 page that shows one SWF at its own size in the top-left corner.
// probe: [x, y, r, g, b], a point of the picture and its colour.
export function writePlayerPage(folder, pageName, swfName, { width, height, probe, samples = [] }) {
  const html = `<!doctype html>
<html><head><meta charset="utf-8"><title>player</title>
<style>html,body{margin:0;padding:0;background:#808080}#stage{position:absolute;left:0;top:0;width:${width}px;height:${height}px}</style>
<script>window.RufflePlayer = { config: ${JSON.stringify({ ...ruffleConfig, polyfills: false })} };</script>
<script src="/ruffle/ruffle.js"></script>
</head><body><div id="stage"></div>
<script>
  const player = window.RufflePlayer.newest().createPlayer();
  player.id = "player";
  player.dataset.probe = ${JSON.stringify(probe.join(","))};
  player.dataset.sample = ${JSON.stringify(samples.map((s) => s.join(",")).join(";"))};
  player.style.width = "${width}px";
  player.style.height = "${height}px";
  document.getElementById("stage").appendChild(player);
  player.ruffle().load(${JSON.stringify(swfName)}).catch((e) => console.debug(${JSON.stringify(reportPrefix)} + JSON.stringify({ kind: "load-failed", error: String(e) })));
</script></body></html>
`;
  writeFileSync(join(folder, pageName), html);
}

// Pointer over, press and release at page coordinates, as a buyer's click.
export async function clickLikeABuyer(page, x, y) {
  await page.mouse.move(x - 3, y - 3);
  await page.mouse.move(x, y, { steps: 3 });
  await page.mouse.down();
  await page.mouse.up();
}

// As the Ruffle browser extension has it: ruffle.js injected into every page
// at its start, replacing <embed> and <object> elements (polyfills on).
export function rufflePolyfillScript(probe) {
  const config = { ...ruffleConfig, polyfills: true };
  return `window.RufflePlayer = { config: ${JSON.stringify(config)} };
window.tollendarProbe = ${JSON.stringify(probe)};
(() => {
  const inject = () => {
    const script = document.createElement("script");
    script.src = "/ruffle/ruffle.js";
    (document.head ?? document.documentElement).appendChild(script);
  };
  if (document.documentElement) inject();
  else new MutationObserver((_, observer) => {
    if (document.documentElement) {
      observer.disconnect();
      inject();
    }
  }).observe(document, { childList: true });
})();`;
}
