// The reader behind tollendar-make --inspect: SWF files assembled here byte
// by byte from the file format (not by this project's writer), broken ones,
// and the payment button this project writes, read back.

#include "io/error.h"
#include "output/buttonwriter.h"
#include "output/inspection.h"
#include "settings/addresses.h"
#include "swf/bytecursor.h"
#include "swf/error.h"
#include "swf/reader.h"

#include "tests/swfreader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <lzma.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>

#include "tests/testfiles.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using testfiles::writeFile;

namespace {

// ---- a small assembler ------------------------------------------------------

// Byte-aligned fields, little-endian.
struct Bytes {
    // Each setter appends here and returns the object itself, so a record is written as one chain
    // in file order and its bytes are taken from .data at the end of the chain.
    QByteArray data;
    // Keeps the low eight bits, whatever the value is, and that is what lets u16 hand over value
    // and then value >> 8 unmasked: 0x1234 becomes the bytes 34 12.
    Bytes &u8(int value)
    {
        data.append(static_cast<char>(value & 0xFF));
        return *this;
    }
    Bytes &u16(int value) { return u8(value).u8(value >> 8); }
    // The value is split into two 16-bit halves, the low one first, so 0x00010002 comes out as 02
    // 00 01 00. The parameter is unsigned so that lengths up to 0xFFFFFFFF, which several rows put
    // in a header on purpose, keep their top bit.
    Bytes &u32(quint32 value) { return u16(int(value & 0xFFFF)).u16(int(value >> 16)); }
    Bytes &text(const QByteArray &string) // NUL-terminated
    {
        data += string;
        data += '\0';
        return *this;
    }
    Bytes &raw(const QByteArray &bytes)
    {
        // No length and no terminator are added, so the caller must already have written whatever
        // tells a reader where these bytes end.
        data += bytes;
        return *this;
    }
};

// Bit fields, most significant bit first; the last byte is padded with zeros.
struct Bits {
    // Holds whole bytes at all times. The last one may be partly filled, and its unfilled low bits
    // are already zero, so the data can be taken after any put without a closing step.
    QByteArray data;
    int used = 0; // bits taken in the last byte
    // Writes the low count bits of value, the highest of them first. A negative value keeps its
    // two's complement pattern, as the signed fields need: -100 in 12 bits is 0xF9C. Nothing
    // checks that the value fits, so a count that is too small drops the sign or the top bits. A
    // count of 0 writes nothing, which the empty stage relies on.
    Bits &put(qint64 value, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            // A byte is added when the next bit needs it, not when the last one fills up. Eight
            // bits therefore give one byte and not two, and bytes that follow the bit fields start
            // right after the last one used.
            if (used == 0)
                data.append('\0');
            // Just the one bits are stored, because the byte was appended as zero. Putting the
            // value 5 in 3 bits on an empty object sets 0x80 and 0x20, giving the byte 0xA0 with
            // used at 3.
            if ((value >> i) & 1)
                data[data.size() - 1] = static_cast<char>(data.back() | (0x80 >> used));
            used = (used + 1) % 8;
        }
        return *this;
    }
};

// A SWF RECT: five bits giving the width of each field, then the four signed fields, in twips of a
// twentieth of a pixel. The width must leave room for the sign, so 2000 needs 12 bits, as 11 bits
// end at 1023. Stage takes 5 + 4 * 12 = 53 bits and so fills 7 bytes. With a width of 0 the whole
// RECT is one zero byte.
QByteArray rect(int bits, qint64 xMin, qint64 xMax, qint64 yMin, qint64 yMax)
{
    return Bits().put(bits, 5).put(xMin, bits).put(xMax, bits).put(yMin, bits).put(yMax, bits).data;
}

// 100 x 50 pixels.
const QByteArray Stage = rect(12, 0, 2000, 0, 1000);

// A tag header is 16 bits, the code in the upper ten and the length in the lower six. Length 0x3F
// is the mark for a 32-bit length that follows, so a body of 63 bytes or more has to take the long
// form. Code 9 with three bytes gives 0x0243, written 43 02. Setting longForm forces the long
// header on a small body, which the format allows.
QByteArray tag(int code, const QByteArray &body, bool longForm = false)
{
    Bytes out;
    if (!longForm && body.size() < 0x3F)
        out.u16(code << 6 | int(body.size()));
    else
        out.u16(code << 6 | 0x3F).u32(quint32(body.size()));
    return out.raw(body).data;
}

// Both have empty bodies, so they are two bytes each: 40 00 for ShowFrame and 00 00 for the End
// tag.
const QByteArray ShowFrame = tag(1, {});
const QByteArray EndTag = tag(0, {});

// The header, the frame size, 12 frames a second, one frame, then the tags
// as given; the length field counts every byte after inflating.
QByteArray movie(int version, const QByteArray &tags, bool compressed = false, const QByteArray &frame = Stage)
{
    // The frame rate is an 8.8 number whose fraction byte comes first, so 12 << 8 is written as 00
    // 0C. With the default Stage of 7 bytes, the rate and the count bring the first tag to offset
    // 8 + 7 + 4 = 19, a sum that headerLength_data and cutAtEveryByte work out again for
    // themselves.
    const QByteArray rest = frame + Bytes().u16(12 << 8).u16(1).data + tags;
    Bytes header;
    // The eight bytes of signature, version and length are counted too, though they stay outside
    // the compressed part. The length is that of the uncompressed movie in both forms, so the same
    // tags give the same number for FWS and CWS.
    header.raw(compressed ? "CWS" : "FWS").u8(version).u32(quint32(8 + rest.size()));
    return header.data + (compressed ? qCompress(rest).sliced(4) : rest); // qCompress puts a length first
}

// The same movie as a ZWS file: liblzma's LZMA stream (with an end mark, or
// without one as Flash writes them), its properties moved after the packed
// length.
QByteArray lzmaMovie(int version, const QByteArray &tags, bool endMark = true, const QByteArray &frame = Stage)
{
    const QByteArray rest = frame + Bytes().u16(12 << 8).u16(1).data + tags;
    lzma_options_lzma options;
    // The preset has to come first, since it fills in lc, lp, pb and the dictionary size, and the
    // line after next replaces that dictionary size with 64 KiB. The size stored in the properties
    // is read back from the same struct, so what the file states and what the encoder used agree.
    lzma_lzma_preset(&options, 6);
    options.dict_size = 1 << 16;
    options.ext_flags = endMark ? LZMA_LZMA1EXT_ALLOW_EOPM : 0;
    options.ext_size_low = options.ext_size_high = 0; // the encoder takes no size
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    // Half as much again and 1024 bytes spare leave room for input that hardly shrinks. If the
    // encoder still fails, the result is an empty array, which lzma() catches by asking for the
    // ZWS signature before anything else.
    QByteArray packed(rest.size() + rest.size() / 2 + 1024, '\0');
    // The encoder takes this as the position in the output to start writing at and moves it on, so
    // it must start at 0. Afterwards it is the packed length that the buffer is cut to.
    std::size_t written = 0;
    if (lzma_raw_buffer_encode(filters, nullptr, reinterpret_cast<const std::uint8_t *>(rest.constData()),
                               std::size_t(rest.size()), reinterpret_cast<std::uint8_t *>(packed.data()), &written,
                               std::size_t(packed.size())) != LZMA_OK)
        return {};
    packed.truncate(qsizetype(written));
    // The properties byte (lc, lp, pb) and the dictionary size.
    const QByteArray properties = Bytes().u8((options.pb * 5 + options.lp) * 9 + options.lc).u32(options.dict_size).data;
    // The signature, version, length, packed length and five property bytes make 17 bytes before
    // the packed stream, with the properties byte at offset 12. The first length counts the
    // unpacked movie with its 8 header bytes, the second just the stream, without the properties.
    // With the preset's lc 3, lp 0 and pb 2 the properties byte is (2 * 5 + 0) * 9 + 3 = 0x5D.
    return Bytes().raw("ZWS").u8(version).u32(quint32(8 + rest.size())).u32(quint32(packed.size())).raw(properties).raw(packed).data;
}

// Actions: a code, and from 0x80 on a 16-bit length and a body.
QByteArray action(int code, const QByteArray &body = {})
{
    // Codes below 0x80 are a single byte and a body passed with one is dropped. Above that the
    // length is cut to 16 bits, so a body must stay under 65536 bytes; the largest here are just
    // over 60000.
    if (code < 0x80)
        return Bytes().u8(code).data;
    return Bytes().u8(code).u16(int(body.size())).raw(body).data;
}

// Type 0 marks a NUL-terminated string. The strings go on the stack in the order given, so the
// last one is on top: for a URL and a window, the window is popped first. Pushing "u" and "w"
// gives a body of 00 75 00 00 77 00, six bytes.
QByteArray push(std::initializer_list<QByteArray> strings)
{
    Bytes body;
    for (const QByteArray &string : strings)
        body.u8(0).text(string);
    return action(0x96, body.data);
}

// The pool starts with a 16-bit count, then the strings in order. An ActionPush refers to them by
// index from 0, as type 8 with an 8-bit index or type 9 with a 16-bit one.
QByteArray constantPool(std::initializer_list<QByteArray> strings)
{
    Bytes body;
    body.u16(int(strings.size()));
    for (const QByteArray &string : strings)
        body.text(string);
    return action(0x88, body.data);
}

// name = value, both constant strings.
QByteArray assign(const QByteArray &name, const QByteArray &value)
{
    // ActionSetVariable pops the value and then the name, which is why the name is pushed first.
    // It takes just these two off the stack, so a URL pushed before an assignment is still there
    // for a later GetURL2.
    return push({name, value}) + action(0x1D);
}

// The flag byte holds the method in its low two bits, 1 for GET and 2 for POST. Bit 0x40 loads
// into a target and bit 0x80 loads variables. The URL and the window are not in the body: they
// must be on the stack, the URL pushed first.
QByteArray getUrl2(int flags)
{
    return action(0x9A, Bytes().u8(flags).data);
}

// Unlike GetURL2, this carries both strings itself. It takes nothing from the stack and has no
// room for a method, so the reader reports NONE for it.
QByteArray getUrl(const QByteArray &url, const QByteArray &target)
{
    return action(0x83, Bytes().text(url).text(target).data);
}

const QByteArray EndAction = action(0x00);

// Scale 1.0 and a translation: bit fields of three widths.
const QByteArray Matrix =
    Bits().put(1, 1).put(18, 5).put(0x10000, 18).put(0x10000, 18).put(0, 1).put(12, 5).put(200, 12).put(-100, 12).data;

// DefineButton: character 1 in all four states at depth 1, then the one
// action list, run on release.
QByteArray defineButton(int id, const QByteArray &actions)
{
    // The states byte 0x0F covers up, over, down and hit test. The zero byte after the matrix ends
    // the list of characters, and the actions run from there to the end of the tag. There is no
    // field for an event, so the reader has to supply "release" by itself.
    return tag(7, Bytes().u16(id).u8(0x0F).u16(1).u16(1).raw(Matrix).u8(0).raw(actions).data);
}

struct CondAction {
    // The low nine bits are mouse events and the high seven a key code, so a key press is written
    // as code << 9, combined with any events.
    int conditions;
    QByteArray actions;
};

// DefineButton2: one BUTTONRECORD (with a colour transform that has no
// terms), then the BUTTONCONDACTIONs, each with its size but the last (0).
QByteArray defineButton2(int id, const QList<CondAction> &records, bool longForm = false)
{
    // One character record and the zero that ends the list. The flags, character, depth, nine
    // bytes of matrix, the empty colour transform and the end byte make 1 + 2 + 2 + 9 + 1 + 1 = 16
    // bytes.
    const QByteArray characters = Bytes().u8(0x0F).u16(1).u16(1).raw(Matrix).u8(0x00).u8(0).data;
    Bytes body;
    // The offset to the actions counts from the offset field itself, hence the 2 added: 2 + 16 =
    // 18 here. Without records it is 0, the format's way of saying that there are no actions, and
    // not the offset of an empty list.
    body.u16(id).u8(0).u16(records.isEmpty() ? 0 : int(2 + characters.size())).raw(characters);
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QByteArray &actions = records[i].actions;
        // A record's size takes in its own two 16-bit fields, hence the 4: a record holding just
        // an end action has size 5. The last record has size 0 and runs to the end of the tag, so
        // where it ends depends on the tag's length alone.
        body.u16(i + 1 == records.size() ? 0 : int(4 + actions.size())).u16(records[i].conditions).raw(actions);
    }
    return tag(34, body.data, longForm);
}

// A click's release, as players read the 16-bit field: bit 3.
constexpr int Release = 0x0008;

QByteArray buttonOn(int conditions, const QByteArray &actions)
{
    // With a single record the size field is 0, so the action list is bounded by the tag. Rows
    // that need a record bounded by its own size call defineButton2 with two.
    return defineButton2(2, {{conditions, actions}});
}

// Tags other writers put around a button, with bodies as the format gives them.
QByteArray otherTags()
{
    // SHAPEWITHSTYLE: one solid fill, no lines, one straight edge, end.
    const QByteArray shape = Bytes().u8(1).u8(0x00).u8(0xFF).u8(0x00).u8(0x00).u8(0).u8(0x10).data +
                             Bits().put(0, 1).put(0x02, 5).put(1, 1).put(1, 1).put(1, 1).put(5, 4).put(1, 1)
                                 .put(40, 7).put(20, 7).put(0, 1).put(0, 5).data;
    const QByteArray bounds = rect(11, 0, 40, 0, 20);
    // DefineShape3 and DefineShape4 store colours with an alpha byte, so the fill is written again
    // in that form. The seven bytes sliced off are the other form's style part: fill count, fill
    // type, three colour bytes, line count and the byte of index widths. The edge bits after them
    // are the same in both forms.
    const QByteArray rgbaShape = Bytes().u8(1).u8(0x00).u8(0xFF).u8(0x00).u8(0x00).u8(0x80).u8(0).u8(0x10).data +
                                 shape.sliced(7);
    // Nothing here may give a link, and the next real tag is found just by stepping over each
    // length. The body of tag 1000 would read as a GetURL2 if someone searched the bytes, and tag
    // 777 has a long header with nothing behind it, so a mistake in either length shows up in the
    // buttons that follow.
    return tag(2, Bytes().u16(1).raw(bounds).raw(shape).data) +                   // DefineShape
           tag(22, Bytes().u16(3).raw(bounds).raw(shape).data, true) +             // DefineShape2, long header
           tag(32, Bytes().u16(4).raw(bounds).raw(rgbaShape).data) +               // DefineShape3
           tag(83, Bytes().u16(5).raw(bounds).raw(bounds).u8(0x01).raw(rgbaShape).data) + // DefineShape4
           tag(4, Bytes().u16(1).u16(1).raw(Matrix).data) +                         // PlaceObject
           tag(26, Bytes().u8(0x06).u16(2).u16(2).raw(Matrix).data) +               // PlaceObject2
           tag(70, Bytes().u8(0x06).u8(0x00).u16(3).u16(3).raw(Matrix).data) +      // PlaceObject3
           tag(1000, QByteArray("\x9A\x01\x00\x02\x00\x00", 6)) +                   // unknown, bytes like actions
           tag(777, {}, true);                                                       // unknown, long and empty
}

