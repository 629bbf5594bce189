// The buttons both SWF test files build: what the merchant typed and which
// picture on which background. Every case's variables are checked in the
// action list (swf-structure) and in what Ruffle posts (swf-click).

import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { encodeGif, gifPicture, noisyGifPicture, opaqueGifPicture } from "./make-fixtures.mjs";

// The test pictures (tests/data, made by lib/make-fixtures.mjs, or for the
// noisy GIF written by the test itself), with a point of each and its colour,
// for a GIF a point in its transparent area or points of its other colours,
// and the GIF's own palette and pixels (model).
export const pictures = {
  jpeg: { file: "browser-button.jpg", width: 97, height: 41, kind: "jpeg", probe: [12, 12, 30, 60, 140] },
  gif: { file: "browser-transparent.gif", width: 60, height: 36, kind: "gif", model: gifPicture, probe: [30, 5, 220, 20, 20], transparentPoint: [6, 18] },
  opaqueGif: {
    file: "browser-opaque.gif", width: 61, height: 37, kind: "gif", model: opaqueGifPicture, probe: [10, 8, 250, 200, 30],
    colourPoints: [[10, 30, [30, 120, 200]], [50, 8, [40, 160, 60]], [50, 30, [200, 40, 160]]],
  },
  // Incompressible: its pixels go into the SWF stored, not deflated.
  noisyGif: {
    file: "noisy.gif", generated: true, width: noisyGifPicture.width, height: noisyGifPicture.height, kind: "gif", model: noisyGifPicture,
    probe: [26, 26, ...noisyGifPicture.palette[200]], colourPoints: [[236, 196, noisyGifPicture.palette[30]]], stored: true,
  },
  // Progressive (SOF2), from Qt's encoder: red left half, blue right half.
  progressive: { file: "robust-progressive.jpg", width: 64, height: 32, kind: "jpeg", probe: [48, 16, 40, 40, 200] },
};

const allFilled = {
  productname: "Bob's Gold Shop",
  price: "12.50",
  quantity: "1",
  tax: "2",
  email: "1234567",
  returnurl: "https://shop.example/thanks?order=7&step=2",
  cancelurl: "https://shop.example/cancel",
  transaction: "Madden 06 for Xbox 360",
  vendor: "Thanks! 100% gold + free shipping = happy",
  ipnurl: "https://shop.example/ipn.php",
  PaymentType: "POST",
  NoPaymentType: "GET",
};

const empty = Object.fromEntries(Object.keys(allFilled).map((k) => [k, ""]));

export const buttonCases = [
  { name: "all twelve filled", fields: { ...allFilled }, picture: pictures.jpeg },
  { name: "all twelve empty", fields: { ...empty }, picture: pictures.jpeg },
  {
    name: "fresh start: only the initial codes and methods",
    fields: { ...empty, quantity: "1", tax: "0", PaymentType: "LINK", NoPaymentType: "LINK" },
    picture: pictures.jpeg,
  },
  {
    name: "single blanks are sent",
    fields: { ...empty, productname: " ", price: "5", vendor: " ", NoPaymentType: " " },
    picture: pictures.jpeg,
  },
  {
    name: "non-ASCII values",
    fields: { ...allFilled, productname: "Zoë's Café – 金", vendor: "Grüße, €5 ☃", transaction: "Ärger 😀" },
    picture: pictures.jpeg,
  },
  {
    name: "methods typed in lower case",
    fields: { ...empty, returnurl: "https://shop.example/ok", PaymentType: "post", cancelurl: "https://shop.example/no", NoPaymentType: "get" },
    picture: pictures.jpeg,
  },
  {
    // Longer than a one-byte length can say, in the action record and the post.
    name: "a memo of 300 characters",
    fields: { ...empty, price: "9", vendor: "0123456789abcdefghijklmnopqrstuvwxyz-+.,".repeat(7).slice(0, 300) },
    picture: pictures.jpeg,
  },
  { name: "GIF with a transparent area", fields: { ...allFilled }, picture: pictures.gif },
  {
    name: "GIF on a non-white background",
    fields: { ...empty, productname: "Blue page", price: "1" },
    picture: pictures.gif,
    background: "1E64C8",
  },
  { name: "GIF without transparency", fields: { ...empty, price: "4" }, picture: pictures.opaqueGif },
  { name: "GIF of noise", fields: { ...empty, price: "5" }, picture: pictures.noisyGif },
  { name: "progressive JPEG", fields: { ...empty, price: "3" }, picture: pictures.progressive },
  {
    name: "JPEG on a non-white background",
    fields: { ...empty, email: "42" },
    picture: pictures.jpeg,
    background: "204020",
  },
];

export const backgroundRgb = (hex = "FFFFFF") => [0, 2, 4].map((i) => parseInt(hex.slice(i, i + 2), 16));

import { copyPicture, makeButton } from "./tool.mjs";

// Builds the case's button in `folder` with the picture given by its bare name.
export async function makeCaseButton(folder, testCase, options = {}) {
  const { picture } = testCase;
  if (picture.generated) writeFileSync(join(folder, picture.file), encodeGif(picture.model));
  const But_Name = picture.generated ? picture.file : copyPicture(folder, picture.file);
  return makeButton(folder, { ...testCase.fields, But_Name }, { background: testCase.background, ...options });
}
