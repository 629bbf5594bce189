#include "swf/reader.h"

#include "io/readfile.h"
#include "swf/actionreader.h"
#include "swf/bytecursor.h"
#include "swf/codes.h"
#include "swf/conditions.h"
#include "swf/error.h"

#include <QStringList>

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

namespace swf {
namespace {

constexpr char CutShort[] = "the file is cut short";
constexpr char TagOverrun[] = "the file is damaged (a tag's contents run past the tag's end)";
constexpr char ListOverrun[] = "the file is damaged (an action runs past the end of its action list)";
constexpr char NoMemory[] = "there is not enough memory to inflate it";

static_assert(MaxMovieBytes % (1024 * 1024) == 0, "the messages name whole MiB");

// "<what> N MiB, more than is read here", N from MaxMovieBytes.
QString beyondMaxMovie(const char *what)
{
    return QStringLiteral("%1 %2 MiB, more than is read here").arg(QLatin1String(what)).arg(MaxMovieBytes >> 20);
}

Rect readRect(ByteCursor &bytes)
{
    BitCursor bits(bytes);
    const int count = static_cast<int>(bits.bits(5));
    Rect rect;
    rect.xMin.value = bits.signedBits(count);
    rect.xMax.value = bits.signedBits(count);
    rect.yMin.value = bits.signedBits(count);
    rect.yMax.value = bits.signedBits(count);
    return rect;
}

void skipMatrix(ByteCursor &bytes)
{
    BitCursor bits(bytes);
    for (int part = 0; part < 2; ++part) { // scale, then rotation and skew
        if (bits.bits(1)) {
            const int count = static_cast<int>(bits.bits(5));
            bits.bits(count);
            bits.bits(count);
        }
    }
    const int count = static_cast<int>(bits.bits(5)); // translation
    bits.bits(count);
    bits.bits(count);
}

// ---- the movie's bytes -----------------------------------------------------

// The zlib stream after a CWS header, inflated to at most `wanted` bytes:
// players allocate the header's length and read no further. A stream that
// ends sooner gives what it holds. When `wanted` is cut to the bound of what
// is read here, a movie that inflates beyond it is refused. The output
// grows as it comes, so a header's claim allocates nothing the stream does
// not fill.
QByteArray inflateMovie(QByteArrayView packed, qsizetype wanted, bool bounded)
{
    const qsizetype limit = wanted + (bounded ? 1 : 0); // one byte more tells a movie beyond the bound
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        refuse(NoMemory);
    const std::unique_ptr<z_stream, int (*)(z_stream *)> end(&stream, inflateEnd);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    QByteArray out(std::clamp<qsizetype>(limit, 0, 1024 * 1024), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < limit) {
        if (done == out.size())
            out.resize(std::min<qsizetype>(limit, out.size() * 2));
        stream.next_out = reinterpret_cast<Bytef *>(out.data() + done);
        stream.avail_out = static_cast<uInt>(out.size() - done);
        const int result = inflate(&stream, Z_NO_FLUSH);
        done = out.size() - stream.avail_out;
        if (result == Z_STREAM_END || (result == Z_BUF_ERROR && stream.avail_in == 0))
            break; // the stream ended, or the file did
        if (result == Z_MEM_ERROR)
            refuse(NoMemory);
        if (result != Z_OK && result != Z_BUF_ERROR)
            refuse("the file is damaged (its compressed data is not a valid zlib stream)");
    }
    if (bounded && done > wanted)
        refuse(beyondMaxMovie("the movie inflates to more than"));
    out.truncate(done);
    return out;
}

// The LZMA data after a ZWS header (its 32-bit packed length, which players
// pass over, then the five bytes of LZMA properties and the raw stream),
// unpacked like inflateMovie. ZWS streams need not end with an end mark:
// the output stops at the header's length, as it does in players; one with
// the mark ends there, which players accept before that length too.
QByteArray unpackLzmaMovie(QByteArrayView packed, qsizetype wanted, bool bounded)
{
    constexpr qsizetype PackedLengthBytes = 4, PropertiesBytes = 5;
    if (packed.size() < PackedLengthBytes + PropertiesBytes)
        refuse(CutShort);
    const qsizetype limit = wanted + (bounded ? 1 : 0); // one byte more tells a movie beyond the bound
    const QByteArrayView properties = packed.sliced(PackedLengthBytes, PropertiesBytes);
    const QByteArrayView data = packed.sliced(PackedLengthBytes + PropertiesBytes);

    lzma_filter filters[] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    if (lzma_properties_decode(&filters[0], nullptr, reinterpret_cast<const std::uint8_t *>(properties.data()),
                               std::size_t(properties.size())) != LZMA_OK)
        refuse("the file is damaged (its compressed data is not a valid LZMA stream)");
    const std::unique_ptr<void, void (*)(void *)> options(filters[0].options, std::free);
    auto *lzmaOptions = static_cast<lzma_options_lzma *>(filters[0].options);
    // The dictionary never needs to be larger than the movie: a smaller one
    // reads the same stream, and a hostile header allocates nothing more.
    lzmaOptions->dict_size = static_cast<std::uint32_t>(
        std::clamp<qsizetype>(limit, LZMA_DICT_SIZE_MIN, std::max<qsizetype>(LZMA_DICT_SIZE_MIN, lzmaOptions->dict_size)));

    lzma_stream lzma = LZMA_STREAM_INIT;
    if (lzma_raw_decoder(&lzma, filters) != LZMA_OK)
        refuse(NoMemory);
    const std::unique_ptr<lzma_stream, void (*)(lzma_stream *)> end(&lzma, lzma_end);
    lzma.next_in = reinterpret_cast<const std::uint8_t *>(data.data());
    lzma.avail_in = static_cast<std::size_t>(data.size());
    QByteArray out(std::clamp<qsizetype>(limit, 0, 1024 * 1024), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < limit) {
        if (done == out.size())
            out.resize(std::min<qsizetype>(limit, out.size() * 2));
        lzma.next_out = reinterpret_cast<std::uint8_t *>(out.data() + done);
        lzma.avail_out = static_cast<std::size_t>(out.size() - done);
        const lzma_ret result = lzma_code(&lzma, LZMA_FINISH);
        done = out.size() - static_cast<qsizetype>(lzma.avail_out);
        if (result == LZMA_STREAM_END || result == LZMA_BUF_ERROR)
            break; // the stream ended, or the file did
        if (result == LZMA_MEM_ERROR || result == LZMA_MEMLIMIT_ERROR)
            refuse(NoMemory);
        if (result != LZMA_OK)
            refuse("the file is damaged (its compressed data is not a valid LZMA stream)");
    }
    if (bounded && done > wanted)
        refuse(beyondMaxMovie("the movie unpacks to more than"));
    out.truncate(done);
    return out;
}

QString conditionName(std::uint16_t bits)
{
    using C = EActionCondition;
    struct Event {
        std::uint16_t bits;
        const char *name;
    };
    // The menu forms of dragging over and out (a button tracked as a menu)
    // share the names of the plain ones.
    const Event events[] = {
        {conditionBits(C::CondOverUpToOverDown), "press"},
        {conditionBits(C::CondOverDownToOverUp), "release"},
        {conditionBits(C::CondOutDownToIdle), "releaseOutside"},
        {conditionBits(C::CondIdleToOverUp), "rollOver"},
        {conditionBits(C::CondOverUpToIdle), "rollOut"},
        {static_cast<std::uint16_t>(conditionBits(C::CondOutDownToOverDown) | conditionBits(C::CondIdleToOverDown)),
         "dragOver"},
        {static_cast<std::uint16_t>(conditionBits(C::CondOverDownToOutDown) | conditionBits(C::CondOverDownToIdle)),
         "dragOut"},
    };
    QStringList names;
    for (const Event &event : events) {
        if (bits & event.bits)
            names.append(QLatin1String(event.name));
    }
    if (const int key = bits >> KeyCodeShift)
        names.append(QStringLiteral("keyPress:%1").arg(key));
    return names.join(QLatin1Char('+'));
}

// DefineButton: the button records, then one action list run on release.
void readDefineButton(ByteCursor body, ActionReader &reading, std::vector<ButtonLink> &links)
{
    body.skip(2); // character id
    while (body.u8() != 0) { // the state flags; a zero byte ends the records
        body.skip(4); // character id, depth
        skipMatrix(body);
    }
    reading.run(body.rest(ListOverrun), QStringLiteral("release"), links);
}

// DefineButton2: the records are passed over by the offset to the first
// BUTTONCONDACTION; each of those gives its own size, zero for the last.
void readDefineButton2(ByteCursor body, ActionReader &reading, std::vector<ButtonLink> &links)
{
    body.skip(3); // character id, flags
    const qsizetype offsetField = body.position();
    const std::uint16_t actionOffset = body.u16();
    if (actionOffset == 0)
        return; // no actions
    body.seek(offsetField + actionOffset);
    while (!body.atEnd()) {
        const std::uint16_t size = body.u16();
        const std::uint16_t conditions = body.u16();
        if (size != 0 && size < 4)
            refuse(TagOverrun);
        const ByteCursor actions = size == 0 ? body.rest(ListOverrun) : body.take(size - 4, ListOverrun);
        reading.run(actions, conditionName(conditions), links);
        if (size == 0)
            break;
    }
}

// The tags of the main timeline or of one sprite: buttons and
// FileAttributes in the first, frame actions in both.
class TagWalk {
public:
    explicit TagWalk(MovieInfo &movie) : movie_(movie), reading_(movie.version) {}

