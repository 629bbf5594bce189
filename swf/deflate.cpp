#include "swf/deflate.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <initializer_list>

namespace swf {

namespace {

// How much a millisecond of deflating is worth in bytes of the movie: a
// dearer packing is taken only where it saves more than this for each
// millisecond it costs above a cheaper one. A button is written once and
// fetched by every visitor, so bytes weigh more than a little time.
constexpr qsizetype BytesPerMillisecond = 48;

struct Way {
    int level;
    int strategy;
    // Time on data that deflate hardly shrinks (a JPEG's scan, noise), in
    // nanoseconds a byte, measured with zlib 1.2.13 on x86-64; the stored
    // form still copies the bytes and sums their Adler-32.
    int nanosecondsPerByte;
};

Way wayOf(Packing packing)
{
    switch (packing) {
    case Packing::Stored: return {Z_NO_COMPRESSION, Z_DEFAULT_STRATEGY, 1};
    case Packing::HuffmanOnly: return {Z_BEST_COMPRESSION, Z_HUFFMAN_ONLY, 8};
    case Packing::RunLength: return {Z_BEST_COMPRESSION, Z_RLE, 9};
    case Packing::Fast: return {Z_BEST_SPEED, Z_DEFAULT_STRATEGY, 25};
    case Packing::Best: return {Z_BEST_COMPRESSION, Z_DEFAULT_STRATEGY, 30};
    }
    return {Z_BEST_COMPRESSION, Z_DEFAULT_STRATEGY, 30};
}

// The time of packing size bytes, priced in bytes.
qsizetype timePrice(Packing packing, qsizetype size)
{
    return qsizetype(static_cast<long long>(size) * wayOf(packing).nanosecondsPerByte * BytesPerMillisecond /
                     1'000'000);
}

// What the samples hold in all: below this the whole input is deflated at
// level 9, since sampling it would cost as much.
constexpr qsizetype SampleBytes = 64 * 1024;

// The smallest window that holds the input: the same bytes for a small
// input, without setting up 256 KiB of tables.
int windowBitsFor(qsizetype size)
{
    int windowBits = 9;
    while (windowBits < 15 && (qsizetype(1) << windowBits) < size)
        ++windowBits;
    return windowBits;
}

// zlib's default memory level, one less for a small input.
int memoryLevelFor(int windowBits)
{
    return windowBits < 15 ? 7 : 8;
}

// What deflate adds around its data: the two-byte header and the Adler-32.
constexpr qsizetype ZlibFrameBytes = 6;

// The deflate data packing makes of count pieces of piece bytes spread
// evenly over raw, from its start to its end, each deflated on its own, as
// matches between pieces far apart lie beyond deflate's window. -1 when
// zlib fails.
qsizetype sampledBytes(QByteArrayView raw, qsizetype piece, qsizetype count, Packing packing)
{
    const Way way = wayOf(packing);
    z_stream stream{};
    if (deflateInit2(&stream, way.level, Z_DEFLATED, 15, 8, way.strategy) != Z_OK)
        return -1;
    QByteArray out(qsizetype(deflateBound(&stream, uLong(piece))), Qt::Uninitialized);
    const qsizetype step = count > 1 ? (raw.size() - piece) / (count - 1) : 0;
    qsizetype deflated = 0;
    bool finished = true;
    for (qsizetype i = 0; i < count && finished; ++i) {
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(raw.constData() + i * step));
        stream.avail_in = uInt(piece);
        stream.next_out = reinterpret_cast<Bytef *>(out.data());
        stream.avail_out = uInt(out.size());
        finished = deflate(&stream, Z_FINISH) == Z_STREAM_END;
        deflated += qsizetype(stream.total_out) - ZlibFrameBytes;
        deflateReset(&stream);
    }
    deflateEnd(&stream);
    return finished ? deflated : -1;
}

// What a choice comes to: its bytes and the price of its time.
qsizetype costOf(const PackingChoice &choice)
{
    return choice.expectedBytes + choice.timePrice;
}

// The cheaper of two choices, the first on a tie.
PackingChoice cheaper(const PackingChoice &first, const PackingChoice &second)
{
    return costOf(second) < costOf(first) ? second : first;
}

// Of stored and the packings (cheapest first), the one whose expected
// result plus the price of its time is the least; on a tie the cheaper one.
PackingChoice cheapestFor(QByteArrayView raw, qsizetype piece, qsizetype count,
                          std::initializer_list<Packing> packings)
{
    const qsizetype sampled = piece * count;
    PackingChoice best{Packing::Stored, storedBytes(raw.size()), timePrice(Packing::Stored, raw.size())};
    for (const Packing packing : packings) {
        const qsizetype bytes = sampledBytes(raw, piece, count, packing);
        if (bytes < 0)
            continue;
        best = cheaper(best, PackingChoice{packing, qsizetype(static_cast<long long>(bytes) * raw.size() / sampled),
                                           timePrice(packing, raw.size())});
    }
    return best;
}

// Feeds the input to deflate until it is taken in whole (Z_NO_FLUSH) or the
// stream ends (Z_FINISH), writing after what out holds already.
bool deflateInto(z_stream &stream, QByteArrayView input, QByteArray &out, int flush)
{
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.data()));
    stream.avail_in = uInt(input.size());
    int result = Z_OK;
    do {
        stream.next_out = reinterpret_cast<Bytef *>(out.data()) + stream.total_out;
        stream.avail_out = uInt(out.size() - qsizetype(stream.total_out));
        result = deflate(&stream, flush);
    } while (result == Z_OK && stream.avail_out > 0 && (flush == Z_FINISH || stream.avail_in > 0));
    return flush == Z_FINISH ? result == Z_STREAM_END : result == Z_OK && stream.avail_in == 0;
}