// ---- expectations ----------------------------------------------------------

const QString Name = QStringLiteral("button.swf");

QByteArray inspect(const QByteArray &swf)
{
    // The same two steps as for a file on disk, reading and then printing, but on bytes in memory.
    // The name is passed to both, as it appears in error messages and in the JSON line.
    return tollendar::inspectionJson(swf::readMovie(swf, Name), Name);
}

// The whole line for a 100 x 50 movie of version 8, FWS, white.
QByteArray line(const QByteArray &buttons, const QByteArray &head = R"("version": 8, "compressed": false, "width": 100, "height": 50, "background": "#FFFFFF")")
{
    // The AVM number and the empty frameLinks are part of the frame, so this suits movies whose
    // timelines run no links; frameActions puts its expected line together itself. The comparison
    // is of bytes, so the spacing, the order of the keys and the closing line break are all
    // checked.
    return R"({"file": "button.swf", )" + head + R"(, "buttons": )" + buttons + R"(, "avm": 1, "frameLinks": []})" + "\n";
}

QString reasonOf(const QByteArray &swf)
{
    // Just swf::Error is turned into text. An exception of another type leaves this function and
    // is not taken for a refusal, so the tests also hold the reader to reporting bad input in one
    // way.
    try {
        (void)swf::readMovie(swf, Name);
    } catch (const swf::Error &error) {
        return error.message();
    }
    // The text stands for success. It cannot be mistaken for a refusal, since those compared here
    // start with "Could not read", and cutAtEveryByte compares with it to tell which shortened
    // files were accepted.
    return QStringLiteral("(read without an error)");
}

QJsonObject parsed(const QByteArray &json)
{
    // Bad JSON is not an error here: the text goes to the log and the caller gets an empty object.
    // Callers must therefore check for something that an empty object lacks, such as an array
    // under "buttons", a size, or a default that differs from the expected value.
    QJsonParseError problem{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &problem);
    if (problem.error != QJsonParseError::NoError || !document.isObject())
        qWarning("not a JSON object: %s (%s)", json.constData(), qPrintable(problem.errorString()));
    return document.object();
}

// A text as the reader hands it over, for comparing: quoted, or "(run time)".
QString shown(const swf::ActionText &text)
{
    // The quotes keep an absent value apart from an empty one and from a string that happens to
    // spell (run time). Comparing texts also lets a failed QCOMPARE print both sides readably.
    return text ? QLatin1Char('"') + *text + QLatin1Char('"') : QStringLiteral("(run time)");
}

swf::Rect twips(std::int32_t xMin, std::int32_t xMax, std::int32_t yMin, std::int32_t yMax)
{
    // The order is that of rect(), both x values before both y values, so the same four numbers
    // can be given to both. Each member is a small struct around a value, which is why each has
    // braces of its own.
    return swf::Rect{{xMin}, {xMax}, {yMin}, {yMax}};
}

using Fields = std::vector<std::pair<swf::ActionText, swf::ActionText>>;

} // namespace

// Qt needs these types declared before addColumn and QFETCH can carry them in a QVariant. The
// macro specialises a Qt template, so it stands outside the unnamed namespace and after the
// headers that define the types.
Q_DECLARE_METATYPE(swf::MovieInfo)
Q_DECLARE_METATYPE(std::function<void(swf::ByteCursor &)>)

class TestSwfInspect : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs a slot whose name ends in _data first to fill the table, then the slot of that
    // name without the ending once for each row. Slots without such a partner run once. The column
    // names and types in the two must match, because QFETCH looks a column up by its name at run
    // time.
    void buttons_data();
    void buttons();
    void values_data();
    void values();
    void kinds_data();
    void kinds();
    void frameActions_data();
    void frameActions();
    void headerLength_data();
    void headerLength();
    void lzma_data();
    void lzma();
    void lzmaBounded();
    void header_data();
    void header();
    void description_data();
    void description();
    void strings_data();
    void strings();
    void broken_data();
    void broken();
    void cutAtEveryByte_data();
    void cutAtEveryByte();
    void everyByteChanged();
    void inflatedSizeBounded();
    void repeatedTextBounded();
    void fileErrors_data();
    void fileErrors();
    void inspectFileLine();
    void writerRoundTrip_data();
    void writerRoundTrip();
    void tool_data();
    void tool();
    void corpusAsRecorded_data();
    void corpusAsRecorded();
    void cursorFields();
    void cursorBounds_data();
    void cursorBounds();
};

void TestSwfInspect::buttons_data()
{
    QTest::addColumn<QByteArray>("tags");
    QTest::addColumn<QByteArray>("buttons");

    // The closing question mark is part of the address and has to come through unchanged, although
    // it is followed by no query.
    const QByteArray url = "https://pay.example/sci?";
    // Ends most of the longer rows. The fields must be set before it, since an entry lists the
    // variables assigned up to its GetURL2.
    const QByteArray post = push({url, "_blank"}) + getUrl2(0x02);

    QTest::newRow("DefineButton: release, GetURL2 POST, fields in order")
        << defineButton(1, assign("PAYEE_NAME", "Shop") + assign("PAYMENT_AMOUNT", "9.99") + post + EndAction)
        << QByteArray(R"([{"condition": "release", "url": "https://pay.example/sci?", "window": "_blank", )"
                      R"("method": "POST", "fields": [["PAYEE_NAME", "Shop"], ["PAYMENT_AMOUNT", "9.99"]], "kind": "link"}])");
    QTest::newRow("DefineButton2: press, GetURL2 GET")
        << buttonOn(0x0004, push({"http://a.example/", "_self"}) + getUrl2(0x01) + EndAction)
        << QByteArray(R"([{"condition": "press", "url": "http://a.example/", "window": "_self", "method": "GET", "fields": [], "kind": "link"}])");
    // The assignment goes through the stack and the address does not, and still both end up in one
    // entry: fields are collected for the whole action list, whichever of the two actions opens
    // the address.
    QTest::newRow("GetURL: strings in its body, method NONE")
        << buttonOn(Release, assign("a", "1") + getUrl("http://b.example/x", "_top") + EndAction)
        << QByteArray(R"([{"condition": "release", "url": "http://b.example/x", "window": "_top", "method": "NONE", )"
                      R"("fields": [["a", "1"]], "kind": "link"}])");
    QTest::newRow("GetURL2 method byte 0: NONE")
        << buttonOn(Release, push({"u", "w"}) + getUrl2(0x00) + EndAction)
        << QByteArray(R"([{"condition": "release", "url": "u", "window": "w", "method": "NONE", "fields": [], "kind": "link"}])");
    QTest::newRow("GetURL2 method 3, undefined: NONE")
        << buttonOn(Release, push({"u", "w"}) + getUrl2(0x03) + EndAction)
        << QByteArray(R"([{"condition": "release", "url": "u", "window": "w", "method": "NONE", "fields": [], "kind": "link"}])");
    // 0xC2 is 0x80 | 0x40 | 0x02. The method comes from the low two bits alone, and with both load
    // bits set the result is loadVariables and not loadMovie.
    QTest::newRow("GetURL2 POST with the load-target and load-variables bits")
        << buttonOn(Release, push({"u", "/clip"}) + getUrl2(0xC2) + EndAction)
        << QByteArray(R"([{"condition": "release", "url": "u", "window": "/clip", "method": "POST", "fields": [], "kind": "loadVariables"}])");
    // Bytes 08 00 08 01 push entries 0 and 1 by 8-bit index, which SetVariable then takes. Bytes
    // 09 02 00 09 03 00 push entries 2 and 3 by 16-bit index, low byte first, for the address and
    // window. A swapped index byte would ask for entry 0x0200, which this pool of four does not
    // have.
    QTest::newRow("constant pool: Constant8 and Constant16")
        << buttonOn(Release, constantPool({"PAYEE_NAME", "Shop", url, "_blank"}) +
                                 action(0x96, QByteArray("\x08\x00\x08\x01", 4)) + action(0x1D) +
                                 action(0x96, QByteArray("\x09\x02\x00\x09\x03\x00", 6)) + getUrl2(0x02) + EndAction)
        << QByteArray(R"([{"condition": "release", "url": "https://pay.example/sci?", "window": "_blank", )"
                      R"("method": "POST", "fields": [["PAYEE_NAME", "Shop"]], "kind": "link"}])");
    // Indexes 0 and 1 give "new" and "one". Had the second pool been added behind the first, they
    // would still give "old" and "pool".
    QTest::newRow("a later constant pool replaces the first")
        << buttonOn(Release, constantPool({"old", "pool"}) + constantPool({"new", "one"}) +
                                 action(0x96, QByteArray("\x08\x00\x08\x01", 4)) + action(0x1D) + post + EndAction)
        << QByteArray(R"([{"condition": "release", "url": "https://pay.example/sci?", "window": "_blank", )"
                      R"("method": "POST", "fields": [["new", "one"]], "kind": "link"}])");
    // The pool holds one string, and the bytes 09 05 00 ask for entry 5. The list is read on and
    // the value becomes the word undefined: an index out of range is no damage to the file, unlike
    // an index whose bytes are missing.
    QTest::newRow("a constant beyond the pool is undefined")
        << buttonOn(Release, constantPool({"x"}) + action(0x96, QByteArray("\x08\x00\x09\x05\x00", 5)) +
                                 action(0x1D) + post + EndAction)
        << QByteArray(R"([{"condition": "release", "url": "https://pay.example/sci?", "window": "_blank", )"
                      R"("method": "POST", "fields": [["x", "undefined"]], "kind": "link"}])");
    // Each type with its size: a wrong size would shift the strings after it.
    QTest::newRow("every push type, each of its own size")
        << buttonOn(Release, action(0x96, Bytes().u8(1).u32(0x3F800000).u8(2).u8(3).u8(4).u8(1).u8(5).u8(1)
                                              .u8(6).u32(0).u32(0x3FF00000).u8(7).u32(42)
                                              .u8(0).text("u").u8(0).text("w").data) +
                                 getUrl2(0x02) + action(0x1D) + EndAction)
        << QByteArray(R"([{"condition": "release", "url": "u", "window": "w", "method": "POST", "fields": [], "kind": "link"}])");
    // GetVariable takes a name off the stack and leaves a value that cannot be told from the file,
    // so the URL is null. The window pushed after it is still known, and the integer 1 is a
    // constant that is reported as its text.
    QTest::newRow("a value known at run time is null")
        << buttonOn(Release, push({"qty"}) + action(0x96, Bytes().u8(7).u32(1).data) + action(0x1D) +
                                 push({"linkVariable"}) + action(0x1C) + push({"_blank"}) + getUrl2(0x02) + EndAction)
        << QByteArray(R"([{"condition": "release", "url": null, "window": "_blank", "method": "POST", "fields": [["qty", "1"]], "kind": "link"}])");
    // The pushed values are the call's argument count 0 and its name f, over the URL and window.
    // What is left after a call is not relied on, so both read as unknown, and without a window
    // the kind cannot be decided either.
    QTest::newRow("a call leaves the stack unknown")
        << buttonOn(Release, push({"u", "w", "0", "f"}) + action(0x3D) + getUrl2(0x02) + EndAction)
        << QByteArray(R"([{"condition": "release", "url": null, "window": null, "method": "POST", "fields": [], "kind": null}])");
    // After the first push the URL is on top. The swap puts "_blank" over it, the order GetURL2
    // takes them in. The duplicate of "k" then gives SetVariable its name and value in one, and
    // both are gone before GetURL2 runs. If the swap were ignored, URL and window would come out
    // exchanged.
    QTest::newRow("StackSwap and PushDuplicate")
        << buttonOn(Release, push({"_blank", "https://c.example/"}) + action(0x4D) + push({"k"}) + action(0x4C) +
                                 action(0x1D) + getUrl2(0x02) + EndAction)
        << QByteArray(R"([{"condition": "release", "url": "https://c.example/", "window": "_blank", "method": "POST", )"
                      R"("fields": [["k", "k"]], "kind": "link"}])");
    // Thousands of values over the URL are kept track of; a stack deeper than
    // players need lets its bottom go, which then reads as unknown.
    const auto buried = [](int depth) {
        // Type 2 is null and has no body, so depth bytes of 02 push depth values in one action. As
        // many Pop actions (0x17) then take them off and bring the URL and window back to the top.
        // A depth of 60000 still fits the action's 16-bit length.
        return push({"u", "w"}) + action(0x96, QByteArray(depth, '\x02')) + QByteArray(depth, '\x17') + getUrl2(0x02) +
               EndAction;
    };
    QTest::newRow("a URL under 4000 values") << buttonOn(Release, buried(4000))
        << QByteArray(R"([{"condition": "release", "url": "u", "window": "w", "method": "POST", "fields": [], "kind": "link"}])");
    // The pops balance the pushes exactly, as in the row before, so the nulls show that the two
    // lowest values were let go while the stack was deep. The entry itself is still reported.
    QTest::newRow("a URL under 60000 values") << buttonOn(Release, buried(60000))
        << QByteArray(R"([{"condition": "release", "url": null, "window": null, "method": "POST", "fields": [], "kind": null}])");
    // The body of action 0xA5 starts like a GetURL2, so reading into it would add an entry. Action
    // 0x70 has no length, being below 0x80, and must be passed as a single byte. None of the four
    // may touch the two strings waiting on the stack.
    QTest::newRow("unknown actions skipped by their length")
        << buttonOn(Release, push({"u", "w"}) + action(0xA5, QByteArray("\x9A\x01\x00\x02\x83\x00", 6)) +
                                 action(0x70) + action(0x06) + action(0x81, QByteArray("\x02\x00", 2)) + getUrl2(0x02) +
                                 EndAction)
        << QByteArray(R"([{"condition": "release", "url": "u", "window": "w", "method": "POST", "fields": [], "kind": "link"}])");
    // The order of the names is not that of the bits: rollOver is the lowest bit, 0x0001, and
    // still comes after press (0x0004) and release (0x0008).
    QTest::newRow("several events in one record, in a fixed order")
        << buttonOn(0x0001 | 0x0004 | 0x0008, push({"u", "w"}) + getUrl2(0x02) + EndAction)
        << QByteArray(R"([{"condition": "press+release+rollOver", "url": "u", "window": "w", "method": "POST", "fields": [], "kind": "link"}])");
    QTest::newRow("all seven events")
        << buttonOn(0x007F, push({"u", "w"}) + getUrl2(0x02) + EndAction)
        << QByteArray(R"([{"condition": "press+release+releaseOutside+rollOver+rollOut+dragOver+dragOut", "url": "u", )"
                      R"("window": "w", "method": "POST", "fields": [], "kind": "link"}])");
    // These are further bits for names that the row above already gets from 0x007F, so two
    // different bits lead to dragOver and two to dragOut. The two records also show that each
    // gives an entry of its own.
    QTest::newRow("a menu's drag over and drag out")
        << defineButton2(2, {{0x0080, push({"u1", "w"}) + getUrl2(0x01) + EndAction},
                             {0x0100, push({"u2", "w"}) + getUrl2(0x01) + EndAction}})
        << QByteArray(R"([{"condition": "dragOver", "url": "u1", "window": "w", "method": "GET", "fields": [], "kind": "link"}, )"
                      R"({"condition": "dragOut", "url": "u2", "window": "w", "method": "GET", "fields": [], "kind": "link"}])");
    // 13 << 9 is 0x1A00, and with the release bit the field is 0x1A08. The key is added behind the
    // names of the mouse events, as a decimal number.
    QTest::newRow("a key press: the code in the high seven bits")
        << buttonOn((13 << 9) | Release, push({"u", "w"}) + getUrl2(0x02) + EndAction)
        << QByteArray(R"([{"condition": "release+keyPress:13", "url": "u", "window": "w", "method": "POST", "fields": [], "kind": "link"}])");
    // A record that no event can start is still reported, with an empty condition, so its link is
    // not lost from the listing.
    QTest::newRow("a record without events")
        << buttonOn(0, push({"u", "w"}) + getUrl2(0x02) + EndAction)
        << QByteArray(R"([{"condition": "", "url": "u", "window": "w", "method": "POST", "fields": [], "kind": "link"}])");
    // The first record's end comes from its size and the second's from the tag. Variables start
    // afresh for each record: "a" must not show up in the second entry.
    QTest::newRow("two records: the fields of each their own")
        << defineButton2(2, {{Release, assign("a", "1") + push({"u1", "w"}) + getUrl2(0x02) + EndAction},
                             {0x0001, assign("b", "2") + getUrl("u2", "w") + EndAction}})
        << QByteArray(R"([{"condition": "release", "url": "u1", "window": "w", "method": "POST", "fields": [["a", "1"]], "kind": "link"}, )"
                      R"({"condition": "rollOver", "url": "u2", "window": "w", "method": "NONE", "fields": [["b", "2"]], "kind": "link"}])");
    // Within one list the fields add up. The first entry is taken when just "a" is set, the second
    // holds "a" and "b", so an entry must keep its own copy of the fields as they were at that
    // action.
    QTest::newRow("two GetURL2 in one list: what is set so far")
        << buttonOn(Release, assign("a", "1") + push({"u1", "w"}) + getUrl2(0x02) + assign("b", "2") +
                                 push({"u2", "w"}) + getUrl2(0x01) + EndAction)
        << QByteArray(R"([{"condition": "release", "url": "u1", "window": "w", "method": "POST", "fields": [["a", "1"]], "kind": "link"}, )"
                      R"({"condition": "release", "url": "u2", "window": "w", "method": "GET", "fields": [["a", "1"], ["b", "2"]], "kind": "link"}])");
    // An empty target is a known value and is printed as "", unlike null for one that the file
    // does not tell.
    QTest::newRow("two buttons, in the order of their tags")
        << defineButton(1, getUrl("first", "") + EndAction) + buttonOn(Release, getUrl("second", "") + EndAction)
        << QByteArray(R"([{"condition": "release", "url": "first", "window": "", "method": "NONE", "fields": [], "kind": "link"}, )"
                      R"({"condition": "release", "url": "second", "window": "", "method": "NONE", "fields": [], "kind": "link"}])");
    // The GetURL behind the end action is well formed, so the empty result shows that the list was
    // left at code 0 and not that the action was bad.
    QTest::newRow("nothing after ActionEndFlag runs")
        << buttonOn(Release, EndAction + getUrl("u", "w") + EndAction) << QByteArray("[]");
    QTest::newRow("a list without ActionEndFlag ends with its record")
        << buttonOn(Release, getUrl("u", "w")) << QByteArray(R"([{"condition": "release", "url": "u", "window": "w", "method": "NONE", "fields": [], "kind": "link"}])");
    // An entry is made by a GetURL or GetURL2. Assignments without one leave nothing to report,
    // and the button is not an error.
    QTest::newRow("a button that sets variables only") << buttonOn(Release, assign("a", "1") + EndAction) << QByteArray("[]");
    QTest::newRow("a DefineButton2 without actions") << defineButton2(2, {}) << QByteArray("[]");
    QTest::newRow("no button") << otherTags() << QByteArray("[]");

    QTest::newRow("shapes, placements and unknown tags around the buttons")
        << otherTags() + defineButton(1, getUrl("u1", "w") + EndAction) + otherTags() +
               buttonOn(Release, getUrl("u2", "w") + EndAction) + otherTags()
        << QByteArray(R"([{"condition": "release", "url": "u1", "window": "w", "method": "NONE", "fields": [], "kind": "link"}, )"
                      R"({"condition": "release", "url": "u2", "window": "w", "method": "NONE", "fields": [], "kind": "link"}])");
    // tag() would choose the short header for a body this small; the reader has to go by the 0x3F
    // in the header and not by the size.
    QTest::newRow("a short button in a long header")
        << defineButton2(2, {{Release, getUrl("u", "w") + EndAction}}, true)
        << QByteArray(R"([{"condition": "release", "url": "u", "window": "w", "method": "NONE", "fields": [], "kind": "link"}])");
    // 200 characters push the body over the 62 bytes that a short header can state, so tag() picks
    // the long form unasked.
    const QByteArray longValue(200, 'v');
    QTest::newRow("a button longer than a short header holds")
        << buttonOn(Release, assign("long", longValue) + getUrl("u", "w") + EndAction)
        << QByteArray(R"([{"condition": "release", "url": "u", "window": "w", "method": "NONE", "fields": [["long", ")" +
                      longValue + R"("]], "kind": "link"}])");
    // Here the End tag stands in front, and the ShowFrame and End tag that buttons() adds come
    // after the unread button.
    QTest::newRow("tags after End are not read")
        << EndTag + buttonOn(Release, getUrl("u", "w") + EndAction) << QByteArray("[]");
    // A sprite holds control tags only; a button defined in one is not looked for.
    QTest::newRow("a sprite's tags are not looked into")
        << tag(39, Bytes().u16(9).u16(1).raw(buttonOn(Release, getUrl("u", "w") + EndAction)).raw(ShowFrame).raw(EndTag).data)
        << QByteArray("[]");
}