    static constexpr int MainTimeline = -1;

    // Reads tags until End or the end of `tags`; sprite: its id, or MainTimeline.
    void walk(ByteCursor tags, int sprite)
    {
        int frame = 1;
        bool first = true;
        while (!tags.atEnd()) { // a missing End tag ends the timeline as well
            const std::uint16_t codeAndLength = tags.u16();
            const auto code = static_cast<TagCode>(codeAndLength >> TagCodeShift);
            qsizetype length = codeAndLength & LongTagLength;
            if (length == LongTagLength)
                length = tags.u32();
            ByteCursor tag = tags.take(length, TagOverrun);
            const bool wasFirst = std::exchange(first, false);
            if (code == TagCode::End)
                return;
            if (code == TagCode::ShowFrame) {
                ++frame;
            } else if (code == TagCode::DoAction) {
                const QString where = sprite != MainTimeline ? QStringLiteral("sprite:%1/frame:%2").arg(sprite).arg(frame)
                                             : QStringLiteral("frame:%1").arg(frame);
                reading_.run(tag.rest(ListOverrun), where, movie_.frameLinks);
            } else if (sprite == MainTimeline) {
                readTimelineTag(code, tag, wasFirst);
            }
            // In a sprite, all else (a sprite in it included) is passed over,
            // as players do.
        }
    }

private:
    void readTimelineTag(TagCode code, ByteCursor tag, bool first)
    {
        // The tags read here; all others are passed over by their length.
        switch (code) {
        case TagCode::FileAttributes:
            // Players take it as the first tag only.
            if (first && (tag.u8() & ActionScript3Flag))
                movie_.avm = 2;
            break;
        case TagCode::SetBackgroundColor:
            if (!movie_.background)
                movie_.background = Rgb{tag.u8(), tag.u8(), tag.u8()};
            break;
        case TagCode::DefineButton:
            readDefineButton(tag, reading_, movie_.buttons);
            break;
        case TagCode::DefineButton2:
            readDefineButton2(tag, reading_, movie_.buttons);
            break;
        case TagCode::DefineSprite: {
            const std::uint16_t id = tag.u16();
            tag.skip(2); // frame count
            walk(tag, id);
            break;
        }
        case TagCode::DoInitAction: {
            const std::uint16_t id = tag.u16();
            reading_.run(tag.rest(ListOverrun), QStringLiteral("initAction:%1").arg(id), movie_.frameLinks);
            break;
        }
        default:
            break;
        }
    }