// A stream for size bytes in the smallest window that holds them.
bool startStream(z_stream &stream, qsizetype size, const Way &way)
{
    const int windowBits = windowBitsFor(size);
    return deflateInit2(&stream, way.level, Z_DEFLATED, windowBits, memoryLevelFor(windowBits), way.strategy) == Z_OK;
}

QByteArray deflateAt(const QByteArray &raw, const Way &way)
{
    z_stream stream{};
    if (!startStream(stream, raw.size(), way))
        return {};
    QByteArray out(qsizetype(deflateBound(&stream, uLong(raw.size()))), Qt::Uninitialized);
    const bool finished = deflateInto(stream, raw, out, Z_FINISH);
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return finished ? out : QByteArray();
}

// The state of a level-9 stream after the bytes a batch's buttons share.
// Deflate's output does not depend on how its input is split among calls
// without a flush, so going on from here writes what one call would.
struct SharedStart {
    QByteArray bytes;   // the input taken in
    int windowBits = 0; // of the stream
    QByteArray out;     // what the stream had written by then
    z_stream stream{};
    bool kept = false;

    SharedStart() = default;
    SharedStart(const SharedStart &) = delete;
    SharedStart &operator=(const SharedStart &) = delete;
    ~SharedStart() { forget(); }

    void forget()
    {
        if (kept)
            deflateEnd(&stream);
        kept = false;
        bytes.clear();
        out.clear();
    }

    [[nodiscard]] bool startsWith(QByteArrayView raw, qsizetype shared, int bits) const
    {
        return kept && windowBits == bits && bytes.size() == shared &&
               std::memcmp(bytes.constData(), raw.data(), std::size_t(shared)) == 0;
    }
};

// One for the process: a copy of each thread's own, freed as the thread
// ended, crashed the MinGW build. A thread that finds it in use deflates
// without it.
std::mutex sharedStartInUse;
SharedStart sharedStart;

} // namespace

qsizetype storedBytes(qsizetype size)
{
    return size + 5 * std::max<qsizetype>(1, (size + 65534) / 65535);
}

QByteArray deflatePacked(const QByteArray &raw, Packing packing)
{
    return deflateAt(raw, wayOf(packing));
}

QByteArray deflateBest(const QByteArray &raw)
{
    return deflatePacked(raw, Packing::Best);
}

QByteArray deflateBestSharing(const QByteArray &raw, qsizetype sharedBytes)
{
    std::unique_lock inUse(sharedStartInUse, std::try_to_lock);
    if (sharedBytes <= 0 || sharedBytes > raw.size() || !inUse.owns_lock())
        return deflateBest(raw);
    const Way way = wayOf(Packing::Best);
    const int windowBits = windowBitsFor(raw.size());
    z_stream stream{};
    QByteArray out;
    if (sharedStart.startsWith(raw, sharedBytes, windowBits)) {
        if (deflateCopy(&stream, &sharedStart.stream) != Z_OK)
            return deflateBest(raw);
        out = sharedStart.out;
    } else {
        sharedStart.forget();
        if (!startStream(stream, raw.size(), way))
            return {};
        out.resize(qsizetype(deflateBound(&stream, uLong(raw.size()))));
        if (!deflateInto(stream, QByteArrayView(raw).first(sharedBytes), out, Z_NO_FLUSH)) {
            deflateEnd(&stream);
            return {};
        }
        if (deflateCopy(&sharedStart.stream, &stream) == Z_OK) {
            sharedStart.kept = true;
            sharedStart.windowBits = windowBits;
            sharedStart.bytes = raw.first(sharedBytes);
            sharedStart.out = out.first(qsizetype(stream.total_out));
        }
    }
    out.resize(qsizetype(deflateBound(&stream, uLong(raw.size()))));
    const bool finished = deflateInto(stream, QByteArrayView(raw).sliced(sharedBytes), out, Z_FINISH);
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return finished ? out : QByteArray();
}

