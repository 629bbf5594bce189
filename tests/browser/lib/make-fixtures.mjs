// Writes the test pictures tests/data/browser-button.jpg,
// tests/data/browser-transparent.gif and tests/data/browser-opaque.gif. Run once
// by hand (node lib/make-fixtures.mjs); the outputs are committed. The JPEG
// comes from Chromium's own encoder, the GIFs from the small encoder below,
// which also makes the noisy GIF the tests write for themselves.
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { dataDir } from "./env.mjs";
import { launchBrowser } from "./browser.mjs";

// 60 x 36: columns 0-19 transparent (palette entry 0, magenta, so a player that
// ignores transparency shows magenta), then red above blue with a green stripe.
export const gifPicture = {
  width: 60,
  height: 36,
  transparentColumns: 20,
  transparentIndex: 0,
  palette: [
    [255, 0, 255],
    [220, 20, 20],
    [20, 40, 220],
    [20, 180, 40],
  ],
  index(x, y) {
    if (x < 20) return 0;
    if (x >= 40 && x < 45) return 3;
    return y < 18 ? 1 : 2;
  },
};

// 61 x 37, no transparent colour: four blocks of colour (odd sizes, so rows
// are padded and a swapped width and height show).
export const opaqueGifPicture = {
  width: 61,
  height: 37,
  palette: [
    [250, 200, 30],
    [30, 120, 200],
    [40, 160, 60],
    [200, 40, 160],
  ],
  index(x, y) {
    return (x < 30 ? 0 : 2) + (y < 18 ? 0 : 1);
  },
};

// A small xorshift generator: the same noise on every run.
function noise(seed) {
  let state = seed >>> 0;
  return () => {
    state ^= state << 13;
    state >>>= 0;
    state ^= state >>> 17;
    state ^= state << 5;
    state >>>= 0;
    return state >>> 24;
  };
}

// 280 x 240, no transparent colour: 256 random colours in random order, which
// deflate cannot shrink, except two 12 x 12 blocks of one colour each to look at.
export const noisyGifPicture = (() => {
  const width = 280, height = 240;
  const next = noise(20240607);
  const palette = Array.from({ length: 256 }, () => [next(), next(), next()]);
  const pixels = Uint8Array.from({ length: width * height }, () => next());
  const blocks = [{ x: 20, y: 20, index: 200 }, { x: 230, y: 190, index: 30 }];
  for (const b of blocks) for (let y = b.y; y < b.y + 12; y++) pixels.fill(b.index, y * width + b.x, y * width + b.x + 12);
  return { width, height, palette, blocks, index: (x, y) => pixels[y * width + x] };
})();

// GIF89a with one image, a 256-entry global palette and LZW codes kept at 9 bits
// by sending a clear code before the code table would grow.
export function encodeGif(picture) {
  const { width, height } = picture;
  const bytes = [];
  const u16 = (v) => bytes.push(v & 0xff, v >> 8);
  bytes.push(...Buffer.from("GIF89a", "ascii"));
  u16(width);
  u16(height);
  bytes.push(0xf7, 0, 0); // global table, 8 bits colour resolution, 256 entries
  for (let i = 0; i < 256; i++) bytes.push(...(picture.palette[i] ?? [0, 0, 0]));
  if (picture.transparentIndex !== undefined) bytes.push(0x21, 0xf9, 4, 0x01, 0, 0, picture.transparentIndex, 0); // graphic control
  bytes.push(0x2c);
  u16(0);
  u16(0);
  u16(width);
  u16(height);
  bytes.push(0);
  bytes.push(8); // LZW minimum code size
  const clear = 256, end = 257;
  const codes = [];
  let sinceClear = 0;
  codes.push(clear);
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++) {
      if (sinceClear === 250) {
        codes.push(clear);
        sinceClear = 0;
      }
      codes.push(picture.index(x, y));
      sinceClear++;
    }
  codes.push(end);
  const packed = [];
  let acc = 0, bits = 0;
  for (const code of codes) {
    acc |= code << bits;
    bits += 9;
    while (bits >= 8) {
      packed.push(acc & 0xff);
      acc >>= 8;
      bits -= 8;
    }
  }
  if (bits) packed.push(acc & 0xff);
  for (let i = 0; i < packed.length; i += 255) {
    const block = packed.slice(i, i + 255);
    bytes.push(block.length, ...block);
  }
  bytes.push(0, 0x3b);
  return Buffer.from(bytes);
}

// 97 x 41: odd sizes, so a swapped or rounded width and height show.
export const jpegPicture = { width: 97, height: 41 };

async function encodeJpeg(browser) {
  const page = await browser.newPage();
  const dataUrl = await page.evaluate(({ width, height }) => {
    const canvas = document.createElement("canvas");
    canvas.width = width;
    canvas.height = height;
    const g = canvas.getContext("2d");
    const gradient = g.createLinearGradient(0, 0, width, 0);
    gradient.addColorStop(0, "#c89b28");
    gradient.addColorStop(1, "#f5dc78");
    g.fillStyle = gradient;
    g.fillRect(0, 0, width, height);
    g.fillStyle = "#1e3c8c";
    g.fillRect(8, 8, width - 16, height - 16);
    g.fillStyle = "#ffffff";
    g.fillRect(20, 16, width - 40, 9);
    return canvas.toDataURL("image/jpeg", 0.92);
  }, jpegPicture);
  await page.close();
  return Buffer.from(dataUrl.split(",")[1], "base64");
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const browser = await launchBrowser();
  try {
    writeFileSync(join(dataDir, "browser-button.jpg"), await encodeJpeg(browser));
  } finally {
    await browser.close();
  }
  writeFileSync(join(dataDir, "browser-transparent.gif"), encodeGif(gifPicture));
  writeFileSync(join(dataDir, "browser-opaque.gif"), encodeGif(opaqueGifPicture));
  console.log("wrote browser-button.jpg, browser-transparent.gif and browser-opaque.gif in", dataDir);
}