    static constexpr std::uint8_t ActionScript3Flag = 0x08;

    MovieInfo &movie_;
    ActionReader reading_;
};

MovieInfo readMovieBytes(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        refuse("the file is empty");
    const QByteArrayView signature = QByteArrayView(bytes).first(std::min<qsizetype>(3, bytes.size()));
    const bool zlib = QByteArrayView("CWS").startsWith(signature);
    const bool lzma = QByteArrayView("ZWS").startsWith(signature);
    if (!zlib && !lzma && !QByteArrayView("FWS").startsWith(signature))
        refuse("it is not a SWF file");
    if (bytes.size() < 8)
        refuse(CutShort);
    if (bytes.size() > MaxMovieBytes)
        refuse(beyondMaxMovie("the file is larger than"));

    MovieInfo movie;
    movie.compressed = zlib || lzma;
    movie.version = static_cast<std::uint8_t>(bytes[3]);
    ByteCursor header(QByteArrayView(bytes).sliced(4, 4), CutShort);
    const std::uint32_t declared = header.u32();

    // Players allocate the length the header gives and never read past it:
    // bytes after it are not the movie's, and a file that holds less is read
    // as far as it goes (a tag cut by its end is cut short).
    const qsizetype wanted = qsizetype(std::max<std::uint32_t>(declared, 8)) - 8;
    const qsizetype mostRead = MaxMovieBytes - 8;
    const QByteArrayView packed = QByteArrayView(bytes).sliced(8);
    QByteArray unpacked;
    if (zlib)
        unpacked = inflateMovie(packed, std::min(wanted, mostRead), wanted > mostRead);
    else if (lzma)
        unpacked = unpackLzmaMovie(packed, std::min(wanted, mostRead), wanted > mostRead);
    const QByteArrayView body = movie.compressed ? QByteArrayView(unpacked) : packed.first(std::min(wanted, packed.size()));

    ByteCursor tags(body, CutShort);
    movie.stage = readRect(tags);
    tags.skip(4); // frame rate, frame count
    TagWalk(movie).walk(tags, TagWalk::MainTimeline);
    return movie;
}

} // namespace

MovieInfo readMovie(const QByteArray &bytes, const QString &shownName)
{
    try {
        return readMovieBytes(bytes);
    } catch (const Refusal &refusal) {
        throw Error::naming(Error::Doing::Read, shownName, refusal.reason);
    }
}

MovieInfo readMovieFile(const QString &path, const QString &shownName)
{
    const QByteArray bytes = tollendar::readWholeFile(
        path, shownName,
        {Error::Doing::Read, MaxMovieBytes, QStringLiteral("it is a folder, not a SWF file"),
         beyondMaxMovie("the file is larger than")});
    return readMovie(bytes, shownName);
}

} // namespace swf