void TestSwfInspect::buttons()
{
    QFETCH(QByteArray, tags);
    QFETCH(QByteArray, buttons);
    // The tags of the row are closed with a ShowFrame and an End tag, and the same movie is then
    // read once more as CWS. The expected lines differ in the "compressed" value alone, which ties
    // both ways of loading to one result.
    const QByteArray swf = movie(8, tags + ShowFrame + EndTag);
    const QByteArray json = inspect(swf);
    QCOMPARE(json, line(buttons));
    QVERIFY(parsed(json).value(QLatin1String("buttons")).isArray());
    // The same bytes compressed.
    QCOMPARE(inspect(movie(8, tags + ShowFrame + EndTag, true)),
             line(buttons, R"("version": 8, "compressed": true, "width": 100, "height": 50, "background": "#FFFFFF")"));
}

// A push of one value of the given type and body.
QByteArray pushValue(int type, const QByteArray &body = {})
{
    return action(0x96, Bytes().u8(type).raw(body).data);
}

QByteArray pushDouble(double value)
{
    quint64 bits;
    // The bits are copied and not converted, so NaN, the infinities and -0 arrive as they are.
    // ActionPush stores the two 32-bit halves with the high one in front and each half low byte
    // first: 2.5 is 0x4004000000000000 and is written 00 00 04 40 00 00 00 00.
    std::memcpy(&bits, &value, sizeof bits);
    return pushValue(6, Bytes().u32(quint32(bits >> 32)).u32(quint32(bits)).data); // the high half first
}

QByteArray pushFloat(float value)
{
    quint32 bits;
    // A float is one little-endian word: 1.5 is 0x3FC00000, written 00 00 C0 3F.
    std::memcpy(&bits, &value, sizeof bits);
    return pushValue(1, Bytes().u32(bits).data);
}

// Values pushed and assigned (or declared with var), as a player sends them.
void TestSwfInspect::values_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QByteArray>("actions");
    QTest::addColumn<QByteArray>("fields");

    // DefineLocal pops a value and a name, like SetVariable. DefineLocal2 pops a name alone, so
    // the value it gives has to come from the rules for a variable without one.
    const QByteArray defineLocal = action(0x3C), defineLocal2 = action(0x41), setVariable = action(0x1D);
    QTest::newRow("var with a string, var with an integer")
        << 8 << push({"value1", "string"}) + defineLocal + push({"value2"}) + pushValue(7, Bytes().u32(2).data) + defineLocal
        << QByteArray(R"([["value1", "string"], ["value2", "2"]])");
    QTest::newRow("var without a value: undefined")
        << 8 << push({"w"}) + defineLocal2 << QByteArray(R"([["w", "undefined"]])");
    // The same bytes as in the row above with another version in the header: the version decides
    // between the word undefined and an empty text.
    QTest::newRow("var without a value before SWF 7: empty")
        << 6 << push({"w"}) + defineLocal2 << QByteArray(R"([["w", ""]])");
    // A later var without a value must not wipe out the "1", nor add a second field of the same
    // name.
    QTest::newRow("var without a value keeps one set before")
        << 8 << assign("w", "1") + push({"w"}) + defineLocal2 << QByteArray(R"([["w", "1"]])");
    QTest::newRow("var of a name known at run time")
        << 8 << push({"n"}) + action(0x1C) + defineLocal2 << QByteArray(R"([[null, null]])");
    // 0xFFFFFFF6 is 4294967286, which is 2^32 - 10, so the 32 bits have to be read as a signed
    // number.
    QTest::newRow("negative integer")
        << 8 << push({"i"}) + pushValue(7, Bytes().u32(0xFFFFFFF6).data) + setVariable << QByteArray(R"([["i", "-10"]])");
    // The false value is built with QByteArray(1, '\0') because a string literal of one NUL would
    // convert to an empty array, and the push would lack its byte.
    QTest::newRow("booleans")
        << 8 << push({"t"}) + pushValue(5, "\x01") + setVariable + push({"f"}) + pushValue(5, QByteArray(1, '\0')) + setVariable
        << QByteArray(R"([["t", "true"], ["f", "false"]])");
    QTest::newRow("booleans in SWF 4: 1 and 0")
        << 4 << push({"t"}) + pushValue(5, "\x01") + setVariable + push({"f"}) + pushValue(5, QByteArray(1, '\0')) + setVariable
        << QByteArray(R"([["t", "1"], ["f", "0"]])");
    QTest::newRow("null and undefined")
        << 8 << push({"n"}) + pushValue(2) + setVariable + push({"u"}) + pushValue(3) + defineLocal
        << QByteArray(R"([["n", "null"], ["u", "undefined"]])");
    QTest::newRow("undefined before SWF 7: empty")
        << 6 << push({"u"}) + pushValue(3) + setVariable << QByteArray(R"([["u", ""]])");
    // The register number is in the file but not what the register holds, so the value is null
    // while the name is kept.
    QTest::newRow("a register: known at run time")
        << 8 << push({"r"}) + pushValue(4, "\x01") + setVariable << QByteArray(R"([["r", null]])");
    // 0.1 has no exact binary form. The nearest float, widened to a double, is 0.10000000149...,
    // and 15 significant digits show that difference. 1.5 is exact and stays short.
    QTest::newRow("a float as a double of its value")
        << 8 << push({"a"}) + pushFloat(1.5f) + setVariable + push({"b"}) + pushFloat(0.1f) + setVariable
        << QByteArray(R"([["a", "1.5"], ["b", "0.100000001490116"]])");
    // Doubles: 15 significant digits, an exponent from 1e15 up and below 1e-5.
    const struct {
        const char *name;
        double value;
        // The text expected between the quotes of the JSON value. Numbers are reported as strings,
        // which is why NaN and the infinities can be listed as well.
        const char *text;
    } doubles[] = {
        {"a fraction", 2.5, "2.5"},
        {"a negative fraction", -3.25, "-3.25"},
        {"a tenth", 0.1, "0.1"},
        {"a third: 15 digits", 1.0 / 3, "0.333333333333333"},
        {"two thirds: the 15th rounded", 2.0 / 3, "0.666666666666667"},
        {"a whole double", 2.0, "2"},
        {"a whole double beyond 32 bits", 4294967296.0, "4294967296"},
        {"a fraction beyond 32 bits", 4294967296.5, "4294967296.5"},
        {"just below 1e15", 999999999999999.0, "999999999999999"},
        {"1e15", 1e15, "1e+15"},
        {"beyond 1e15", 1.2345678901234567e20, "1.23456789012346e+20"},
        {"1e-5", 0.00001, "0.00001"},
        {"below 1e-5", 0.0000015, "1.5e-6"},
        {"-0", -0.0, "0"},
        {"NaN", std::nan(""), "NaN"},
        {"infinity", HUGE_VAL, "Infinity"},
        {"minus infinity", -HUGE_VAL, "-Infinity"},
    };
    // The value goes in as its bits and is compared as text, so a row checks the decoding and the
    // formatting together. The rows around 1e15 and 1e-5 sit on both sides of the change to an
    // exponent: 999999999999999 is written out, one more gives 1e+15.
    for (const auto &d : doubles)
        QTest::addRow("double: %s", d.name) << 8 << push({"d"}) + pushDouble(d.value) + setVariable
                                            << QByteArray(R"([["d", ")" + QByteArray(d.text) + R"("]])");
}

void TestSwfInspect::values()
{
    QFETCH(int, version);
    QFETCH(QByteArray, actions);
    QFETCH(QByteArray, fields);
    // The row's actions come first and the GetURL2 is added behind them, so the fields they set
    // are in the entry. They must leave the stack balanced or deeper, as the URL and window are
    // pushed after them.
    const QByteArray json = inspect(movie(version, buttonOn(Release, actions + push({"u", "_blank"}) + getUrl2(0x02) + EndAction) + EndTag));
    const QByteArray head = R"("version": )" + QByteArray::number(version) +
                            R"(, "compressed": false, "width": 100, "height": 50, "background": "#FFFFFF")";
    QCOMPARE(json, line(R"([{"condition": "release", "url": "u", "window": "_blank", "method": "POST", "fields": )" + fields +
                            R"(, "kind": "link"}])", head));
}

// What a GetURL or GetURL2 does, as Ruffle decides it: the load flags
// first, then a level target, else a page in a window.
void TestSwfInspect::kinds_data()
{
    QTest::addColumn<QByteArray>("actions");
    // Holds JSON text with its quotes, so that a row can tell the string "null" from a null.
    QTest::addColumn<QByteArray>("window");
    QTest::addColumn<QByteArray>("kind");
    QTest::newRow("GetURL2 into a window") << push({"u", "_blank"}) + getUrl2(0x02) << QByteArray(R"("_blank")") << QByteArray(R"("link")");
    QTest::newRow("GetURL2 into a frame") << push({"u", "main"}) + getUrl2(0x00) << QByteArray(R"("main")") << QByteArray(R"("link")");
    QTest::newRow("loadVariables into a clip") << push({"vars.txt", "/clip"}) + getUrl2(0xC0) << QByteArray(R"("/clip")") << QByteArray(R"("loadVariables")");
    // A level is a place to load into just as a clip is. Bit 0x80 with a level therefore means
    // variables, while the same target without the bit, some rows below, means a movie.
    QTest::newRow("loadVariablesNum into a level") << push({"vars.txt", "_level0"}) + getUrl2(0x80) << QByteArray(R"("_level0")") << QByteArray(R"("loadVariables")");
    QTest::newRow("load-variables flag without a clip or level: a page with the variables")
        << push({"page.html", "_blank"}) + getUrl2(0x82) << QByteArray(R"("_blank")") << QByteArray(R"("link")");
    // Bit 0x40 settles the matter by itself; the target's text is not looked at, as the last row
    // shows with a target that is unknown.
    QTest::newRow("loadMovie into a clip") << push({"m.swf", "/clip"}) + getUrl2(0x40) << QByteArray(R"("/clip")") << QByteArray(R"("loadMovie")");
    QTest::newRow("loadMovieNum: GetURL2 to a level") << push({"m.swf", "_level2"}) + getUrl2(0x00) << QByteArray(R"("_level2")") << QByteArray(R"("loadMovie")");
    // For GetURL2 an empty number after "_level" counts as level 0. GetURL treats the same target
    // as a window, in a row further down, so the two actions cannot share one test for levels.
    QTest::newRow("GetURL2 to _level alone: level 0") << push({"m.swf", "_level"}) + getUrl2(0x00) << QByteArray(R"("_level")") << QByteArray(R"("loadMovie")");
    QTest::newRow("GetURL2 to a fractional level") << push({"m.swf", "_level1.5"}) + getUrl2(0x00) << QByteArray(R"("_level1.5")") << QByteArray(R"("loadMovie")");
    // The fraction is cut off towards zero, so -0.5 is level 0 and loads a movie. At -1 in the
    // next row the level is negative and the target is taken for a window's name.
    QTest::newRow("GetURL2 to level -0.5: level 0") << push({"m.swf", "_level-0.5"}) + getUrl2(0x00) << QByteArray(R"("_level-0.5")") << QByteArray(R"("loadMovie")");
    QTest::newRow("GetURL2 to level -1: a window") << push({"u", "_level-1"}) + getUrl2(0x00) << QByteArray(R"("_level-1")") << QByteArray(R"("link")");
    // What follows "_level" has to be a number as a whole: letters or a blank in front make it a
    // window.
    QTest::newRow("GetURL2 to _level and letters: a window") << push({"u", "_levelx"}) + getUrl2(0x00) << QByteArray(R"("_levelx")") << QByteArray(R"("link")");
    QTest::newRow("GetURL2 to _level and a blank: a window") << push({"u", "_level 1"}) + getUrl2(0x00) << QByteArray(R"("_level 1")") << QByteArray(R"("link")");
    // The number is larger than 32 bits can hold and still counts as a level, so the conversion
    // must not fail or turn negative on it.
    QTest::newRow("GetURL2 to a level beyond 32 bits") << push({"m.swf", "_level99999999999"}) + getUrl2(0x00) << QByteArray(R"("_level99999999999")") << QByteArray(R"("loadMovie")");
    // NaN is accepted as a number and taken as level 0, while -inf in the next row is below zero
    // and gives a window.
    QTest::newRow("GetURL2 to level NaN: level 0") << push({"m.swf", "_levelNaN"}) + getUrl2(0x00) << QByteArray(R"("_levelNaN")") << QByteArray(R"("loadMovie")");
    QTest::newRow("GetURL2 to level -inf: a window") << push({"u", "_level-inf"}) + getUrl2(0x00) << QByteArray(R"("_level-inf")") << QByteArray(R"("link")");
    QTest::newRow("GetURL to a level") << getUrl("m.swf", "_level10") << QByteArray(R"("_level10")") << QByteArray(R"("loadMovie")");
    // GetURL asks just for something after "_level" and does not read it as a number, so "_levelx"
    // is a level here and a window for GetURL2.
    QTest::newRow("GetURL to _level and more, a number or not") << getUrl("m.swf", "_levelx") << QByteArray(R"("_levelx")") << QByteArray(R"("loadMovie")");
    QTest::newRow("GetURL to _level alone: a window") << getUrl("u", "_level") << QByteArray(R"("_level")") << QByteArray(R"("link")");
    QTest::newRow("GetURL into a window") << getUrl("u", "_self") << QByteArray(R"("_self")") << QByteArray(R"("link")");
    // With no load bit the kind depends on the target's text, so an unknown target leaves the kind
    // unknown too. The same holds for bit 0x80 alone in the next row, where the target would
    // choose between variables and a page.
    QTest::newRow("a target known at run time") << push({"u", "t"}) + action(0x1C) + getUrl2(0x01) << QByteArray("null") << QByteArray("null");
    QTest::newRow("load-variables flag, a target known at run time") << push({"u", "t"}) + action(0x1C) + getUrl2(0x80) << QByteArray("null") << QByteArray("null");
    QTest::newRow("loadMovie into a clip known at run time") << push({"u", "t"}) + action(0x1C) + getUrl2(0x40) << QByteArray("null") << QByteArray(R"("loadMovie")");
}

void TestSwfInspect::kinds()
{
    QFETCH(QByteArray, actions);
    QFETCH(QByteArray, window);
    QFETCH(QByteArray, kind);
    // The first entry is taken, as each row has a single GetURL or GetURL2.
    const QJsonObject link = parsed(inspect(movie(8, buttonOn(Release, actions + EndAction) + EndTag)))
                                 .value(QLatin1String("buttons")).toArray()[0].toObject();
    // A QJsonDocument can hold an object or an array but no bare value, so the value is put in an
    // array of one and compared with the expected text in brackets. That keeps null and a string
    // apart, which toString() would not.
    QCOMPARE(QJsonDocument(QJsonArray{link.value(QLatin1String("window"))}).toJson(QJsonDocument::Compact),
             "[" + window + "]");
    QCOMPARE(QJsonDocument(QJsonArray{link.value(QLatin1String("kind"))}).toJson(QJsonDocument::Compact), "[" + kind + "]");
    // condition, url, window, method, fields and kind: a null value must still have its key.
    QCOMPARE(link.keys().size(), 6);
}

// What the timelines run as they play: the same entries as a button's.
void TestSwfInspect::frameActions_data()
{
    QTest::addColumn<QByteArray>("tags");
    QTest::addColumn<int>("avm");
    QTest::addColumn<QByteArray>("frameLinks");

    // Tag 12 holds nothing but an action list, so unlike a button's it starts at the first byte of
    // the body.
    const QByteArray doAction = tag(12, assign("k", "v") + getUrl("http://f.example/", "_blank") + EndAction);
    const QByteArray entry = R"({"condition": "frame:1", "url": "http://f.example/", "window": "_blank", "method": "NONE", )"
                             R"("fields": [["k", "v"]], "kind": "link"})";
    QTest::newRow("a getURL in frame 1") << doAction << 1 << "[" + entry + "]";
    // Frames are numbered from 1 and a ShowFrame closes one, so actions after two of them belong
    // to frame 3.
    QTest::newRow("frames counted by ShowFrame")
        << ShowFrame + ShowFrame + tag(12, push({"u", "_level1"}) + getUrl2(0x00) + EndAction) << 1
        << QByteArray(R"([{"condition": "frame:3", "url": "u", "window": "_level1", "method": "NONE", "fields": [], "kind": "loadMovie"}])");
    // The sprite's body is its id 7, a frame count and then tags of its own with their own frame
    // counter. The actions after its first ShowFrame are in its frame 2, while the main timeline
    // is still in frame 1. The entries keep the order of the file.
    QTest::newRow("a sprite's frames")
        << tag(39, Bytes().u16(7).u16(2).raw(ShowFrame).raw(tag(12, getUrl("s", "_top") + EndAction)).raw(ShowFrame).raw(EndTag).data) +
               tag(12, getUrl("m", "_top") + EndAction)
        << 1
        << QByteArray(R"([{"condition": "sprite:7/frame:2", "url": "s", "window": "_top", "method": "NONE", "fields": [], "kind": "link"}, )"
                      R"({"condition": "frame:1", "url": "m", "window": "_top", "method": "NONE", "fields": [], "kind": "link"}])");
    // Tag 59 names the sprite it belongs to and then holds the actions. 0xC1 is both load bits and
    // GET.
    QTest::newRow("a sprite's initialisation")
        << tag(59, Bytes().u16(5).raw(push({"vars.txt", "_root"}) + getUrl2(0xC1) + EndAction).data) << 1
        << QByteArray(R"([{"condition": "initAction:5", "url": "vars.txt", "window": "_root", "method": "GET", "fields": [], "kind": "loadVariables"}])");
    QTest::newRow("a sprite in a sprite is passed over, as players do")
        << tag(39, Bytes().u16(7).u16(1).raw(tag(39, Bytes().u16(8).u16(1).raw(tag(12, getUrl("deep", "") + EndAction)).raw(EndTag).data))
                   .raw(EndTag).data)
        << 1 << QByteArray("[]");
    // The inner End tag closes the sprite although its tag has bytes left. The actions behind it
    // belong to no frame and are passed over with the rest of the body.
    QTest::newRow("a sprite's actions stop at its End tag")
        << tag(39, Bytes().u16(7).u16(1).raw(EndTag).raw(tag(12, getUrl("after", "") + EndAction)).data) << 1 << QByteArray("[]");
    // Bit 0x08 in the first tag is what turns avm to 2. In the literal for tag 82 the text is
    // split before "abc", because a, b and c are hexadecimal digits and would otherwise be taken
    // into the \x00 escape.
    QTest::newRow("ActionScript 3: FileAttributes first with its flag")
        << tag(69, Bytes().u32(0x08).data) + tag(82, QByteArray("\x01\x00\x00\x00" "abc\x00", 8)) << 2 << QByteArray("[]");
    QTest::newRow("FileAttributes without the flag") << tag(69, Bytes().u32(0x01).data) + doAction << 1 << "[" + entry + "]";
    // A SetBackgroundColor in front is enough to make the flag count for nothing, so avm stays 1.
    QTest::newRow("FileAttributes not first: not taken")
        << tag(9, QByteArray("\x00\x00\x00", 3)) + tag(69, Bytes().u32(0x08).data) << 1 << QByteArray("[]");
}

void TestSwfInspect::frameActions()
{
    QFETCH(QByteArray, tags);
    QFETCH(int, avm);
    QFETCH(QByteArray, frameLinks);
    const QByteArray json = inspect(movie(9, tags + EndTag));
    const QByteArray head = R"({"file": "button.swf", "version": 9, "compressed": false, "width": 100, "height": 50, )";
    QVERIFY2(json.startsWith(head), json.constData());
    // The start of the line was checked above, so the comparison runs from "buttons" to the end.
    // The background in between is left out, since one row sets another colour.
    QCOMPARE(json.sliced(json.indexOf(R"("buttons")")),
             R"("buttons": [], "avm": )" + QByteArray::number(avm) + R"(, "frameLinks": )" + frameLinks + "}\n");
}

// Players read at most the length the header gives, and what there is when
// the file holds less.
void TestSwfInspect::headerLength_data()
{
    QTest::addColumn<QByteArray>("swf");
    QTest::addColumn<QByteArray>("urls"); // of the buttons read, in order

    const QByteArray two = buttonOn(Release, getUrl("first", "") + EndAction) + buttonOn(Release, getUrl("second", "") + EndAction);
    // Overwrites bytes 4 to 7, the length field behind the signature and the version, and leaves
    // the rest as it is. It takes the array by value, so the movie it is given can be used for
    // other rows.
    const auto withLength = [](QByteArray swf, quint32 length) {
        swf.replace(4, 4, Bytes().u32(length).data);
        return swf;
    };
    const QByteArray whole = movie(8, two + ShowFrame + EndTag);
    QTest::newRow("a header 400 bytes longer than the file") << withLength(whole, quint32(whole.size() + 400)) << QByteArray("first second");
    // The reader has to stop at the end of the data without meeting an End tag, which is fine as
    // long as it stops between two tags.
    QTest::newRow("a header longer than the file, no End tag")
        << withLength(movie(8, two), quint32(movie(8, two).size() + 400)) << QByteArray("first second");
    // 8 header bytes, the stage, 4 bytes of rate and count, and the first button. A length of
    // exactly this much ends the movie between two tags, so the second button is left unread
    // without an error.
    const qsizetype firstEnds = 8 + Stage.size() + 4 + buttonOn(Release, getUrl("first", "") + EndAction).size();
    QTest::newRow("bytes after the header's length are not read") << withLength(whole, quint32(firstEnds)) << QByteArray("first");
    // The length field alone is over the limit, while the data is tiny. It must not be refused on
    // the claim, as the limit is on what is really there.
    QTest::newRow("a header over 256 MiB on a small file") << withLength(whole, 256 * 1024 * 1024 + 1) << QByteArray("first second");
    const QByteArray packed = movie(8, two + ShowFrame + EndTag, true);
    QTest::newRow("compressed: a header longer than the stream") << withLength(packed, quint32(whole.size() + 400)) << QByteArray("first second");
    // The length counts the movie after inflating, so the cut falls in the inflated bytes. The
    // stream itself is complete and holds the second button, which must not appear.
    QTest::newRow("compressed: what inflates after the header's length is not read")
        << withLength(packed, quint32(firstEnds)) << QByteArray("first");
    QTest::newRow("compressed: a header of 4 GiB on a small stream") << withLength(packed, 0xFFFFFFFF) << QByteArray("first second");
    // The zlib stream marks its own end, so what follows it in the file has to be ignored and not
    // taken for damage.
    QTest::newRow("compressed: bytes after the zlib stream") << packed + "trailing bytes" << QByteArray("first second");
    QTest::newRow("LZMA: a header longer than the stream")
        << withLength(lzmaMovie(13, two + ShowFrame + EndTag), quint32(whole.size() + 400)) << QByteArray("first second");
    // Made without an end mark, so the length in the header is what tells the reader when to stop
    // unpacking.
    QTest::newRow("LZMA: what unpacks after the header's length is not read")
        << withLength(lzmaMovie(13, two + ShowFrame + EndTag, false), quint32(firstEnds)) << QByteArray("first");
}

void TestSwfInspect::headerLength()
{
    QFETCH(QByteArray, swf);
    QFETCH(QByteArray, urls);
    QStringList read;
    // Joining the addresses gives one text that shows how many buttons were read and in which
    // order.
    for (const QJsonValue &button : parsed(inspect(swf)).value(QLatin1String("buttons")).toArray())
        read.append(button.toObject().value(QLatin1String("url")).toString());
    QCOMPARE(read.join(QLatin1Char(' ')).toUtf8(), urls);
}

// ZWS files: the same reading as FWS, the LZMA stream with or without its
// end mark; damage is refused with one reason.
void TestSwfInspect::lzma_data()
{
    QTest::addColumn<QByteArray>("swf");
    QTest::addColumn<QString>("reason"); // empty: read as the FWS form of the same movie

    const QByteArray tags = tag(9, QByteArray("\x10\x20\x30", 3)) + otherTags() +
                            buttonOn(Release, assign("k", "v") + push({"u", "_blank"}) + getUrl2(0x02) + EndAction) + ShowFrame + EndTag;
    QTest::newRow("with an end mark") << lzmaMovie(13, tags, true) << QString();
    QTest::newRow("without an end mark, as Flash writes them") << lzmaMovie(13, tags, false) << QString();
    QTest::newRow("version 8") << lzmaMovie(8, tags, false) << QString();
    QByteArray damaged = lzmaMovie(13, tags, false);
    // The first 17 bytes are the header and the properties, so with three bytes of the stream they
    // stay whole. What fails is the unpacking, not the reading of the header.
    for (qsizetype i = 20; i < damaged.size(); ++i)
        damaged[i] = static_cast<char>(0xFF);
    QTest::newRow("a damaged stream") << damaged << QStringLiteral("the file is damaged (its compressed data is not a valid LZMA stream)");
    QByteArray badProperties = lzmaMovie(13, tags);
    // The largest valid properties byte is (4 * 5 + 4) * 9 + 8 = 224, so 255 cannot be split into
    // lc, lp and pb. It has to be refused with the same reason as a broken stream.
    badProperties[12] = static_cast<char>(0xFF); // lc, lp, pb beyond their ranges
    QTest::newRow("properties out of range") << badProperties << QStringLiteral("the file is damaged (its compressed data is not a valid LZMA stream)");
    const QByteArray whole = lzmaMovie(13, tags, false);
    // Half a stream is not damaged, just unfinished, and is told apart from the two rows above by
    // its reason.
    QTest::newRow("cut in the middle") << whole.first(whole.size() / 2) << QStringLiteral("the file is cut short");
}

void TestSwfInspect::lzma()
{
    QFETCH(QByteArray, swf);
    QFETCH(QString, reason);
    // A movie that the encoder failed on is empty and stops here, before its bytes are indexed.
    QVERIFY(swf.startsWith("ZWS"));
    if (!reason.isEmpty()) {
        QCOMPARE(reasonOf(swf), QStringLiteral("Could not read button.swf: ") + reason);
        return;
    }
    const int version = swf[3];
    // The row carries just the packed bytes, so the FWS form is put together again from the same
    // tags as in lzma_data. A change to the tags there has to be made here as well, or the two
    // readings differ.
    QByteArray plain = inspect(movie(version, tag(9, QByteArray("\x10\x20\x30", 3)) + otherTags() +
                                                   buttonOn(Release, assign("k", "v") + push({"u", "_blank"}) + getUrl2(0x02) + EndAction) +
                                                   ShowFrame + EndTag));
    plain.replace(R"("compressed": false)", R"("compressed": true)");
    QCOMPARE(inspect(swf), plain);
}

// An LZMA movie that unpacks beyond the bound is refused; its header's
// length alone allocates nothing.
void TestSwfInspect::lzmaBounded()
{
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 0);
    options.ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
    options.ext_size_low = options.ext_size_high = 0;
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_stream stream = LZMA_STREAM_INIT;
    QCOMPARE(lzma_raw_encoder(&stream, filters), LZMA_OK);
    const QByteArray zeros(1024 * 1024, '\0');
    QByteArray packed;
    // Rounds 0 to 256 feed 1 MiB each, 257 MiB in all and so one more than the limit. The last
    // round brings no input and tells the encoder to finish.
    for (int i = 0; i <= 257; ++i) {
        stream.next_in = reinterpret_cast<const std::uint8_t *>(zeros.constData());
        stream.avail_in = i == 257 ? 0 : std::size_t(zeros.size());
        lzma_ret result;
        do {
            std::uint8_t out[65536];
            stream.next_out = out;
            stream.avail_out = sizeof out;
            result = lzma_code(&stream, i == 257 ? LZMA_FINISH : LZMA_RUN);
            packed.append(reinterpret_cast<const char *>(out), qsizetype(sizeof out - stream.avail_out));
        } while (stream.avail_out == 0 || (i == 257 && result == LZMA_OK));
    }
    lzma_end(&stream);
    const QByteArray properties = Bytes().u8((options.pb * 5 + options.lp) * 9 + options.lc).u32(options.dict_size).data;
    // The packed bytes are the same for both files below, and just the claimed length differs.
    const auto zws = [&](quint32 length) {
        return Bytes().raw("ZWS").u8(13).u32(length).u32(quint32(packed.size())).raw(properties).raw(packed).data;
    };
    // The claim of 4 GiB is not what is refused: the message speaks of what the movie unpacks to,
    // so unpacking has to stop at the limit instead of going on to the end of the stream.
    QCOMPARE(reasonOf(zws(0xFFFFFFFF)), QStringLiteral("Could not read button.swf: the movie unpacks to more than 256 MiB, more than is read here"));
    const QJsonObject small = parsed(inspect(zws(100)));
    // The unpacked bytes are zeros, so the stage has no bits and width 0, and the tags are End
    // tags. The default of -1 keeps a missing width from passing as 0.
    QCOMPARE(small.value(QLatin1String("width")).toInt(-1), 0);
}

