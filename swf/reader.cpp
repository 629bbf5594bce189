#include "swf/reader.h"

#include "io/readfile.h"
#include "swf/error.h"
#include "swf/producer.h"

#include <QStringDecoder>
#include <QStringList>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace swf {
namespace {

// Why a reading stops; readMovie names the file.
struct Refusal {
    QString reason;
};

[[noreturn]] void refuse(const char *reason)
{
    throw Refusal{QString::fromLatin1(reason)};
}

constexpr char CutShort[] = "the file is cut short";
constexpr char TagOverrun[] = "the file is damaged (a tag's contents run past the tag's end)";
constexpr char ListOverrun[] = "the file is damaged (an action runs past the end of its action list)";
constexpr char ActionOverrun[] = "the file is damaged (an action's contents run past the action's end)";
constexpr char TooMuchText[] = "its buttons hold more than 16 MiB of text, more than is read here";

// Bytes from begin to end, read front to back; running past the end is a
// Refusal with the reason given for this range.
class Cursor {
public:
    Cursor(const char *data, qsizetype size, const char *overrun) : data_(data), size_(size), overrun_(overrun) {}

    [[nodiscard]] bool atEnd() const { return at_ == size_; }
    [[nodiscard]] qsizetype position() const { return at_; }

    std::uint8_t u8()
    {
        need(1);
        return static_cast<std::uint8_t>(data_[at_++]);
    }
    std::uint16_t u16()
    {
        const std::uint8_t low = u8();
        return static_cast<std::uint16_t>(low | (u8() << 8));
    }
    std::uint32_t u32()
    {
        const std::uint32_t low = u16();
        return low | (std::uint32_t(u16()) << 16);
    }
    void skip(qsizetype count)
    {
        need(count);
        at_ += count;
    }
    void seek(qsizetype position)
    {
        if (position < 0 || position > size_)
            refuse(overrun_);
        at_ = position;
    }
    // The next count bytes as a range of their own, with its own reason.
    Cursor take(qsizetype count, const char *overrun)
    {
        need(count);
        const Cursor part(data_ + at_, count, overrun);
        at_ += count;
        return part;
    }
    Cursor rest(const char *overrun) { return take(size_ - at_, overrun); }
    // A NUL-terminated string, without its NUL.
    QByteArrayView string()
    {
        if (at_ == size_)
            refuse(overrun_);
        const void *nul = std::memchr(data_ + at_, 0, static_cast<std::size_t>(size_ - at_));
        if (!nul)
            refuse(overrun_);
        const QByteArrayView text(data_ + at_, static_cast<const char *>(nul) - (data_ + at_));
        at_ += text.size() + 1;
        return text;
    }

private:
    void need(qsizetype count) const
    {
        if (count < 0 || count > size_ - at_)
            refuse(overrun_);
    }

    const char *data_;
    qsizetype size_;
    qsizetype at_ = 0;
    const char *overrun_;
};

// Bit fields, most significant bit first, from whole bytes of a Cursor; the
// record after them starts at the next byte.
class BitCursor {
public:
    explicit BitCursor(Cursor &bytes) : bytes_(bytes) {}

    std::uint32_t bits(int count) // count <= 32
    {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
            if (left_ == 0) {
                byte_ = bytes_.u8();
                left_ = 8;
            }
            --left_;
            value = (value << 1) | ((byte_ >> left_) & 1u);
        }
        return value;
    }
    std::int32_t signedBits(int count) // count <= 31
    {
        if (count == 0)
            return 0;
        const std::uint32_t raw = bits(count);
        const std::uint32_t sign = 1u << (count - 1);
        return static_cast<std::int32_t>(static_cast<std::int64_t>(raw ^ sign) - sign);
    }

private:
    Cursor &bytes_;
    std::uint8_t byte_ = 0;
    int left_ = 0;
};

Rect readRect(Cursor &bytes)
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

void skipMatrix(Cursor &bytes)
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
        refuse("there is not enough memory to inflate it");
    const std::unique_ptr<z_stream, int (*)(z_stream *)> end(&stream, inflateEnd);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    QByteArray out(std::clamp<qsizetype>(sizeHint, 1, std::min<qsizetype>(limit, 1024 * 1024)), Qt::Uninitialized);
    qsizetype done = 0;
    for (;;) {
        if (done == out.size()) {
            if (out.size() >= limit)
                refuse("the movie inflates to more than 256 MiB, more than is read here");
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
            refuse("there is not enough memory to inflate it");
        if (result != Z_OK && result != Z_BUF_ERROR)
            refuse("the file is damaged (its compressed data is not a valid zlib stream)");
    }
    out.truncate(done);
    return out;
}

