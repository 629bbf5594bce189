// The SWF buttons written by tollendar-make, read by parsers nobody here wrote
// (swf-parser for the tags, avm1-parser for the actions) and by a walk over
// the container and tag headers, since the parsers hide some faults: a wrong
// file length, a missing End tag, an unparsable tag turned into raw data.
import assert from "node:assert/strict";
import { mkdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { swf } from "swf-parser";
import { backgroundRgb, buttonCases, makeCaseButton } from "./lib/cases.mjs";
import { sciEndpointUrl, dataDir } from "./lib/env.mjs";
import {
  ButtonCondition,
  TagCode,
  buttonConditionRecords,
  decodeActions,
  expectedSteps,
  isDroppableJpegSegment,
  jpegSegments,
  nameOfTag,
  parseActions,
  parseMovie,
  readColourMapped,
  readContainer,
} from "./lib/swf.mjs";
import { removeFolder, sentVariables, tempFolder } from "./lib/tool.mjs";

const TWIPS = 20;

// swf-parser's kind for each tag code a button may use.
const parsedKind = {
  [TagCode.ShowFrame]: swf.TagType.ShowFrame,
  [TagCode.DefineShape]: swf.TagType.DefineShape,
  [TagCode.DefineShape2]: swf.TagType.DefineShape,
  [TagCode.DefineShape3]: swf.TagType.DefineShape,
  [TagCode.DefineShape4]: swf.TagType.DefineShape,
  [TagCode.PlaceObject2]: swf.TagType.PlaceObject,
  [TagCode.PlaceObject3]: swf.TagType.PlaceObject,
  [TagCode.SetBackgroundColor]: swf.TagType.SetBackgroundColor,
  [TagCode.DefineBitsJPEG2]: swf.TagType.DefineBitmap,
  [TagCode.DefineBitsLossless]: swf.TagType.DefineBitmap,
  [TagCode.DefineBitsLossless2]: swf.TagType.DefineBitmap,
  [TagCode.DefineButton2]: swf.TagType.DefineButton,
  [TagCode.FileAttributes]: swf.TagType.FileAttributes,
};
const shapeCodes = [TagCode.DefineShape, TagCode.DefineShape2, TagCode.DefineShape3, TagCode.DefineShape4];
// A GIF with a transparent colour needs alpha in its colour table.
const losslessCode = (picture) => (picture.model.transparentIndex !== undefined ? TagCode.DefineBitsLossless2 : TagCode.DefineBitsLossless);
const show = (value) => JSON.stringify(value, (k, v) => (v instanceof Uint8Array ? `<${v.length} bytes>` : v));

// The vertices the shape's edges visit, from its first move-to.
function outline(records) {
  let x = 0, y = 0;
  const points = [];
  for (const r of records) {
    if (r.type === swf.ShapeRecordType.StyleChange && r.moveTo) {
      x = r.moveTo.x;
      y = r.moveTo.y;
      points.push([x, y]);
    } else if (r.type === swf.ShapeRecordType.Edge) {
      assert.equal(r.controlDelta, undefined, "the picture's outline has a curved edge");
      x += r.delta.x;
      y += r.delta.y;
      points.push([x, y]);
    }
  }
  return points;
}

// Straight runs merged, so an edge split in two counts as one side.
function corners(points) {
  const out = [];
  for (const p of points) {
    if (out.length && out.at(-1)[0] === p[0] && out.at(-1)[1] === p[1]) continue;
    if (out.length >= 2) {
      const [a, b] = [out.at(-2), out.at(-1)];
      const collinear = (b[0] - a[0]) * (p[1] - b[1]) === (b[1] - a[1]) * (p[0] - b[0]);
      if (collinear) out.pop();
    }
    out.push(p);
  }
  return out;
}

describe("SWF structure of the written buttons", () => {
  let folder;
  const built = new Map();

  before(async () => {
    folder = tempFolder("swf-structure");
    // One subfolder per case: the tool runs there and finds the picture by its bare name.
    for (const [i, testCase] of buttonCases.entries()) {
      const caseFolder = join(folder, `case${i}`);
      mkdirSync(caseFolder);
      const { swfPath, written } = await makeCaseButton(caseFolder, testCase);
      built.set(testCase.name, { bytes: readFileSync(swfPath), written, swfPath });
    }
  });
  after(() => removeFolder(folder));

  for (const testCase of buttonCases) {
    describe(testCase.name, () => {
      const { width, height } = testCase.picture;
      let bytes, container, movie, byCode;

      before(() => {
        ({ bytes } = built.get(testCase.name));
        container = readContainer(bytes);
        movie = parseMovie(bytes);
        byCode = (code) => container.tags.filter((t) => t.code === code);
      });

      it("the tool reports the SWF it wrote", () => {
        assert.deepEqual(built.get(testCase.name).written, [built.get(testCase.name).swfPath]);
      });

      it("has a sound header: version 8 or later, true length, picture-sized stage, one frame at 1 fps", () => {
        assert.ok(container.version >= 8, `SWF version ${container.version}: from 6 on AVM1 strings are UTF-8, and the writer uses 8`);
        assert.equal(container.declaredLength, container.actualLength, "file length in the header differs from the real (uncompressed) length");
        assert.equal(container.trailingBytes, 0, "bytes after the End tag");
        assert.deepEqual(container.frameSize, { xMin: 0, xMax: width * TWIPS, yMin: 0, yMax: height * TWIPS }, "stage size in twips is not the picture size x 20");
        assert.equal(container.frameCount, 1);
        assert.equal(container.frameRate, 1);
        assert.equal(movie.header.swfVersion, container.version);
        assert.deepEqual({ ...movie.header.frameSize }, container.frameSize, "swf-parser reads another stage size");
        assert.equal(movie.header.frameCount, 1);
      });

      it("has exactly the tags of a one-frame button, each parsed as its kind", () => {
        const codes = container.tags.map((t) => t.code);
        const bitmapCode = testCase.picture.kind === "jpeg" ? TagCode.DefineBitsJPEG2 : losslessCode(testCase.picture);
        const core = codes.filter((c) => c !== TagCode.FileAttributes);
        assert.equal(codes.filter((c) => c === TagCode.FileAttributes).length <= 1 && (codes[0] === TagCode.FileAttributes || !codes.includes(TagCode.FileAttributes)), true, `FileAttributes must be the first tag if present: ${container.tags.map((t) => t.name)}`);
        assert.equal(core.length, 7, `tags: ${container.tags.map((t) => t.name)}`);
        assert.equal(core[0], TagCode.SetBackgroundColor, `first tag: ${container.tags.map((t) => t.name)}`);
        assert.equal(core[1], bitmapCode, `picture tag: ${container.tags.map((t) => t.name)}`);
        assert.ok(shapeCodes.includes(core[2]), `shape tag: ${container.tags.map((t) => t.name)}`);
        assert.equal(core[3], TagCode.DefineButton2, `button tag: ${container.tags.map((t) => t.name)}`);
        assert.ok([TagCode.PlaceObject2, TagCode.PlaceObject3].includes(core[4]), `placing tag: ${container.tags.map((t) => t.name)}`);
        assert.equal(core[5], TagCode.ShowFrame);
        assert.equal(core[6], TagCode.End, "the last tag is not End");

        // swf-parser stops at End and gives one entry per other tag.
        const parsed = movie.tags;
        assert.equal(parsed.length, container.tags.length - 1);
        for (const [i, tag] of parsed.entries()) {
          const raw = container.tags[i];
          assert.notEqual(tag.type, swf.TagType.Raw, `${raw.name} at byte ${raw.offset} could not be parsed`);
          assert.notEqual(tag.type, swf.TagType.RawBody, `${raw.name} at byte ${raw.offset} could not be parsed`);
          assert.equal(tag.type, parsedKind[raw.code], `${raw.name} at byte ${raw.offset} parsed as ${swf.TagType[tag.type]}`);
        }
      });

      it("sets the page background colour", () => {
        const [r, g, b] = backgroundRgb(testCase.background);
        const tag = movie.tags.find((t) => t.type === swf.TagType.SetBackgroundColor);
        assert.deepEqual({ ...tag.color }, { r, g, b });
      });

      if (testCase.picture.kind === "jpeg") {
        it("embeds the JPEG as it is: same size, same tables and scan, only unread metadata left out", () => {
          const bitmap = movie.tags.find((t) => t.type === swf.TagType.DefineBitmap);
          assert.equal(bitmap.mediaType, "image/jpeg");
          assert.equal(bitmap.width, width);
          assert.equal(bitmap.height, height);
          const original = jpegSegments(readFileSync(join(dataDir, testCase.picture.file)));
          const kept = original.filter((s) => !isDroppableJpegSegment(s.marker));
          const embedded = jpegSegments(bitmap.data);
          assert.deepEqual(
            embedded.map((s) => s.marker.toString(16)),
            kept.map((s) => s.marker.toString(16)),
            "JPEG segments differ from the picture's, less APP1-APP13, APP15 and COM",
          );
          for (const [i, s] of embedded.entries()) assert.ok(s.bytes.equals(kept[i].bytes), `JPEG segment ${i} (marker ${s.marker.toString(16)}) was changed`);
        });
      } else {
        const { model } = testCase.picture;
        const transparent = model.transparentIndex !== undefined;
        it(transparent
          ? "stores the GIF colour-mapped with its transparency in DefineBitsLossless2, rows padded with zeros"
          : "stores the GIF without transparency colour-mapped in DefineBitsLossless, an RGB table, rows padded with zeros", () => {
          const code = losslessCode(testCase.picture);
          assert.equal(byCode(transparent ? TagCode.DefineBitsLossless : TagCode.DefineBitsLossless2).length, 0, "the other colour-mapped tag is there too");
          const [raw] = byCode(code);
          assert.ok(raw, `no ${nameOfTag(code)}`);
          const image = readColourMapped(raw.body, transparent ? 4 : 3);
          assert.equal(image.format, 3, "not 8-bit colour-mapped");
          assert.equal(image.width, width);
          assert.equal(image.height, height);
          assert.equal(image.palette.length, 256, "colour table size: the GIF's (the fixtures' encoder writes 256 entries)");
          assert.equal(image.dataLength, image.expectedLength, "bitmap data length");
          assert.ok(image.padding.every((b) => b === 0), "row padding is not zero");
          // The GIF's own indices, and its colours: transparent where its transparent index is.
          for (let y = 0; y < height; y++)
            for (let x = 0; x < width; x++) {
              const index = model.index(x, y);
              assert.equal(image.rows[y][x], index, `index of pixel ${x},${y}`);
              const entry = image.palette[index];
              if (!transparent) assert.deepEqual(entry, model.palette[index], `colour of pixel ${x},${y}`);
              else if (index === model.transparentIndex) assert.equal(entry[3], 0, `pixel ${x},${y} should be transparent`);
              else assert.deepEqual(entry, [...model.palette[index], 255], `pixel ${x},${y}`);
              // Players read these colours as premultiplied by alpha.
              if (transparent) assert.ok(entry[0] <= entry[3] && entry[1] <= entry[3] && entry[2] <= entry[3], `pixel ${x},${y}: colour ${entry} exceeds its alpha`);
            }
          // Noise is stored as it is, in deflate's stored blocks; what deflate shrinks is deflated at its best level.
          if (testCase.picture.stored) assert.deepEqual(image.zlib, { level: 0, stored: true }, "the noisy pixels are not stored");
          else assert.deepEqual(image.zlib, { level: 3, stored: false }, "the pixels are not deflated at the best level");
          const bitmap = movie.tags.find((t) => t.type === swf.TagType.DefineBitmap);
          assert.equal(bitmap.mediaType, transparent ? "image/x-swf-lossless2" : "image/x-swf-lossless1", "swf-parser reads another kind of bitmap");
          assert.equal(bitmap.width, width, "swf-parser reads another width");
          assert.equal(bitmap.height, height, "swf-parser reads another height");
        });
      }

      it("fills a shape of the picture's own size with the picture, from the top-left corner", () => {
        const bitmap = movie.tags.find((t) => t.type === swf.TagType.DefineBitmap);
        const shape = movie.tags.find((t) => t.type === swf.TagType.DefineShape);
        assert.deepEqual({ ...shape.bounds }, { xMin: 0, xMax: width * TWIPS, yMin: 0, yMax: height * TWIPS });
        const fills = shape.shape.initialStyles.fill;
        assert.equal(fills.length, 1, `fill styles: ${show(fills)}`);
        const [fill] = fills;
        assert.equal(fill.type, swf.FillStyleType.Bitmap, `fill: ${show(fill)}`);
        assert.equal(fill.bitmapId, bitmap.id);
        assert.equal(fill.repeating, false, "a repeating fill would tile the picture");
        // One picture pixel is 20 twips; no rotation, no offset.
        assert.deepEqual(
          [fill.matrix.scaleX.epsilons, fill.matrix.scaleY.epsilons, fill.matrix.rotateSkew0.epsilons, fill.matrix.rotateSkew1.epsilons, fill.matrix.translateX, fill.matrix.translateY],
          [20 * 65536, 20 * 65536, 0, 0, 0, 0],
          "bitmap fill matrix",
        );
        assert.deepEqual(shape.shape.initialStyles.line, [], "the picture has an outline stroke");
        const points = corners(outline(shape.shape.records));
        assert.deepEqual(points.at(0), points.at(-1), "the outline is not closed");
        const box = points.slice(0, -1).map(([x, y]) => `${x},${y}`).sort();
        assert.deepEqual(box, [`0,0`, `0,${height * TWIPS}`, `${width * TWIPS},0`, `${width * TWIPS},${height * TWIPS}`].sort(), `outline ${show(points)}`);
        const styled = shape.shape.records.filter((r) => r.type === swf.ShapeRecordType.StyleChange);
        assert.ok(styled.some((r) => r.leftFill === 1 || r.rightFill === 1), "the outline is not filled with the picture");
      });

      it("is a button showing the shape in all four states, with one action record for the release of a click", () => {
        const shape = movie.tags.find((t) => t.type === swf.TagType.DefineShape);
        const button = movie.tags.find((t) => t.type === swf.TagType.DefineButton);
        assert.equal(button.trackAsMenu, false);
        const states = { stateUp: false, stateOver: false, stateDown: false, stateHitTest: false };
        for (const record of button.records) {
          assert.equal(record.characterId, shape.id, "a button record shows something other than the picture");
          assert.deepEqual(
            [record.matrix.scaleX.epsilons, record.matrix.scaleY.epsilons, record.matrix.rotateSkew0.epsilons, record.matrix.rotateSkew1.epsilons, record.matrix.translateX, record.matrix.translateY],
            [65536, 65536, 0, 0, 0, 0],
            "the picture is moved or scaled inside the button",
          );
          for (const k of Object.keys(states)) states[k] ||= record[k];
        }
        assert.deepEqual(states, { stateUp: true, stateOver: true, stateDown: true, stateHitTest: true });

        assert.equal(button.actions.length, 1, `action records: ${show(button.actions)}`);
        const conditions = button.actions[0].conditions;
        const set = Object.entries(conditions).filter(([k, v]) => k !== "keyPress" && v === true).map(([k]) => k);
        assert.deepEqual(set, ["overDownToOverUp"], "swf-parser's reading of the condition");
        assert.equal(conditions.keyPress ?? 0, 0);

        const [raw] = byCode(TagCode.DefineButton2);
        const records = buttonConditionRecords(raw.body).records;
        assert.equal(records.length, 1);
        assert.equal(records[0].condition, ButtonCondition.OverDownToOverUp, `condition word 0x${records[0].condition.toString(16)}`);
        assert.ok(Buffer.from(button.actions[0].actions).equals(records[0].actions), "swf-parser and the header walk see different action bytes");
      });

      it("posts the non-empty fields in table order, then BAGGAGE_FIELDS, to the SCI address in a new window", () => {
        const [raw] = byCode(TagCode.DefineButton2);
        const actionBytes = buttonConditionRecords(raw.body).records[0].actions;
        const steps = decodeActions(actionBytes);
        assert.deepEqual(steps, expectedSteps(sciEndpointUrl, sentVariables(testCase.fields)));

        // avm1-parser reads the same list. Its GetURL2 flags are read in the
        // opposite bit order from the players, so the method was checked on
        // the raw byte above (0x02: POST, in the players' reading).
        const flat = [];
        for (const a of parseActions(actionBytes)) {
          if (a.action === 0x96) for (const v of a.values) flat.push(v.type === 7 ? ["push", v.value] : ["push of type", v.type]);
          else if (a.action === 0x1d) flat.push(["setVariable"]);
          else if (a.action === 0x8b) flat.push(["setTarget", a.targetName]);
          else if (a.action === 0x9a) flat.push(["getUrl2", 0x02]);
          else if (a.action === 0x00) flat.push(["end"]);
          else flat.push(["other", a.action]);
        }
        assert.deepEqual(flat, steps, "avm1-parser reads the action list differently");
      });

      it("places the button at depth 1 and shows the frame", () => {
        const button = movie.tags.find((t) => t.type === swf.TagType.DefineButton);
        const place = movie.tags.find((t) => t.type === swf.TagType.PlaceObject);
        assert.equal(place.isUpdate, false);
        assert.equal(place.depth, 1);
        assert.equal(place.characterId, button.id);
        if (place.matrix)
          assert.deepEqual(
            [place.matrix.scaleX.epsilons, place.matrix.scaleY.epsilons, place.matrix.rotateSkew0.epsilons, place.matrix.rotateSkew1.epsilons, place.matrix.translateX, place.matrix.translateY],
            [65536, 65536, 0, 0, 0, 0],
            "the button is not at the top-left corner",
          );
        const ids = movie.tags.filter((t) => t.id !== undefined).map((t) => t.id);
        assert.equal(new Set(ids).size, ids.length, `character ids are not unique: ${ids}`);
      });
    });
  }
});