void TestSwfInspect::header_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("compressed");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("tags");
    QTest::addColumn<QByteArray>("head");

    const QByteArray button = defineButton(1, getUrl("u", "w") + EndAction);
    // The signature and the version are independent of each other here: CWS is read for versions 1
    // to 5 as well, and the version is printed as it stands in the header.
    for (int version : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 32}) {
        for (bool compressed : {false, true}) {
            QTest::addRow("%s version %d", compressed ? "CWS" : "FWS", version)
                << version << compressed << Stage << button
                << QByteArray(R"("version": )" + QByteArray::number(version) + R"(, "compressed": )" +
                              (compressed ? "true" : "false") + R"(, "width": 100, "height": 50, "background": "#FFFFFF")");
        }
    }
    // 2001 twips are 100.05 pixels and 30 are 1.5, so sizes must not be rounded to whole pixels.
    QTest::newRow("a twentieth of a pixel") << 8 << false << rect(13, 0, 2001, 0, 30) << button
        << QByteArray(R"("version": 8, "compressed": false, "width": 100.05, "height": 1.5, "background": "#FFFFFF")");
    // The size is the difference of the two sides: 1800 + 200 = 2000 twips is 100 pixels, and 1415
    // - 400 = 1015 is 50.75.
    QTest::newRow("stage not at the origin") << 8 << false << rect(13, -200, 1800, 400, 1415) << button
        << QByteArray(R"("version": 8, "compressed": false, "width": 100, "height": 50.75, "background": "#FFFFFF")");
    // 31 is the largest width that the five-bit field can state. The difference is 2^31 - 1 =
    // 2147483647 twips, the most a signed 32-bit number holds, and a twentieth of it is
    // 107374182.35.
    QTest::newRow("31-bit fields") << 8 << false << rect(31, -(qint64(1) << 30), (qint64(1) << 30) - 1, 0, 1) << button
        << QByteArray(R"("version": 8, "compressed": false, "width": 107374182.35, "height": 0.05, "background": "#FFFFFF")");
    QTest::newRow("no bits: an empty stage") << 8 << false << rect(0, 0, 0, 0, 0) << button
        << QByteArray(R"("version": 8, "compressed": false, "width": 0, "height": 0, "background": "#FFFFFF")");
    QTest::newRow("SetBackgroundColor") << 8 << false << Stage << tag(9, QByteArray("\x12\xAB\x05", 3)) + button
        << QByteArray(R"("version": 8, "compressed": false, "width": 100, "height": 50, "background": "#12AB05")");
    // The second tag comes after the button and would give #FF0000.
    QTest::newRow("the first SetBackgroundColor counts") << 8 << true << Stage
        << tag(9, QByteArray("\x00\x00\x00", 3)) + button + tag(9, QByteArray("\xFF\x00\x00", 3))
        << QByteArray(R"("version": 8, "compressed": true, "width": 100, "height": 50, "background": "#000000")");
}

void TestSwfInspect::header()
{
    QFETCH(int, version);
    QFETCH(bool, compressed);
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, tags);
    QFETCH(QByteArray, head);
    const QByteArray json = inspect(movie(version, tags + ShowFrame + EndTag, compressed, frame));
    QCOMPARE(json, line(R"([{"condition": "release", "url": "u", "window": "w", "method": "NONE", "fields": [], "kind": "link"}])", head));
    QCOMPARE(parsed(json).value(QLatin1String("version")).toInt(), version);
}

// What the reader hands the tool, field by field: what the JSON line cannot
// tell apart (no background and a white one, where the stage starts, GetURL
// and a GetURL2 of method 0) is kept apart here.
void TestSwfInspect::description_data()
{
    QTest::addColumn<QByteArray>("swf");
    QTest::addColumn<swf::MovieInfo>("expected");
    using Method = swf::GetUrl2::Method;
    const QString url = QStringLiteral("https://pay.example/sci?");

    // In order: version, compressed, stage, background, buttons, avm and frame links. The buttons
    // are left empty and added below, as each entry has members of its own.
    swf::MovieInfo payment{8, false, twips(0, 2000, 0, 1000), swf::Rgb{0x12, 0xAB, 0x05}, {}, 1, {}};
    // The kind is left at its default, which must match what the reader finds for a "_blank"
    // target. The empty second value is a known one, so it has to come back as empty and not as
    // known at run time.
    payment.buttons.push_back({QStringLiteral("release"), url, QStringLiteral("_blank"), Method::Post,
                               Fields{{QStringLiteral("PAYEE_NAME"), QStringLiteral("Shop")},
                                      {QStringLiteral("BAGGAGE_FIELDS"), QString()}}});
    QTest::newRow("a payment button")
        << movie(8, tag(9, QByteArray("\x12\xAB\x05", 3)) +
                        buttonOn(Release, push({"https://pay.example/sci?", "_blank"}) + assign("PAYEE_NAME", "Shop") +
                                              assign("BAGGAGE_FIELDS", "") + getUrl2(0x02) + EndAction) +
                        ShowFrame + EndTag)
        << payment;

    // No colour is expected here, where the JSON line would print white, so this row fails if the
    // default is filled in by the reader.
    swf::MovieInfo bare{5, true, twips(-200, 1800, 400, 1415), std::nullopt, {}, 1, {}};
    bare.buttons.push_back({QStringLiteral("release"), QStringLiteral("u"), QStringLiteral("w"), Method::None, {}});
    QTest::newRow("compressed, no background, the stage off the origin, GetURL")
        << movie(5, defineButton(1, getUrl("u", "w") + EndAction) + EndTag, true, rect(13, -200, 1800, 400, 1415))
        << bare;

    swf::MovieInfo white{8, false, twips(0, 2000, 0, 1000), swf::Rgb{0xFF, 0xFF, 0xFF}, {}, 1, {}};
    // The flag byte 0xC1 gives GET from its low bits and both load bits, so the kind has to be
    // named here.
    white.buttons.push_back({QStringLiteral("press"), QStringLiteral("u"), QStringLiteral("_self"), Method::Get, {}, swf::LinkKind::LoadVariables});
    white.buttons.push_back({QStringLiteral("rollOut+keyPress:27"), QStringLiteral("v"), QStringLiteral("w"),
                             Method::None, Fields{{QStringLiteral("a"), QStringLiteral("1")}}});
    QTest::newRow("a white background set, two events, GET with the load bits, method 0")
        << movie(8, tag(9, QByteArray("\xFF\xFF\xFF", 3)) +
                        defineButton2(2, {{0x0004, push({"u", "_self"}) + getUrl2(0xC1) + EndAction},
                                          {(27 << 9) | 0x0002, assign("a", "1") + push({"v", "w"}) + getUrl2(0x00) + EndAction}}) +
                        EndTag)
        << white;

    // Two names are looked up at run time. The value of "n" is used as the name of a field, so the
    // name is absent and its value "x" is known. The value of "v" is the URL. Both cases must keep
    // the known half.
    swf::MovieInfo unknown{8, false, twips(0, 2000, 0, 1000), std::nullopt, {}, 1, {}};
    unknown.buttons.push_back({QStringLiteral("release"), std::nullopt, QStringLiteral("_blank"), Method::Post,
                               Fields{{QStringLiteral("qty"), QStringLiteral("1")}, {std::nullopt, QStringLiteral("x")}}});
    QTest::newRow("values known at run time, and a number pushed")
        << movie(8, buttonOn(Release, push({"qty"}) + action(0x96, Bytes().u8(7).u32(1).data) + action(0x1D) +
                                          push({"n"}) + action(0x1C) + push({"x"}) + action(0x1D) + push({"v"}) +
                                          action(0x1C) + push({"_blank"}) + getUrl2(0x02) + EndAction) +
                        EndTag)
        << unknown;

    QTest::newRow("no button, no End tag") << movie(11, tag(9, QByteArray("\x00\x00\x00", 3)), false, rect(0, 0, 0, 0, 0))
                                           << swf::MovieInfo{11, false, twips(0, 0, 0, 0), swf::Rgb{0, 0, 0}, {}, 1, {}};
}

void TestSwfInspect::description()
{
    QFETCH(QByteArray, swf);
    QFETCH(swf::MovieInfo, expected);
    // Reads the bytes directly, without the JSON. The stage and colour members are compared one by
    // one, so a failure names the member.
    const swf::MovieInfo movie = swf::readMovie(swf, Name);
    QCOMPARE(movie.version, expected.version);
    QCOMPARE(movie.compressed, expected.compressed);
    QCOMPARE(movie.stage.xMin.value, expected.stage.xMin.value);
    QCOMPARE(movie.stage.xMax.value, expected.stage.xMax.value);
    QCOMPARE(movie.stage.yMin.value, expected.stage.yMin.value);
    QCOMPARE(movie.stage.yMax.value, expected.stage.yMax.value);
    // Checked on its own before the colours are looked at, because both sides must agree on having
    // one.
    QCOMPARE(movie.background.has_value(), expected.background.has_value());
    if (expected.background) {
        QCOMPARE(movie.background->r, expected.background->r);
        QCOMPARE(movie.background->g, expected.background->g);
        QCOMPARE(movie.background->b, expected.background->b);
    }
    // A failed QCOMPARE leaves the function, so the sizes checked here and inside the loop are
    // what keeps the indexing below within the lists that were read.
    QCOMPARE(movie.buttons.size(), expected.buttons.size());
    for (std::size_t i = 0; i < expected.buttons.size(); ++i) {
        const swf::ButtonLink &link = movie.buttons[i];
        const swf::ButtonLink &want = expected.buttons[i];
        QCOMPARE(link.condition, want.condition);
        QCOMPARE(shown(link.url), shown(want.url));
        QCOMPARE(shown(link.window), shown(want.window));
        QCOMPARE(int(link.method), int(want.method));
        QCOMPARE(link.fields.size(), want.fields.size());
        for (std::size_t f = 0; f < want.fields.size(); ++f) {
            QCOMPARE(shown(link.fields[f].first), shown(want.fields[f].first));
            QCOMPARE(shown(link.fields[f].second), shown(want.fields[f].second));
        }
        QCOMPARE(int(link.kind), int(want.kind));
    }
    QCOMPARE(movie.avm, expected.avm);
    QCOMPARE(movie.frameLinks.size(), expected.frameLinks.size());
}

void TestSwfInspect::strings_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("json");

    QTest::newRow("ASCII") << 5 << QByteArray("abc") << QStringLiteral("abc") << QByteArray(R"("abc")");
    // The byte E9 at the end is not valid UTF-8, so the text is read as Latin-1 and E9 becomes
    // U+00E9. In the next row C3 A9 is valid and gives the same letter from two bytes, so below
    // version 6 UTF-8 has to be tried first.
    QTest::newRow("Latin-1 below version 6") << 5 << QByteArray("caf\xE9") << QStringLiteral("caf\u00E9")
                                             << QByteArray("\"caf\xC3\xA9\"");
    QTest::newRow("UTF-8 below version 6 when valid") << 4 << QByteArray("caf\xC3\xA9") << QStringLiteral("caf\u00E9")
                                                      << QByteArray("\"caf\xC3\xA9\"");
    QTest::newRow("UTF-8 from version 6") << 6 << QByteArray("\xE2\x82\xAC 5") << QStringLiteral("\u20AC 5")
                                          << QByteArray("\"\xE2\x82\xAC 5\"");
    // FF can start nothing and C3 lacks its second byte, so each is replaced by one U+FFFD. From
    // version 6 on there is no falling back to Latin-1.
    QTest::newRow("bad UTF-8 from version 6 replaced") << 8 << QByteArray("a\xFF\xC3") << QStringLiteral("a\uFFFD\uFFFD")
                                                       << QByteArray("\"a\xEF\xBF\xBD\xEF\xBF\xBD\"");
    QTest::newRow("outside the basic plane") << 8 << QByteArray("\xF0\x9F\x98\x80") << QStringLiteral("\U0001F600")
                                             << QByteArray("\"\xF0\x9F\x98\x80\"");
    // The mark is kept as a character at the start of the text. In the JSON it is escaped, since
    // it cannot be seen in print.
    QTest::newRow("a byte-order mark is text") << 8 << QByteArray("\xEF\xBB\xBFx") << QStringLiteral("\uFEFFx")
                                               << QByteArray(R"("\ufeffx")");
    QTest::newRow("quote and backslash") << 8 << QByteArray(R"(a"b\c)") << QStringLiteral("a\"b\\c")
                                         << QByteArray(R"("a\"b\\c")");
    QTest::newRow("C0 controls") << 8 << QByteArray("\x1B[2J\n\t\r\b\f\x01") << QStringLiteral("\x1B[2J\n\t\r\b\f\x01")
                                 << QByteArray(R"("\u001b[2J\n\t\r\b\f\u0001")");
    // JSON itself does not ask for these to be escaped. U+0085 and U+009B are the two-byte
    // sequences C2 85 and C2 9B in the file; the row below gets the same kind of characters from
    // single bytes through Latin-1.
    QTest::newRow("DEL and C1 controls") << 8 << QByteArray("\x7F\xC2\x85\xC2\x9B") << QStringLiteral("\x7F\u0085\u009B")
                                         << QByteArray(R"("\u007f\u0085\u009b")");
    QTest::newRow("Latin-1 C1 below version 6") << 5 << QByteArray("\x9B\x85") << QStringLiteral("\u009B\u0085")
                                                << QByteArray(R"("\u009b\u0085")");
    QTest::newRow("line and paragraph separators") << 8 << QByteArray("\xE2\x80\xA8\xE2\x80\xA9")
                                                   << QStringLiteral("\u2028\u2029") << QByteArray(R"("\u2028\u2029")");
}

void TestSwfInspect::strings()
{
    QFETCH(int, version);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QByteArray, json);
    // The same string through GetURL, through Push, and through the constant pool.
    const QByteArray swf = movie(version, buttonOn(Release, getUrl(bytes, "w") + push({bytes, bytes}) + action(0x1D) +
                                                                constantPool({bytes}) +
                                                                action(0x96, QByteArray("\x08\x00", 2)) + push({"w"}) +
                                                                getUrl2(0x01) + EndAction) +
                                              EndTag);
    const QByteArray out = inspect(swf);
    // A line break in the text has to be escaped, so the one at the end stays the only one.
    QCOMPARE(out.count('\n'), 1);
    QVERIFY(out.endsWith('\n'));
    QVERIFY2(out.contains(R"({"condition": "release", "url": )" + json + R"(, "window": "w", "method": "NONE", "fields": [], "kind": "link"})"),
             out.constData());
    QVERIFY2(out.contains(R"("method": "GET", "fields": [[)" + json + ", " + json + R"(]], "kind": "link"})"), out.constData());
    // The output is also parsed and compared as text. That shows the escapes stand for the right
    // characters, which a comparison of bytes alone does not.
    const QJsonArray buttons = parsed(out).value(QLatin1String("buttons")).toArray();
    QCOMPARE(buttons.size(), 2);
    QCOMPARE(buttons[0].toObject().value(QLatin1String("url")).toString(), text);
    QCOMPARE(buttons[1].toObject().value(QLatin1String("url")).toString(), text);
    QCOMPARE(buttons[1].toObject().value(QLatin1String("fields")).toArray()[0].toArray()[1].toString(), text);
}

void TestSwfInspect::broken_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    const QString cut = QStringLiteral("the file is cut short");
    const QString tagOverrun = QStringLiteral("the file is damaged (a tag's contents run past the tag's end)");
    const QString listOverrun = QStringLiteral("the file is damaged (an action runs past the end of its action list)");
    const QString actionOverrun = QStringLiteral("the file is damaged (an action's contents run past the action's end)");
    const QByteArray good = movie(8, buttonOn(Release, getUrl("u", "w") + EndAction) + EndTag);
    const auto withLength = [](QByteArray swf, quint32 length) {
        swf.replace(4, 4, Bytes().u32(length).data);
        return swf;
    };

    QTest::newRow("empty") << QByteArray() << QStringLiteral("the file is empty");
    QTest::newRow("a GIF") << QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14) << QStringLiteral("it is not a SWF file");
    QTest::newRow("text") << QByteArray("FWx is not it") << QStringLiteral("it is not a SWF file");
    // The signature is compared in its exact case, so the movie is no SWF file although its layout
    // is unchanged.
    QTest::newRow("lower-case signature") << good.toLower() << QStringLiteral("it is not a SWF file");
    QTest::newRow("LZMA header without its stream") << QByteArray("ZWS\x0D\x20\x00\x00\x00", 8) << cut;
    // 12 bytes of header and length and two of the five property bytes.
    QTest::newRow("LZMA properties cut") << QByteArray("ZWS\x0D\x20\x00\x00\x00\x05\x00\x00\x00\x5D\x00", 14) << cut;
    QTest::newRow("signature only") << QByteArray("FWS") << cut;
    QTest::newRow("header without its length") << QByteArray("CWS\x08\x10\x00", 6) << cut;
    // The last three bytes are the End tag and the final byte of the button, so the cut falls
    // inside a tag. Two bytes fewer would have fallen between two tags and been read.
    QTest::newRow("length short of a tag") << withLength(good, quint32(good.size() - 3)) << cut;
    QTest::newRow("length short of the frame count") << withLength(good, 10) << cut;
    // F8 starts with five one bits, a field width of 31. The RECT then needs 5 + 4 * 31 = 129
    // bits, or 17 bytes, and two are there.
    QTest::newRow("frame RECT cut") << Bytes().raw("FWS").u8(8).u32(10).u8(0xF8).u8(0).data << cut;
    // The stage takes one byte and the rate two, which leaves a single byte for the frame count.
    QTest::newRow("frame count cut") << Bytes().raw("FWS").u8(8).u32(12).raw(rect(0, 0, 0, 0, 0)).u16(0).u8(1).data << cut;
    QTest::newRow("tag header cut") << movie(8, QByteArray("\x40", 1)) << cut;
    // The first two bytes have 3F in their low six bits, so a four-byte length should follow, but
    // two bytes are there.
    QTest::newRow("long tag header cut") << movie(8, QByteArray("\x7F\x08\x10\x00", 4)) << cut;
    QTest::newRow("tag length beyond the end") << movie(8, tag(2, "abcdef").chopped(2)) << cut;
    // The claimed length would overflow if it were added to a 32-bit position. It has to be
    // compared with what is left.
    QTest::newRow("long tag length beyond the end") << movie(8, Bytes().u16(2 << 6 | 0x3F).u32(0xFFFFFFFF).raw("ab").data) << cut;
    QTest::newRow("bad zlib") << Bytes().raw("CWS").u8(8).u32(40).raw("not a zlib stream at all").data
                              << QStringLiteral("the file is damaged (its compressed data is not a valid zlib stream)");
    // The last byte belongs to the checksum that closes a zlib stream, so the movie inflates in
    // full and still has to be refused.
    QTest::newRow("zlib checksum wrong") << [&] {
        QByteArray swf = movie(8, EndTag, true);
        swf[swf.size() - 1] = static_cast<char>(swf.back() ^ 0x01);
        return swf;
    }() << QStringLiteral("the file is damaged (its compressed data is not a valid zlib stream)");
    QTest::newRow("SetBackgroundColor of two bytes") << movie(8, tag(9, "\x01\x02") + EndTag) << tagOverrun;
    QTest::newRow("DefineButton records without their end")
        << movie(8, tag(7, Bytes().u16(1).u8(0x0F).u16(1).u16(1).raw(Matrix).data) + EndTag) << tagOverrun;
    // The offset counts from its own field at byte 3 of the body, so 40 points far behind the six
    // bytes there are.
    QTest::newRow("DefineButton2 action offset beyond its tag")
        << movie(8, tag(34, Bytes().u16(2).u8(0).u16(40).u8(0).data) + EndTag) << tagOverrun;
    // The offset 3 is right: two bytes for itself and one for the empty list of characters. The
    // record then claims 100 bytes and has five.
    QTest::newRow("BUTTONCONDACTION larger than its tag")
        << movie(8, tag(34, Bytes().u16(2).u8(0).u16(3).u8(0).u16(100).u16(Release).raw(EndAction).data) + EndTag)
        << tagOverrun;
    // A size of 2 would place the next record inside the header of this one. Anything from 1 to 3
    // is too small, while 0 marks the last record.
    QTest::newRow("BUTTONCONDACTION smaller than its header")
        << movie(8, tag(34, Bytes().u16(2).u8(0).u16(3).u8(0).u16(2).u16(Release).raw(EndAction).data) + EndTag)
        << tagOverrun;
    QTest::newRow("BUTTONCONDACTION header cut")
        << movie(8, tag(34, Bytes().u16(2).u8(0).u16(3).u8(0).u16(0).u8(8).data) + EndTag) << tagOverrun;
    // The action claims 200 bytes, and the last record ends with its tag. The End tag behind it
    // shows that the limit is the tag and not the file.
    QTest::newRow("action length beyond its record (DefineButton2)")
        << movie(8, buttonOn(Release, Bytes().u8(0x83).u16(200).text("u").text("w").u8(0).data) + EndTag) << listOverrun;
    QTest::newRow("action length beyond its record (DefineButton)")
        << movie(8, defineButton(1, Bytes().u8(0x96).u16(9).u8(0).text("u").data) + EndTag) << listOverrun;
    QTest::newRow("action length cut") << movie(8, buttonOn(Release, QByteArray("\x96\x01", 2)) + EndTag) << listOverrun;
    // The first record leaves two bytes for a body of five. The bytes missing are there in the
    // tag, as they belong to the second record, so this fails just when each record is bounded by
    // its own size.
    QTest::newRow("first of two records: action beyond it")
        << movie(8, defineButton2(2, {{Release, QByteArray("\x96\x05\x00\x00u", 5)}, {0x0001, EndAction}}) + EndTag)
        << listOverrun;
    // The action is followed directly by the End tag, whose bytes are zero. A search for the NUL
    // that ran past the action would find one there and take the string as complete.
    QTest::newRow("pushed string without its NUL") << movie(8, buttonOn(Release, action(0x96, QByteArray("\x00url", 4))) + EndTag)
                                                   << actionOverrun;
    QTest::newRow("pushed integer cut") << movie(8, buttonOn(Release, action(0x96, QByteArray("\x07\x01\x00", 3))) + EndTag)
                                        << actionOverrun;
    QTest::newRow("constant index cut") << movie(8, buttonOn(Release, action(0x96, QByteArray("\x09\x01", 2))) + EndTag)
                                        << actionOverrun;
    // The size of an unknown type is not known either, so the values behind it cannot be found and
    // the push cannot be skipped in part.
    QTest::newRow("pushed value of an unknown type")
        << movie(8, buttonOn(Release, action(0x96, QByteArray("\x0Bxy", 3))) + EndTag)
        << QStringLiteral("the file is damaged (an ActionPush holds a value of an unknown type)");
    // The count says three and two strings are there. The literal is split so that the letter a is
    // not taken into the hexadecimal escape before it.
    QTest::newRow("constant pool with fewer strings than it counts")
        << movie(8, buttonOn(Release, action(0x88, QByteArray("\x03\x00" "a\0b\0", 6))) + EndTag) << actionOverrun;
    QTest::newRow("GetURL2 without its flag byte") << movie(8, buttonOn(Release, push({"u", "w"}) + action(0x9A)) + EndTag)
                                                   << actionOverrun;
    QTest::newRow("GetURL without its target") << movie(8, buttonOn(Release, action(0x83, QByteArray("url\0", 4))) + EndTag)
                                               << actionOverrun;
}

void TestSwfInspect::broken()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QCOMPARE(reasonOf(bytes), QStringLiteral("Could not read button.swf: ") + reason);
}