// ---- strings ---------------------------------------------------------------

// From version 6 on, players read strings as UTF-8 (a bad sequence becomes
// U+FFFD). Older files hold the author's code page, which the file does not
// name: UTF-8 when the bytes are valid UTF-8 (ASCII is), Latin-1 otherwise.
QString decodeText(QByteArrayView bytes, int version)
{
    // Stateless: a sequence cut at the end is an error, not kept for more.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8(bytes);
    if (version < 6 && utf8.hasError())
        return QString::fromLatin1(bytes);
    return text;
}

// ---- actions ---------------------------------------------------------------

// What the abstract machine knows of an action it does not follow: how many
// values it takes and leaves.
struct StackEffect {
    int pops = 0;
    int pushes = 0;
    bool unknown = false; // a count read at run time: the stack is unknown after it
};

StackEffect stackEffect(std::uint8_t code)
{
    switch (code) {
    case 0x34: // GetTime
        return {0, 1};
    case 0x17: case 0x20: case 0x25: case 0x26: case 0x2A: // Pop, SetTarget2, RemoveSprite, Trace, Throw
    case 0x3E: case 0x41: case 0x8D: case 0x94: case 0x9D: // Return, DefineLocal2, WaitForFrame2, With, If
    case 0x9E: case 0x9F: // Call, GotoFrame2
        return {1, 0};
    case 0x12: case 0x14: case 0x18: case 0x1C: case 0x30: // Not, StringLength, ToInteger, GetVariable, RandomNumber
    case 0x31: case 0x32: case 0x33: case 0x36: case 0x37: // multibyte and character conversions
    case 0x3B: case 0x44: case 0x45: case 0x4A: case 0x4B: // Delete2, TypeOf, TargetPath, ToNumber, ToString
    case 0x50: case 0x51: // Increment, Decrement
        return {1, 1};
    case 0x3C: case 0x69: // DefineLocal, Extends
        return {2, 0};
    case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x0E: case 0x0F: case 0x10: case 0x11: // arithmetic, logic
    case 0x13: case 0x21: case 0x22: case 0x29: case 0x2B: case 0x3A: case 0x3F: // string ops, GetProperty, Delete...
    case 0x47: case 0x48: case 0x49: case 0x4E: case 0x54: // Add2, Less2, Equals2, GetMember, InstanceOf
    case 0x60: case 0x61: case 0x62: case 0x63: case 0x64: case 0x65: // bit operations
    case 0x66: case 0x67: case 0x68: // StrictEquals, Greater, StringGreater
        return {2, 1};
    case 0x23: case 0x24: case 0x4F: // SetProperty, CloneSprite, SetMember
        return {3, 0};
    case 0x15: case 0x35: // StringExtract, MBStringExtract
        return {3, 1};
    case 0x27: case 0x2C: case 0x2D: case 0x3D: case 0x40: // StartDrag, ImplementsOp, FSCommand2, CallFunction, NewObject
    case 0x42: case 0x43: case 0x46: case 0x52: case 0x53: // InitArray, InitObject, Enumerate, CallMethod, NewMethod
    case 0x55: case 0x8E: case 0x8F: case 0x9B: // Enumerate2, DefineFunction2, Try, DefineFunction
        return {0, 0, true};
    default:
        // Frame and sound control, jumps, SetTarget, StoreRegister (which
        // only reads the top) and codes no player knows, which players skip.
        return {};
    }
}

GetUrl2::Method methodOf(std::uint8_t flags)
{
    // Method 3 is undefined; players send nothing for it.
    const GetUrl2::Method method = GetUrl2::fromFlags(flags).method;
    return method == GetUrl2::Method::Get || method == GetUrl2::Method::Post ? method : GetUrl2::Method::None;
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
    if (const int key = bits >> 9) // the high seven bits: a key code
        names.append(QStringLiteral("keyPress:%1").arg(key));
    return names.join(QLatin1Char('+'));
}

