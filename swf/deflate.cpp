#include "swf/deflate.h"

#include <zlib.h>

#include <algorithm>

namespace swf {

namespace {

// What the samples of deflateWhereItPays hold in all: below this the whole
// input is deflated, since sampling it would cost as much.
constexpr qsizetype SampleBytes = 64 * 1024;
// Deflate pays when it takes at least this part off the samples. Noise gains
// nothing, while a picture with any structure gains far more; level 9 costs
// as much as 25 ms a megabyte on data it cannot shrink.
constexpr qsizetype WorthwhileGainDivisor = 64;

// The smallest window that holds the input: the same bytes for a small
// input, without setting up 256 KiB of tables.
int windowBitsFor(qsizetype size)
{
    int windowBits = 9;
    while (windowBits < 15 && (qsizetype(1) << windowBits) < size)
        ++windowBits;
    return windowBits;
}

QByteArray deflateAt(const QByteArray &raw, int level)
{
    const int windowBits = windowBitsFor(raw.size());
    // zlib's default memory level, one less for a small input
    const int memoryLevel = windowBits < 15 ? 7 : 8;
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, windowBits, memoryLevel, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray out(qsizetype(deflateBound(&stream, uLong(raw.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(raw.constData()));
    stream.avail_in = uInt(raw.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return result == Z_STREAM_END ? out : QByteArray();
}

// Whether level 9 takes at least 1/WorthwhileGainDivisor off pieces spread
// evenly over raw, from its start to its end. Each piece is deflated on its
// own, as matches between pieces far apart lie beyond deflate's window, and
// holds two rows at least, so that a row repeated below itself is seen.
bool deflatePays(const QByteArray &raw, qsizetype rowBytes)
{
    const qsizetype piece = std::max<qsizetype>(4096, 2 * rowBytes);
    const qsizetype count = std::clamp<qsizetype>(SampleBytes / piece, 4, 16);
    if (piece * count >= raw.size())
        return true;
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return true;
    QByteArray out(qsizetype(deflateBound(&stream, uLong(piece))), Qt::Uninitialized);
    const qsizetype step = (raw.size() - piece) / (count - 1);
    qsizetype deflated = 0;
    bool finished = true;
    for (qsizetype i = 0; i < count && finished; ++i) {
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(raw.constData() + i * step));
        stream.avail_in = uInt(piece);
        stream.next_out = reinterpret_cast<Bytef *>(out.data());
        stream.avail_out = uInt(out.size());
        finished = deflate(&stream, Z_FINISH) == Z_STREAM_END;
        deflated += qsizetype(stream.total_out);
        deflateReset(&stream);
    }
    deflateEnd(&stream);
    const qsizetype sampled = piece * count;
    return !finished || deflated <= sampled - sampled / WorthwhileGainDivisor;
}

} // namespace

QByteArray deflateBest(const QByteArray &raw)
{
    return deflateAt(raw, Z_BEST_COMPRESSION);
}

QByteArray deflateStored(const QByteArray &raw)
{
    return deflateAt(raw, Z_NO_COMPRESSION);
}

QByteArray deflateWhereItPays(const QByteArray &raw, qsizetype rowBytes)
{
    if (raw.size() <= SampleBytes || deflatePays(raw, rowBytes))
        return deflateBest(raw);
    return deflateStored(raw);
}

} // namespace swf
