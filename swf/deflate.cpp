#include "swf/deflate.h"

#include <zlib.h>

namespace swf {

// zlib at its best level, with a window no larger than the input needs:
// the same bytes for a small movie, without setting up 256 KiB of tables.
QByteArray deflateBest(const QByteArray &raw)
{
    int windowBits = 9;
    while (windowBits < 15 && (qsizetype(1) << windowBits) < raw.size())
        ++windowBits;
    // zlib's default memory level, one less for a small input
    const int memoryLevel = windowBits < 15 ? 7 : 8;
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, memoryLevel, Z_DEFAULT_STRATEGY) != Z_OK)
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

} // namespace swf
