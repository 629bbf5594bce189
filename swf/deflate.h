#pragma once

#include <QByteArray>

namespace swf {

// A zlib stream of raw at the best compression level; empty on failure.
[[nodiscard]] QByteArray deflateBest(const QByteArray &raw);

// A zlib stream of raw in stored blocks, not compressed: for data that
// deflate cannot make smaller. Empty on failure.
[[nodiscard]] QByteArray deflateStored(const QByteArray &raw);

// A zlib stream of raw: deflateBest when deflating pieces spread over raw
// gains something worth its time, else deflateStored. rowBytes is the length
// of a row of the picture raw holds, so that each piece sees one row repeat.
[[nodiscard]] QByteArray deflateWhereItPays(const QByteArray &raw, qsizetype rowBytes);

} // namespace swf