qint64 textSize(const ActionText &text)
{
    return text ? text->size() : 0;
}

// What a field costs against MaxInspectedText beyond its text: about its
// JSON, so that a million one-byte assignments cannot fill the memory either.
constexpr qint64 FieldCost = 16;
constexpr qint64 LinkCost = 32;

// Deeper than twice this, the bottom of the abstract stack is let go (and
// reads as unknown): action lists that players run stay far below it, and a
// hostile one cannot grow a stack many times the size of the file.
constexpr std::size_t MaxStackDepth = 4096;

class AbstractStack {
public:
    void push(ActionText value)
    {
        if (values_.size() >= 2 * MaxStackDepth)
            values_.erase(values_.begin(), values_.begin() + MaxStackDepth);
        values_.push_back(std::move(value));
    }
    // Below the bottom, players pop undefined.
    ActionText pop()
    {
        if (values_.empty())
            return std::nullopt;
        ActionText top = std::move(values_.back());
        values_.pop_back();
        return top;
    }
    void forget() { values_.clear(); }

private:
    std::vector<ActionText> values_;
};

class Reading {
public:
    explicit Reading(int version) : version_(version) {}

    [[nodiscard]] std::vector<ButtonLink> takeLinks() { return std::move(links_); }

    // Runs one button event's action list through a small abstract stack of
    // constant strings. Jumps, branches and calls are not followed: the
    // records are read in order, so the body of a function defined here is
    // read where it stands.
    void runActions(Cursor list, const QString &condition)
    {
        AbstractStack stack;
        std::vector<QString> pool;
        std::vector<std::pair<ActionText, ActionText>> fields;
        qint64 fieldsText = 0;
        while (!list.atEnd()) {
            const std::uint8_t code = list.u8();
            if (code == 0x00)
                break; // ActionEndFlag
            // From 0x80 on, a record carries a 16-bit length and a body.
            Cursor body = code >= 0x80 ? list.take(list.u16(), ActionOverrun) : Cursor(nullptr, 0, ActionOverrun);
            switch (code) {
            case 0x96: // Push
                while (!body.atEnd())
                    stack.push(pushedValue(body, pool));
                break;
            case 0x88: { // ConstantPool: replaces the one before
                pool.clear();
                const int count = body.u16();
                for (int i = 0; i < count; ++i)
                    pool.push_back(decodeText(body.string(), version_));
                break;
            }
            case 0x1D: { // SetVariable: value on top, name below
                ActionText value = stack.pop();
                ActionText name = stack.pop();
                fieldsText += textSize(name) + textSize(value) + FieldCost;
                if (text_ + fieldsText > MaxInspectedText)
                    refuse(TooMuchText);
                fields.emplace_back(std::move(name), std::move(value));
                break;
            }
            case 0x9A: { // GetURL2: target on top, URL below
                const std::uint8_t flags = body.u8();
                ActionText window = stack.pop();
                ActionText url = stack.pop();
                addLink(condition, std::move(url), std::move(window), methodOf(flags), fields, fieldsText);
                break;
            }
            case 0x83: { // GetURL: both strings in the record
                const QString url = decodeText(body.string(), version_);
                const QString window = decodeText(body.string(), version_);
                addLink(condition, url, window, GetUrl2::Method::None, fields, fieldsText);
                break;
            }
            case 0x4C: { // PushDuplicate
                ActionText top = stack.pop();
                stack.push(top);
                stack.push(std::move(top));
                break;
            }
            case 0x4D: { // StackSwap
                ActionText top = stack.pop();
                ActionText below = stack.pop();
                stack.push(std::move(top));
                stack.push(std::move(below));
                break;
            }
            default: {
                const StackEffect effect = stackEffect(code);
                if (effect.unknown)
                    stack.forget();
                for (int i = 0; i < effect.pops; ++i)
                    stack.pop();
                for (int i = 0; i < effect.pushes; ++i)
                    stack.push(std::nullopt);
            }
            }
        }
    }

private:
    ActionText pushedValue(Cursor &body, const std::vector<QString> &pool) const
    {
        const std::uint8_t type = body.u8();
        // The sizes of the value types after the type byte; only strings
        // and the constant pool's entries are known text.
        switch (type) {
        case 0: // string
            return decodeText(body.string(), version_);
        case 8: // constant, 8-bit index
        case 9: { // constant, 16-bit index
            const std::size_t index = type == 8 ? body.u8() : body.u16();
            if (index < pool.size())
                return pool[index];
            return std::nullopt; // players push undefined
        }
        case 2: case 3: // null, undefined
            return std::nullopt;
        case 4: case 5: // register, boolean
            body.skip(1);
            return std::nullopt;
        case 1: case 7: // float, integer
            body.skip(4);
            return std::nullopt;
        case 6: // double
            body.skip(8);
            return std::nullopt;
        default:
            refuse("the file is damaged (an ActionPush holds a value of an unknown type)");
        }
    }