void TestSwfInspect::cutAtEveryByte_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("compressed");
    QTest::newRow("FWS") << 8 << false;
    QTest::newRow("CWS") << 8 << true;
    QTest::newRow("FWS version 4") << 4 << false;
}

// Players read a file shorter than its header says as far as it goes: cut
// between two tags, it is the movie of the tags before (no End tag needed);
// cut inside one, it is cut short.
void TestSwfInspect::cutAtEveryByte()
{
    QFETCH(int, version);
    QFETCH(bool, compressed);
    // One link from the DefineButton and two from the DefineButton2, with short and long headers
    // in otherTags, so that cuts fall into many kinds of structure.
    const QByteArray tags = tag(9, QByteArray("\x10\x20\x30", 3)) + otherTags() +
                            defineButton(1, assign("a", "1") + push({"u", "w"}) + getUrl2(0x02) + EndAction) +
                            defineButton2(2, {{0x0004, constantPool({"n", "v", "u2"}) + action(0x96, QByteArray("\x08\x00\x09\x01\x00", 5)) +
                                                           action(0x1D) + getUrl("u", "_self") + EndAction},
                                              {Release, push({"u", "_blank"}) + getUrl2(0x01) + EndAction}}) +
                            ShowFrame + EndTag;
    const QByteArray swf = movie(version, tags, compressed);
    const QJsonArray whole = parsed(inspect(swf)).value(QLatin1String("buttons")).toArray();
    QCOMPARE(whole.size(), 3); // the file read whole
    QCOMPARE(reasonOf(QByteArray()), QStringLiteral("Could not read button.swf: the file is empty"));
    // Where each tag ends in the FWS form, and the buttons read by then (the
    // DefineButton has one link, the DefineButton2 two).
    QMap<qsizetype, int> ends;
    // The end of the frame count. A file cut here has no tags at all and is a movie with no
    // buttons, so it is the first length that can be read.
    const qsizetype first = 8 + Stage.size() + 4;
    int buttons = 0;
    ends.insert(first, 0);
    // Walks the uncompressed tags by their headers alone, with helpers that are not the reader's.
    // A long header adds four bytes before the body is stepped over, and the position reached is
    // stored as a length at which a cut is allowed.
    for (qsizetype at = 0; at < tags.size();) {
        const int code = swftest::u16(tags, at) >> 6;
        qsizetype length = swftest::u16(tags, at) & 0x3F;
        at += 2;
        if (length == 0x3F) {
            length = swftest::u32(tags, at);
            at += 4;
        }
        at += length;
        // Code 7 is the DefineButton and 34 the DefineButton2. The running count is how many
        // entries the shortened movie must show.
        buttons += code == 7 ? 1 : code == 34 ? 2 : 0;
        ends.insert(first + at, buttons);
    }
    int read = 0;
    // Starts at 1 because an empty file has another reason, checked above, and stops before the
    // full size, which was read into "whole".
    for (qsizetype length = 1; length < swf.size(); ++length) {
        const QString reason = reasonOf(swf.first(length));
        if (!compressed) {
            if (ends.contains(length)) {
                QCOMPARE(reason, QStringLiteral("(read without an error)"));
                // The entries must equal the first ones of the whole movie. A cut must not change
                // or drop a button that was complete.
                QCOMPARE(parsed(inspect(swf.first(length))).value(QLatin1String("buttons")).toArray(),
                         QJsonArray::fromVariantList(whole.toVariantList().first(ends.value(length))));
            } else {
                QCOMPARE(reason, QStringLiteral("Could not read button.swf: the file is cut short"));
            }
            continue;
        }
        // Compressed: where the inflated bytes end follows the stream's blocks.
        if (reason == QStringLiteral("(read without an error)")) {
            ++read;
            const QJsonArray buttons = parsed(inspect(swf.first(length))).value(QLatin1String("buttons")).toArray();
            // How many buttons a shortened stream yields cannot be worked out from the length, so
            // they are just required to be the first ones of the whole list.
            QVERIFY(buttons.size() <= whole.size());
            QCOMPARE(buttons, QJsonArray::fromVariantList(whole.toVariantList().first(buttons.size())));
        } else {
            QCOMPARE(reason, QStringLiteral("Could not read button.swf: the file is cut short"));
        }
    }
    // At least half of the cuts must be refused. Without this the branch above would also pass if
    // each shortened stream were read without an error.
    if (compressed)
        QVERIFY(read < swf.size() / 2);
}

