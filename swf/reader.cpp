#include "swf/reader.h"

#include "io/readfile.h"
#include "swf/actionreader.h"
#include "swf/bytecursor.h"
#include "swf/codes.h"
#include "swf/conditions.h"
#include "swf/error.h"

#include <QStringList>

#include <zlib.h>

#include <algorithm>
#include <memory>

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

// The zlib stream after a CWS header, inflated to at most limit bytes.
// The declared length only sizes the first buffer: the output grows as it
// comes, so a header's claim allocates nothing the stream does not fill.
QByteArray inflateMovie(QByteArrayView packed, qsizetype sizeHint, qsizetype limit)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        refuse(NoMemory);
    const std::unique_ptr<z_stream, int (*)(z_stream *)> end(&stream, inflateEnd);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    QByteArray out(std::clamp<qsizetype>(sizeHint, 1, std::min<qsizetype>(limit, 1024 * 1024)), Qt::Uninitialized);
    qsizetype done = 0;
    for (;;) {
        if (done == out.size()) {
            if (out.size() >= limit)
                refuse(beyondMaxMovie("the movie inflates to more than"));
            out.resize(std::min<qsizetype>(limit, out.size() * 2));
        }
        stream.next_out = reinterpret_cast<Bytef *>(out.data() + done);
        stream.avail_out = static_cast<uInt>(out.size() - done);
        const int result = inflate(&stream, Z_NO_FLUSH);
        done = out.size() - stream.avail_out;
        if (result == Z_STREAM_END)
            break;
        if (result == Z_BUF_ERROR && stream.avail_out > 0)
            refuse(CutShort); // the input ended inside the stream
        if (result == Z_MEM_ERROR)
            refuse(NoMemory);
        if (result != Z_OK && result != Z_BUF_ERROR)
            refuse("the file is damaged (its compressed data is not a valid zlib stream)");
    }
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
void readDefineButton(ByteCursor body, ActionReader &reading)
{
    body.skip(2); // character id
    while (body.u8() != 0) { // the state flags; a zero byte ends the records
        body.skip(4); // character id, depth
        skipMatrix(body);
    }
    reading.run(body.rest(ListOverrun), QStringLiteral("release"));
}

// DefineButton2: the records are passed over by the offset to the first
// BUTTONCONDACTION; each of those gives its own size, zero for the last.
void readDefineButton2(ByteCursor body, ActionReader &reading)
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
        reading.run(actions, conditionName(conditions));
        if (size == 0)
            break;
    }
}

MovieInfo readMovieBytes(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        refuse("the file is empty");
    const QByteArrayView signature = QByteArrayView(bytes).first(std::min<qsizetype>(3, bytes.size()));
    const bool compressed = QByteArrayView("CWS").startsWith(signature);
    if (!compressed && !QByteArrayView("FWS").startsWith(signature)) {
        if (QByteArrayView("ZWS").startsWith(signature) && signature.size() == 3)
            refuse("it is a SWF file compressed with LZMA, which is not read here");
        refuse("it is not a SWF file");
    }
    if (bytes.size() < 8)
        refuse(CutShort);
    if (bytes.size() > MaxMovieBytes)
        refuse(beyondMaxMovie("the file is larger than"));

    MovieInfo movie;
    movie.compressed = compressed;
    movie.version = static_cast<std::uint8_t>(bytes[3]);
    ByteCursor header(QByteArrayView(bytes).sliced(4, 4), CutShort);
    const std::uint32_t declared = header.u32();
    if (declared > MaxMovieBytes)
        refuse(beyondMaxMovie("the movie is larger than"));

    // All that the file holds is read, as players do when the length in the
    // header is too small; less than it announces is a file cut short.
    const QByteArray inflated =
        compressed ? inflateMovie(QByteArrayView(bytes).sliced(8), qsizetype(declared) - 8, MaxMovieBytes - 8)
                   : QByteArray();
    const QByteArrayView body = compressed ? QByteArrayView(inflated) : QByteArrayView(bytes).sliced(8);
    if (qsizetype(declared) > 8 + body.size())
        refuse(CutShort);

    ByteCursor tags(body, CutShort);
    movie.stage = readRect(tags);
    tags.skip(4); // frame rate, frame count
    ActionReader reading(movie.version);
    while (!tags.atEnd()) { // a missing End tag ends the movie as well
        const std::uint16_t codeAndLength = tags.u16();
        const auto code = static_cast<TagCode>(codeAndLength >> TagCodeShift);
        qsizetype length = codeAndLength & LongTagLength;
        if (length == LongTagLength)
            length = tags.u32();
        ByteCursor tag = tags.take(length, TagOverrun);
        // The tags read here; all others are passed over by their length.
        switch (code) {
        case TagCode::End:
            movie.buttons = reading.takeLinks();
            return movie;
        case TagCode::SetBackgroundColor:
            if (!movie.background)
                movie.background = Rgb{tag.u8(), tag.u8(), tag.u8()};
            break;
        case TagCode::DefineButton:
            readDefineButton(tag, reading);
            break;
        case TagCode::DefineButton2:
            readDefineButton2(tag, reading);
            break;
        default:
            // Shapes, bitmaps, placements, sprites and the rest: a sprite's
            // tags hold no button definitions, so none is looked into.
            break;
        }
    }
    movie.buttons = reading.takeLinks();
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