    void addLink(const QString &condition, ActionText url, ActionText window, GetUrl2::Method method,
                 const std::vector<std::pair<ActionText, ActionText>> &fields, qint64 fieldsText)
    {
        text_ += LinkCost + condition.size() + textSize(url) + textSize(window) + fieldsText;
        if (text_ > MaxInspectedText)
            refuse(TooMuchText);
        links_.push_back(ButtonLink{condition, std::move(url), std::move(window), method, fields});
    }

    int version_;
    std::vector<ButtonLink> links_;
    qint64 text_ = 0;
};

// DefineButton: the button records, then one action list run on release.
void readDefineButton(Cursor body, Reading &reading)
{
    body.skip(2); // character id
    while (body.u8() != 0) { // the state flags; a zero byte ends the records
        body.skip(4); // character id, depth
        skipMatrix(body);
    }
    reading.runActions(body.rest(ListOverrun), QStringLiteral("release"));
}

// DefineButton2: the records are passed over by the offset to the first
// BUTTONCONDACTION; each of those gives its own size, zero for the last.
void readDefineButton2(Cursor body, Reading &reading)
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
        Cursor actions = size == 0 ? body.rest(ListOverrun) : body.take(size - 4, ListOverrun);
        reading.runActions(actions, conditionName(conditions));
        if (size == 0)
            break;
    }
}