// Every byte of a small button set to values that mean something to the
// format: an error, or a line that is JSON with the keys in order.
void TestSwfInspect::everyByteChanged()
{
    const QByteArray swf =
        movie(8, tag(9, QByteArray("\x10\x20\x30", 3)) +
                     defineButton2(2, {{0x0004, constantPool({"n", "v"}) + action(0x96, QByteArray("\x08\x00\x09\x01\x00", 5)) +
                                                    action(0x1D) + getUrl("u", "_self") + EndAction},
                                       {Release, push({"u", "_blank"}) + getUrl2(0x01) + EndAction}}) +
                     ShowFrame + EndTag);
    // In the order they are printed. The keys avm and frameLinks, which come after them, are not
    // checked here.
    const QList<QByteArray> keys{"file", "version", "compressed", "width", "height", "background", "buttons"};
    int errors = 0, results = 0;
    for (qsizetype at = 0; at < swf.size(); ++at) {
        // 3F is the mark for a long tag header, 80 the first action code with a length and 9A is
        // GetURL2. 00 ends strings, lists and movies, and FF gives the largest value in any field.
        for (int value : {0x00, 0x01, 0x3F, 0x7F, 0x80, 0x9A, 0xFF}) {
            QByteArray changed = swf;
            changed[at] = static_cast<char>(value);
            QByteArray json;
            try {
                json = inspect(changed);
            } catch (const swf::Error &error) {
                // The tool prints the message as one line, so a changed byte must not bring a line
                // break into it.
                QVERIFY(!error.message().contains(QLatin1Char('\n')));
                ++errors;
                continue;
            }
            ++results;
            QVERIFY2(json.endsWith('\n') && json.count('\n') == 1, json.constData());
            QVERIFY2(!parsed(json).isEmpty(), json.constData());
            qsizetype last = -1;
            for (const QByteArray &key : keys) {
                const qsizetype found = json.indexOf("\"" + key + "\": ");
                // A key that is missing is found at -1, which is not beyond the last position
                // either, so the one test covers both a lost key and a wrong order.
                QVERIFY2(found > last, json.constData());
                last = found;
            }
        }
    }
    // Both outcomes must have occurred, or one half of the loop has checked nothing.
    QVERIFY(errors > 0 && results > 0);
}