QByteArray deflateStored(const QByteArray &raw)
{
    return deflatePacked(raw, Packing::Stored);
}

PackingChoice bitmapPacking(QByteArrayView raw, qsizetype rowBytes)
{
    // Each piece holds two rows at least, so that a row repeated below
    // itself is seen.
    const qsizetype piece = std::max<qsizetype>(4096, 2 * rowBytes);
    const qsizetype count = std::clamp<qsizetype>(SampleBytes / piece, 4, 16);
    if (raw.size() <= SampleBytes || piece * count >= raw.size())
        return {Packing::Best, 0, 0};
    // Runs of one byte make that byte frequent, which entropy coding alone
    // shows already: where it does not pay, RLE is not tried. Level 9 is,
    // for a row that repeats.
    const PackingChoice entropy = cheapestFor(raw, piece, count, {Packing::HuffmanOnly});
    if (entropy.packing == Packing::Stored)
        return cheaper(entropy, cheapestFor(raw, piece, count, {Packing::Best}));
    return cheaper(entropy, cheapestFor(raw, piece, count, {Packing::RunLength, Packing::Best}));
}

QByteArray deflateWhereItPays(const QByteArray &raw, qsizetype rowBytes)
{
    return deflatePacked(raw, bitmapPacking(raw, rowBytes).packing);
}

PackingChoice scanPacking(QByteArrayView scan)
{
    // Pieces as long as the blocks deflate writes, whose code tables would
    // hide the gain of entropy coding in shorter ones. Where that does not
    // pay, matches are not looked for: a scan whose bytes are spread evenly
    // (optimised Huffman tables) has no repeats either. Level 1 is tried
    // besides level 9, since on many scans it packs as small in less time,
    // the few matches there being short.
    constexpr qsizetype Piece = 16 * 1024;
    if (scan.isEmpty())
        return {Packing::Stored, 0, 0};
    const qsizetype piece = std::min(scan.size(), Piece);
    const auto pieces = [&](qsizetype wanted) { return std::clamp<qsizetype>(scan.size() / piece, 1, wanted); };
    const PackingChoice entropy = cheapestFor(scan, piece, pieces(4), {Packing::HuffmanOnly});
    if (entropy.packing == Packing::Stored)
        return entropy;
    return cheaper(entropy, cheapestFor(scan, piece, pieces(2), {Packing::Fast, Packing::Best}));
}

QByteArray deflateStretches(const std::vector<Stretch> &stretches, qsizetype expectedBytes)
{
    qsizetype total = 0;
    for (const Stretch &stretch : stretches)
        total += stretch.bytes.size();
    if (stretches.empty())
        return {};
    Packing current = stretches.front().packing;
    const Way first = wayOf(current);
    z_stream stream{};
    if (deflateInit2(&stream, first.level, Z_DEFLATED, 15, 8, first.strategy) != Z_OK)
        return {};
    // Each change of packing ends a block: a few bytes more than the bound.
    const qsizetype bound = qsizetype(deflateBound(&stream, uLong(total))) + 64 * qsizetype(stretches.size());
    // Room for what the estimate expects, not for the bound: a movie of
    // megabytes that packs to kilobytes asks for kilobytes.
    QByteArray out(std::clamp<qsizetype>(expectedBytes + expectedBytes / 8 + 64 * 1024, 0, bound), Qt::Uninitialized);
    const auto room = [&](qsizetype wanted) {
        const qsizetype used = qsizetype(stream.total_out);
        if (out.size() - used < wanted && out.size() < bound)
            out.resize(std::min(bound, std::max(used + wanted, out.size() + out.size() / 4)));
        stream.next_out = reinterpret_cast<Bytef *>(out.data()) + used;
        stream.avail_out = uInt(out.size() - used);
    };
    room(64 * 1024);
    bool ok = true;
    for (const Stretch &stretch : stretches) {
        // zlib takes an empty input without a flush for an error
        if (stretch.bytes.isEmpty() || !ok)
            continue;
        if (stretch.packing != current) {
            current = stretch.packing;
            const Way way = wayOf(current);
            room(64 * 1024); // the change flushes what is pending
            ok = deflateParams(&stream, way.level, way.strategy) == Z_OK;
        }
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(stretch.bytes.data()));
        stream.avail_in = uInt(stretch.bytes.size());
        while (ok && stream.avail_in > 0) {
            room(1);
            ok = deflate(&stream, Z_NO_FLUSH) == Z_OK;
        }
    }
    int finished = Z_OK;
    while (ok && finished == Z_OK) {
        room(1);
        finished = deflate(&stream, Z_FINISH);
        ok = finished == Z_OK || finished == Z_STREAM_END;
    }
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return ok ? out : QByteArray();
}

} // namespace swf