// The tags read here; all others are passed over by their length.
enum ReadTag : int { EndTag = 0, DefineButtonTag = 7, SetBackgroundColorTag = 9, DefineButton2Tag = 34 };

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
        refuse("the file is larger than 256 MiB, more than is read here");

    MovieInfo movie;
    movie.compressed = compressed;
    movie.version = static_cast<std::uint8_t>(bytes[3]);
    Cursor header(bytes.constData() + 4, 4, CutShort);
    const std::uint32_t declared = header.u32();
    if (declared > MaxMovieBytes)
        refuse("the movie is larger than 256 MiB, more than is read here");

    // All that the file holds is read, as players do when the length in the
    // header is too small; less than it announces is a file cut short.
    const QByteArray inflated =
        compressed ? inflateMovie(QByteArrayView(bytes).sliced(8), qsizetype(declared) - 8, MaxMovieBytes - 8)
                   : QByteArray();
    const QByteArrayView body = compressed ? QByteArrayView(inflated) : QByteArrayView(bytes).sliced(8);
    if (qsizetype(declared) > 8 + body.size())
        refuse(CutShort);

    Cursor tags(body.constData(), body.size(), CutShort);
    movie.stage = readRect(tags);
    tags.skip(4); // frame rate, frame count
    Reading reading(movie.version);
    while (!tags.atEnd()) { // a missing End tag ends the movie as well
        const std::uint16_t codeAndLength = tags.u16();
        const int code = codeAndLength >> 6;
        qsizetype length = codeAndLength & 0x3F;
        if (length == 0x3F)
            length = tags.u32(); // the long form
        Cursor tag = tags.take(length, TagOverrun);
        switch (code) {
        case EndTag:
            movie.buttons = reading.takeLinks();
            return movie;
        case SetBackgroundColorTag:
            if (!movie.background)
                movie.background = Rgb{tag.u8(), tag.u8(), tag.u8()};
            break;
        case DefineButtonTag:
            readDefineButton(tag, reading);
            break;
        case DefineButton2Tag:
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

// ---- JSON ------------------------------------------------------------------

void appendUtf8(QByteArray &out, char32_t c)
{
    if (c < 0x80) {
        out.append(static_cast<char>(c));
    } else if (c < 0x800) {
        out.append(static_cast<char>(0xC0 | (c >> 6)));
        out.append(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.append(static_cast<char>(0xE0 | (c >> 12)));
        out.append(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.append(static_cast<char>(0xF0 | (c >> 18)));
        out.append(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.append(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// A JSON string in UTF-8. Every control character (C0, DEL, C1) and the
// line and paragraph separators are escaped, so the text stays one line in
// any reader; so is U+FEFF, which some parsers drop when it stands as it is.
// A lone surrogate becomes U+FFFD.
void appendJsonString(QByteArray &out, QStringView text)
{
    static constexpr char hex[] = "0123456789abcdef";
    out.append('"');
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        } else if (QChar::isSurrogate(c))
            c = 0xFFFD;
        switch (c) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '\b': out.append("\\b"); break;
        case '\f': out.append("\\f"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\t': out.append("\\t"); break;
        default:
            if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0xFEFF) {
                const char escape[] = {'\\', 'u', hex[(c >> 12) & 0xF], hex[(c >> 8) & 0xF], hex[(c >> 4) & 0xF],
                                       hex[c & 0xF]};
                out.append(escape, sizeof escape);
            } else {
                appendUtf8(out, c);
            }
        }
    }
    out.append('"');
}

void appendJsonText(QByteArray &out, const ActionText &text)
{
    if (text)
        appendJsonString(out, *text);
    else
        out.append("null");
}

// Twips as pixels: exact, since a twip is 0.05 pixel.
QByteArray pixels(std::int64_t twips)
{
    QByteArray out = twips < 0 ? "-" : "";
    const std::uint64_t magnitude = static_cast<std::uint64_t>(twips < 0 ? -twips : twips);
    out += QByteArray::number(magnitude / Twips::PerPixel);
    if (const int hundredths = static_cast<int>(magnitude % Twips::PerPixel) * 5) {
        out += '.';
        out += static_cast<char>('0' + hundredths / 10);
        if (hundredths % 10)
            out += static_cast<char>('0' + hundredths % 10);
    }
    return out;
}

const char *methodName(GetUrl2::Method method)
{
    switch (method) {
    case GetUrl2::Method::Get: return "GET";
    case GetUrl2::Method::Post: return "POST";
    case GetUrl2::Method::None: break;
    }
    return "NONE";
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

QByteArray inspectionJson(const MovieInfo &movie, const QString &shownName)
{
    QByteArray out;
    out += "{\"file\": ";
    appendJsonString(out, shownName);
    out += ", \"version\": " + QByteArray::number(movie.version);
    out += ", \"compressed\": ";
    out += movie.compressed ? "true" : "false";
    out += ", \"width\": " + pixels(std::int64_t(movie.stage.xMax.value) - movie.stage.xMin.value);
    out += ", \"height\": " + pixels(std::int64_t(movie.stage.yMax.value) - movie.stage.yMin.value);
    const Rgb background = movie.background.value_or(Rgb{255, 255, 255});
    out += ", \"background\": \"#";
    for (const std::uint8_t channel : {background.r, background.g, background.b})
        out += QByteArray::number(channel, 16).rightJustified(2, '0').toUpper();
    out += '"';
    out += ", \"buttons\": [";
    for (std::size_t i = 0; i < movie.buttons.size(); ++i) {
        const ButtonLink &link = movie.buttons[i];
        out += i ? ", {\"condition\": " : "{\"condition\": ";
        appendJsonString(out, link.condition);
        out += ", \"url\": ";
        appendJsonText(out, link.url);
        out += ", \"window\": ";
        appendJsonText(out, link.window);
        out += ", \"method\": \"";
        out += methodName(link.method);
        out += "\", \"fields\": [";
        for (std::size_t f = 0; f < link.fields.size(); ++f) {
            out += f ? ", [" : "[";
            appendJsonText(out, link.fields[f].first);
            out += ", ";
            appendJsonText(out, link.fields[f].second);
            out += ']';
        }
        out += "]}";
    }
    out += "]}\n";
    return out;
}

QByteArray inspectFile(const QString &path)
{
    const QString name = tollendar::shownPath(path);
    const QByteArray bytes = tollendar::readWholeFile(
        path, name,
        {Error::Doing::Read, MaxMovieBytes, QStringLiteral("it is a folder, not a SWF file"),
         QStringLiteral("the file is larger than 256 MiB, more than is read here")});
    return inspectionJson(readMovie(bytes, name), name);
}

} // namespace swf