// A compressed movie is bounded by what it inflates to, whatever its header says.
void TestSwfInspect::inflatedSizeBounded()
{
    z_stream stream{};
    QCOMPARE(deflateInit(&stream, Z_BEST_SPEED), Z_OK);
    QByteArray packed;
    const QByteArray zeros(1024 * 1024, '\0');
    // 257 rounds of 1 MiB, one more than the limit. Zeros pack so well that the test needs little
    // memory for its own file.
    for (int i = 0; i <= 256; ++i) {
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
        stream.avail_in = uInt(zeros.size());
        do {
            char out[65536];
            stream.next_out = reinterpret_cast<Bytef *>(out);
            stream.avail_out = sizeof out;
            deflate(&stream, i == 256 ? Z_FINISH : Z_NO_FLUSH);
            // Adds just the part of the buffer that was written. A buffer filled to the last byte
            // means that there may be more to fetch, so the inner loop repeats; once it is not
            // full, deflate has used up the input.
            packed.append(out, qsizetype(sizeof out - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    // A header that claims more than the bound reads up to it, then stops.
    const QByteArray swf = Bytes().raw("CWS").u8(8).u32(0xFFFFFFFF).raw(packed).data;
    QCOMPARE(reasonOf(swf), QStringLiteral("Could not read button.swf: the movie inflates to more than 256 MiB, more than is read here"));
    // A header that claims 100 bytes reads 92 of them (a stage of no bits,
    // the frame fields, then zeros: End tags), and no further.
    const QJsonObject small = parsed(inspect(Bytes().raw("CWS").u8(8).u32(100).raw(packed).data));
    // The default of -1 tells a stage of width 0 from a line without a width.
    QCOMPARE(small.value(QLatin1String("width")).toInt(-1), 0);
    QCOMPARE(small.value(QLatin1String("buttons")).toArray().size(), 0);
}

// One long constant assigned over and over would make megabytes of JSON
// from kilobytes of file.
void TestSwfInspect::repeatedTextBounded()
{
    // Close to the most that a pool can hold, as the action's length has 16 bits.
    const QByteArray longText(60000, 'x');
    QByteArray assignments;
    // Pushes pool entry 0 twice, so the long text is both name and value. Eight bytes in the file
    // thus stand for 120000 bytes of text: 150 of them make 18000000, over the limit of 16777216,
    // and the 100 used below make 12000000.
    const QByteArray assignment = action(0x96, QByteArray("\x08\x00\x08\x00", 4)) + action(0x1D);
    for (int i = 0; i < 150; ++i)
        assignments += assignment;
    const QByteArray tooMuch = movie(8, buttonOn(Release, constantPool({longText}) + assignments + getUrl("u", "w") + EndAction) + EndTag);
    QCOMPARE(reasonOf(tooMuch), QStringLiteral("Could not read button.swf: its buttons hold more than 16 MiB of text, more than is read here"));
    // Fewer of them read, every field there.
    const QByteArray fewer = movie(8, buttonOn(Release, constantPool({longText}) + assignments.first(assignment.size() * 100) +
                                                            getUrl("u", "w") + EndAction) + EndTag);
    QCOMPARE(parsed(inspect(fewer)).value(QLatin1String("buttons")).toArray()[0].toObject()
                 .value(QLatin1String("fields")).toArray().size(), 100);
    // A million and more assignments of a byte each, with no GetURL after them.
    const QByteArray manyFields = movie(8, buttonOn(Release, QByteArray(1100000, '\x1D') + EndAction) + EndTag);
    // The stack is empty, so the variables have neither a known text nor a link that would list
    // them. They are counted all the same while the actions are read, which bounds the memory and
    // not just the output.
    QCOMPARE(reasonOf(manyFields), QStringLiteral("Could not read button.swf: its buttons hold more than 16 MiB of text, more than is read here"));
}

void TestSwfInspect::fileErrors_data()
{
    // Names what the test puts at the path before reading it. For "missing" nothing is created.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "missing" << "the file does not exist";
    QTest::newRow("folder") << "folder" << "it is a folder, not a SWF file";
    QTest::newRow("empty") << "empty" << "the file is empty";
    QTest::newRow("not a SWF") << "text" << "it is not a SWF file";
    QTest::newRow("one byte over 256 MiB") << "huge" << "the file is larger than 256 MiB, more than is read here";
#ifdef Q_OS_UNIX
    QTest::newRow("pipe") << "pipe" << "it is not a regular file";
#endif
}

void TestSwfInspect::fileErrors()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("in.swf"));
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("in.swf")));
    if (kind == QLatin1String("empty"))
        QVERIFY(writeFile(path, {}));
    if (kind == QLatin1String("text"))
        QVERIFY(writeFile(path, "hello\n"));
    if (kind == QLatin1String("huge")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file starts like a SWF, so the refusal has to come from its size and not from its
        // signature.
        QCOMPARE(file.write("FWS\x08"), qint64(4));
        QVERIFY(file.resize((qint64(256) << 20) + 1)); // sparse: no disk space taken
    }
#ifdef Q_OS_UNIX
    if (kind == QLatin1String("pipe"))
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0); // opening it would wait for a writer
#endif
    try {
        (void)tollendar::inspectFile(path);
        QFAIL("read without an error");
    } catch (const swf::Error &error) {
        // The message names the path with the separators of the system, as the tool shows it.
        QCOMPARE(error.message(), QStringLiteral("Could not read %1: %2").arg(QDir::toNativeSeparators(path), reason));
    }
}

// The file named as the tool names files: absolute, native separators; a
// name with a quote, a backslash or a line break stays one JSON line.
void TestSwfInspect::inspectFileLine()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
#ifdef Q_OS_UNIX
    const QString name = QStringLiteral("quote\" back\\slash\nline.swf");
    // A raw literal, so these are the characters as they must stand in the JSON: the backslash and
    // the n are two characters there, while the name itself holds a real line break.
    const QByteArray shownName = R"(quote\" back\\slash\nline.swf)";
#else
    const QString name = QStringLiteral("plain.swf");
    const QByteArray shownName = "plain.swf";
#endif
    QVERIFY(writeFile(dir.filePath(name), movie(6, tag(9, QByteArray("\xFF\x80\x00", 3)) +
                                                      buttonOn(Release, assign("k", "v") + push({"u", "_blank"}) +
                                                                            getUrl2(0x02) + EndAction) +
                                                      EndTag, true)));
    const auto expected = [&shownName](const QString &folder) {
        // The folder ends in a separator, and each backslash is doubled as JSON needs it. This
        // matters where the native separator is a backslash.
        QByteArray shownFolder = QDir::toNativeSeparators(folder + QLatin1Char('/')).toUtf8();
        shownFolder.replace('\\', "\\\\");
        return R"({"file": ")" + shownFolder + shownName +
               R"(", "version": 6, "compressed": true, "width": 100, "height": 50, "background": "#FF8000", )"
               R"("buttons": [{"condition": "release", "url": "u", "window": "_blank", "method": "POST", )"
               R"("fields": [["k", "v"]], "kind": "link"}], "avm": 1, "frameLinks": []})"
               "\n";
    };
    QCOMPARE(tollendar::inspectFile(dir.filePath(name)), expected(QDir(dir.path()).absolutePath()));
    // A relative name is shown absolute.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    // Asked for again after the change, because the system may give the folder another path than
    // the one it was entered by, for example when a link is part of it.
    const QString current = QDir::currentPath();
    const QByteArray relative = tollendar::inspectFile(name);
    // The folder is set back before anything is compared. A failed QCOMPARE returns at once and
    // would leave the other tests running in a folder that is deleted with dir.
    QVERIFY(QDir::setCurrent(before));
    QCOMPARE(relative, expected(current));
}

