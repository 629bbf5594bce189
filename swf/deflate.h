#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

namespace swf {

// How deflate packs bytes, from the cheapest in time to the dearest: stored
// blocks; entropy coding only (zlib's Z_HUFFMAN_ONLY); entropy coding and
// runs of one byte (Z_RLE); level 1; level 9.
enum class Packing { Stored, HuffmanOnly, RunLength, Fast, Best };

// A zlib stream of raw packed so; empty on failure.
[[nodiscard]] QByteArray deflatePacked(const QByteArray &raw, Packing packing);
[[nodiscard]] QByteArray deflateBest(const QByteArray &raw);
// As deflateBest, the same bytes; the state after the first sharedBytes of
// raw is kept, so that the next raw that starts with the
// same bytes, of a size that takes the same window, deflates only the rest:
// the buttons of a batch share their picture and differ in their actions.
[[nodiscard]] QByteArray deflateBestSharing(const QByteArray &raw, qsizetype sharedBytes);
[[nodiscard]] QByteArray deflateStored(const QByteArray &raw);

// The deflate data of size bytes in stored blocks: at most 65,535 bytes a
// block, five bytes of block header each.
[[nodiscard]] qsizetype storedBytes(qsizetype size);

// What a packing is expected to make of some bytes, from a sample of them.
struct PackingChoice {
    Packing packing = Packing::Best;
    qsizetype expectedBytes = 0; // of the deflate data, zlib's header and check value left out
    qsizetype timePrice = 0;     // what its time is worth, in bytes
};

// The packing for the pixels of a bitmap: level 9 for a small one; else the
// one of stored, Huffman only, RLE and level 9 whose result on pieces spread
// over raw, with the price of its time added, is the least. rowBytes is the
// length of a row of the picture raw holds, so that each piece sees one row
// repeat.
[[nodiscard]] PackingChoice bitmapPacking(QByteArrayView raw, qsizetype rowBytes);

// A zlib stream of raw packed as bitmapPacking chooses.
[[nodiscard]] QByteArray deflateWhereItPays(const QByteArray &raw, qsizetype rowBytes);

// The packing for a JPEG's scan inside a movie, chosen from a sample as
// above: stored where entropy coding does not pay; else Huffman only,
// level 1 or level 9.
[[nodiscard]] PackingChoice scanPacking(QByteArrayView scan);

// Bytes of a movie and how they are packed.
struct Stretch {
    QByteArrayView bytes;
    Packing packing;
};

// One zlib stream of the stretches in turn, in room for about expectedBytes
// (grown when they need more). Empty on failure.
[[nodiscard]] QByteArray deflateStretches(const std::vector<Stretch> &stretches, qsizetype expectedBytes);

} // namespace swf