void TestSwfInspect::writerRoundTrip_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("JPEG") << "browser-button.jpg" << 97 << 41;
    QTest::newRow("GIF") << "browser-transparent.gif" << 60 << 36;
}

// The payment button this project writes, read back: what a click posts.
void TestSwfInspect::writerRoundTrip()
{
    QFETCH(QString, picture);
    QFETCH(int, width);
    QFETCH(int, height);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString picturePath = dir.filePath(picture);
    QVERIFY(QFile::copy(QStringLiteral(TOLLENDAR_TEST_DATA_DIR "/") + picture, picturePath));
    tollendar::ButtonSettings settings;
    // The values are chosen to pass through both the writer and the JSON: quotes, an ampersand,
    // angle brackets and a percent sign, letters beyond ASCII, a tab, and a line separator that
    // has to be escaped.
    settings.productname = QStringLiteral("Caf\u00E9 & \"Tea\" <50%>");
    settings.price = QStringLiteral("12.50");
    settings.email = QStringLiteral("1234567");
    settings.returnurl = QStringLiteral("https://shop.example/thanks?a=1&b=\u00FC");
    settings.vendor = QStringLiteral("line\tbreak\u2028here");
    settings.But_Name = picturePath;
    settings.PanelSWFBackColor = {0x12, 0x34, 0xAB};
    const QString swfPath = dir.filePath(QStringLiteral("button.swf"));
    tollendar::writePaymentButton(settings, std::nullopt, swfPath);

    const QByteArray json = tollendar::inspectFile(swfPath);
    const QJsonObject movie = parsed(json);
    QCOMPARE(movie.value(QLatin1String("file")).toString(), QDir::toNativeSeparators(swfPath));
    QCOMPARE(movie.value(QLatin1String("version")).toInt(), 8);
    // Whether the writer compresses is not laid down here. The flag just has to agree with the
    // signature that the file really has.
    QCOMPARE(movie.value(QLatin1String("compressed")).toBool(), testfiles::readFile(swfPath).startsWith("CWS"));
    // The stage of the button is expected to be as large as its picture.
    QCOMPARE(movie.value(QLatin1String("width")).toDouble(), double(width));
    QCOMPARE(movie.value(QLatin1String("height")).toDouble(), double(height));
    QCOMPARE(movie.value(QLatin1String("background")).toString(), QStringLiteral("#1234AB"));
    const QJsonArray buttons = movie.value(QLatin1String("buttons")).toArray();
    QCOMPARE(buttons.size(), 1);
    const QJsonObject click = buttons[0].toObject();
    QCOMPARE(click.value(QLatin1String("condition")).toString(), QStringLiteral("release"));
    QCOMPARE(click.value(QLatin1String("url")).toString(), QString::fromUtf8(tollendar::SciEndpointUrl));
    QCOMPARE(click.value(QLatin1String("window")).toString(), QStringLiteral("_blank"));
    QCOMPARE(click.value(QLatin1String("method")).toString(), QStringLiteral("POST"));
    QList<std::pair<QString, QString>> fields;
    for (const QJsonValue &field : click.value(QLatin1String("fields")).toArray())
        fields.append({field.toArray()[0].toString(), field.toArray()[1].toString()});
    // Compares names, values and order with the list that the settings give, so a field that is
    // lost, added or moved fails.
    QCOMPARE(fields, tollendar::paymentFields(settings));
    // Guards the comparison above, which would also hold if both lists lacked the product name.
    QVERIFY(fields.contains(std::pair(QStringLiteral("PAYEE_NAME"), settings.productname)));
}

void TestSwfInspect::tool_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("reason"); // empty: the line of inspectFile on standard output

    // Version 7 reads text as UTF-8, and the ESC in a value must reach the output escaped. The
    // movie is compressed, so the row for a cut file breaks off inside the zlib stream.
    const QByteArray swf = movie(7, tag(9, QByteArray("\x00\x80\xFF", 3)) + otherTags() +
                                        defineButton2(2, {{0x0004, push({"https://a.example/\u00E9", "_blank"}) + getUrl2(0x02) + EndAction},
                                                          {Release, assign("k", "v\x1B") + getUrl("u", "w") + EndAction}}) +
                                        ShowFrame + EndTag, true);
    QTest::newRow("a button") << swf << 0 << QString();
    QTest::newRow("cut short") << swf.first(swf.size() / 2) << 1 << QStringLiteral("the file is cut short");
    QTest::newRow("not a SWF") << QByteArray("GIF89a") << 1 << QStringLiteral("it is not a SWF file");
    // No bytes stand for no file: the test writes one just when there is something to write.
    QTest::newRow("missing") << QByteArray() << 1 << QStringLiteral("the file does not exist");
}

// tollendar-make --inspect prints the reader's line, or one error line and exit 1.
void TestSwfInspect::tool()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, exitCode);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("in.swf"));
    if (!bytes.isEmpty())
        QVERIFY(writeFile(path, bytes));
    // The file is given by its bare name with the folder as working directory, while the expected
    // texts below use the full path, so the tool has to make it absolute.
    const testfiles::Finished run = testfiles::runTool({QStringLiteral("--inspect"), QStringLiteral("in.swf")}, dir.path());
    QCOMPARE(run.exitCode, exitCode);
    const QString &out = run.out;
    const QString &err = run.err;
    if (reason.isEmpty()) {
        // Standard output and standard error are kept apart: a result leaves the error stream
        // empty, and a failure leaves the output empty, so a script can use the output without
        // looking for messages in it.
        QCOMPARE(err, QString());
        QCOMPARE(out, QString::fromUtf8(tollendar::inspectFile(path)));
        // A check on the row itself: the two records of the button are both there.
        QCOMPARE(parsed(out.toUtf8()).value(QLatin1String("buttons")).toArray().size(), 2);
    } else {
        QCOMPARE(out, QString());
        QCOMPARE(err, QStringLiteral("tollendar-make: Could not read %1: %2\n").arg(QDir::toNativeSeparators(path), reason));
    }
}

// The tool on the reader's seed files, byte for byte the lines recorded in
// tests/data/inspect (the browser test checks those against swf-parser and
// avm1-parser), the file named by its bare name: the same on every system,
// the Windows tool under Wine included.
void TestSwfInspect::corpusAsRecorded_data()
{
    QTest::addColumn<QString>("seed");
    QTest::addColumn<QString>("recorded");
    const QDir recorded(QStringLiteral(TOLLENDAR_TEST_DATA_DIR "/inspect"));
    const QStringList names = recorded.entryList({QStringLiteral("*.json")}, QDir::Files);
    // With the folder missing or empty the table would have no rows for the test to compare, so a
    // smallest number of files is asked for.
    QVERIFY(names.size() >= 8);
    for (const QString &name : names) {
        // Cuts the five characters of ".json", so each recorded line finds the seed of the same
        // name.
        const QString seed = name.chopped(5) + QStringLiteral(".swf");
        QTest::newRow(qPrintable(seed)) << QStringLiteral(TOLLENDAR_TEST_DATA_DIR "/../../fuzz/corpus/swfreader/") + seed
                                        << recorded.filePath(name);
    }
}

void TestSwfInspect::corpusAsRecorded()
{
    QFETCH(QString, seed);
    QFETCH(QString, recorded);
    const testfiles::Finished run = testfiles::runTool({QStringLiteral("--inspect"), seed}, QDir::tempPath());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    QByteArray line = run.out.toUtf8(); // the system's line end read as "\n"
    const QByteArray head = "{\"file\": \"";
    QVERIFY(line.startsWith(head));
    // Searches for the text from the closing quote of the file name to the next key. That is where
    // the path ends, whatever separators or escapes it holds.
    const qsizetype end = line.indexOf("\", \"version\": ");
    QVERIFY(end > 0);
    // Replaces just the path between the two places found. A line that starts {"file":
    // "/some/folder/a.swf" becomes {"file": "a.swf", which does not depend on where the sources
    // lie.
    line.replace(head.size(), end - head.size(), QFileInfo(seed).fileName().toUtf8());
    QCOMPARE(line, testfiles::readFile(recorded));
}

// ---- the byte cursor under the reader and the JPEG walk --------------------

void TestSwfInspect::cursorFields()
{
    // The length is given because the bytes hold NULs, at which a plain literal would stop. The
    // literal is split so that "ab" is not read as part of the escape before it.
    const QByteArray bytes("\x34\x12\x78\x56\x34\x12\x12\x34" "ab\0\0c\xFF\x01", 15);
    swf::ByteCursor in(bytes, "overrun");
    QCOMPARE(in.u16(), std::uint16_t(0x1234)); // little-endian
    QCOMPARE(in.u32(), std::uint32_t(0x12345678));
    QCOMPARE(in.u16BigEndian(), std::uint16_t(0x1234));
    // Two, four and two bytes have been read.
    QCOMPARE(in.position(), qsizetype(8));
    // The NUL is passed but not returned. The next call therefore starts on the second NUL and
    // gives an empty string, which is a valid one.
    QCOMPARE(in.string(), QByteArrayView("ab"));
    QCOMPARE(in.string(), QByteArrayView(""));
    QCOMPARE(in.peek(), std::uint8_t('c'));
    // Returns how many bytes were passed and stops on the byte looked for, so the u8 after it
    // reads that FF.
    QCOMPARE(in.skipTo(0xFF), qsizetype(1)); // 'c'
    QCOMPARE(in.u8(), std::uint8_t(0xFF));
    // One byte is left and it is not FF. Finding nothing is no error: the cursor goes to the end
    // and counts what it passed, and at the end it counts 0.
    QCOMPARE(in.skipTo(0xFF), qsizetype(1)); // none left: all passed
    QVERIFY(in.atEnd());
    QCOMPARE(in.skipTo(0xFF), qsizetype(0));
    // A part reads only its own bytes, and the whole goes on after it.
    swf::ByteCursor whole(bytes, "overrun");
    // Taking a part moves the whole past it at once, before the part has been read. The two can
    // then be read in either order, as the mixed calls below do.
    swf::ByteCursor part = whole.take(3, "part");
    QCOMPARE(whole.u8(), std::uint8_t(0x56));
    QCOMPARE(part.u16(), std::uint16_t(0x1234));
    QCOMPARE(part.u8(), std::uint8_t(0x78));
    QVERIFY(part.atEnd());
    // A new cursor counts from its own start, so the position is 0 although the bytes lie further
    // on, and the whole is at its end without having read them.
    QCOMPARE(whole.rest("rest").position(), qsizetype(0));
    QVERIFY(whole.atEnd());
}

void TestSwfInspect::cursorBounds_data()
{
    using Read = std::function<void(swf::ByteCursor &)>;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Read>("read");
    QTest::addColumn<QString>("reason"); // empty: read without a refusal

    QTest::newRow("u8 of nothing") << QByteArray() << Read([](swf::ByteCursor &in) { in.u8(); }) << "overrun";
    QTest::newRow("peek of nothing") << QByteArray() << Read([](swf::ByteCursor &in) { (void)in.peek(); }) << "overrun";
    QTest::newRow("u16 of one byte") << QByteArray("\x01") << Read([](swf::ByteCursor &in) { in.u16(); }) << "overrun";
    QTest::newRow("big-endian u16 of one byte") << QByteArray("\x01")
                                                << Read([](swf::ByteCursor &in) { in.u16BigEndian(); }) << "overrun";
    QTest::newRow("u32 of three bytes") << QByteArray("\x01\x02\x03") << Read([](swf::ByteCursor &in) { in.u32(); })
                                        << "overrun";
    QTest::newRow("skip to the end") << QByteArray("abc") << Read([](swf::ByteCursor &in) { in.skip(3); }) << "";
    QTest::newRow("skip past the end") << QByteArray("abc") << Read([](swf::ByteCursor &in) { in.skip(4); }) << "overrun";
    // A negative count must be refused as well. A check that compares just with the bytes left
    // would let it through and move the cursor in front of its data.
    QTest::newRow("skip backwards") << QByteArray("abc") << Read([](swf::ByteCursor &in) { in.skip(-1); }) << "overrun";
    // The position right behind the last byte is allowed, being where a cursor that has read
    // everything stands.
    QTest::newRow("seek to the end") << QByteArray("abc") << Read([](swf::ByteCursor &in) { in.seek(3); }) << "";
    QTest::newRow("seek past the end") << QByteArray("abc") << Read([](swf::ByteCursor &in) { in.seek(4); }) << "overrun";
    QTest::newRow("seek before the start") << QByteArray("abc") << Read([](swf::ByteCursor &in) { in.seek(-1); })
                                           << "overrun";
    QTest::newRow("a string without its NUL") << QByteArray("abc")
                                              << Read([](swf::ByteCursor &in) { (void)in.string(); }) << "overrun";
    QTest::newRow("a string of nothing") << QByteArray() << Read([](swf::ByteCursor &in) { (void)in.string(); })
                                         << "overrun";
    QTest::newRow("take more than is left") << QByteArray("abc")
                                            << Read([](swf::ByteCursor &in) { (void)in.take(4, "part"); }) << "overrun";
    // The part holds two bytes and the whole four, so a skip of three is stopped by the part's own
    // end. The reason is the part's, which lets the messages name the structure that was too
    // short.
    QTest::newRow("a part gives its own reason") << QByteArray("abcd")
                                                 << Read([](swf::ByteCursor &in) { in.take(2, "part").skip(3); })
                                                 << "part";
    // The NUL is in the data, one byte behind the part, and must not be found.
    QTest::newRow("a part's string ends with the part")
        << QByteArray("ab\0", 3) << Read([](swf::ByteCursor &in) { (void)in.take(2, "part").string(); }) << "part";
    QTest::newRow("the rest of an empty range") << QByteArray()
                                                << Read([](swf::ByteCursor &in) { (void)in.rest("rest").string(); })
                                                << "rest";
}

void TestSwfInspect::cursorBounds()
{
    using Read = std::function<void(swf::ByteCursor &)>;
    QFETCH(QByteArray, bytes);
    QFETCH(Read, read);
    QFETCH(QString, reason);
    swf::ByteCursor in(bytes, "overrun");
    // Stays empty when nothing is thrown, and so matches the rows that expect no refusal. The
    // cursor throws swf::Refusal with a bare reason, not the swf::Error with the file's name that
    // the tests of whole movies catch.
    QString refused;
    try {
        read(in);
    } catch (const swf::Refusal &refusal) {
        refused = refusal.reason;
    }
    QCOMPARE(refused, reason);
}

// Starts the test with a QCoreApplication, so no display is needed. The class with Q_OBJECT is
// defined in this source and not in a header, which is why moc's output has to be included after
// it.
QTEST_GUILESS_MAIN(TestSwfInspect)
#include "tst_swfinspect.moc"
