#pragma once

// The tests' own SWF reader, written from the file format and kept apart from
// the program's reader, so that the tests judge the writer from outside:
// enough to walk the header, the tags, the action records and the shapes of
// the files this program writes. It checks what it reads, so a malformed file
// fails the test rather than being read leniently.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <zlib.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace swftest {

// Bytes written out by value, as the format's tables give them.
inline QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

inline std::uint16_t u16(const QByteArray &b, qsizetype at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b.at(at)) |
                                      (static_cast<unsigned char>(b.at(at + 1)) << 8));
}

inline std::uint32_t u32(const QByteArray &b, qsizetype at)
{
    return static_cast<std::uint32_t>(u16(b, at)) | (static_cast<std::uint32_t>(u16(b, at + 2)) << 16);
}

// The zlib stream inflated, or nothing when it is not exactly expectedSize bytes.
inline QByteArray inflate(const QByteArray &compressed, qsizetype expectedSize)
{
    QByteArray out(expectedSize, '\0');
    uLongf size = static_cast<uLongf>(expectedSize);
    const int rc = uncompress(reinterpret_cast<Bytef *>(out.data()), &size,
                              reinterpret_cast<const Bytef *>(compressed.constData()),
                              static_cast<uLong>(compressed.size()));
    if (rc != Z_OK || static_cast<qsizetype>(size) != expectedSize)
        return {};
    return out;
}

// Reads fields most significant bit first, as the format packs them. Bits
// past the end read as 0 and set `overrun`.
class BitReader {
public:
    BitReader(const QByteArray &data, qsizetype byteOffset) : data_(data), bit_(byteOffset * 8) {}
    std::uint32_t readUnsigned(int bits)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < bits; ++i, ++bit_) {
            std::uint32_t bit = 0;
            if (bit_ / 8 < data_.size())
                bit = (static_cast<unsigned char>(data_.at(bit_ / 8)) >> (7 - bit_ % 8)) & 1u;
            else
                overrun = true;
            value = (value << 1) | bit;
        }
        return value;
    }
    std::int32_t readSigned(int bits)
    {
        if (bits == 0)
            return 0;
        const std::uint32_t raw = readUnsigned(bits);
        const std::uint32_t sign = 1u << (bits - 1);
        return static_cast<std::int32_t>((raw ^ sign) - sign);
    }
    [[nodiscard]] qsizetype bytePosition() const { return (bit_ + 7) / 8; }

    bool overrun = false;

private:
    const QByteArray &data_;
    qsizetype bit_;
};

struct Tag {
    int code = -1;
    bool longHeader = false;
    QByteArray body;
};

struct Movie {
    bool ok = false;
    QString problem;
    bool compressed = false;
    int version = 0;
    QByteArray plain; // the whole file as FWS
    std::int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0; // the frame, in twips
    std::uint16_t frameRate = 0; // 8.8 fixed point
    std::uint16_t frameCount = 0;
    std::vector<Tag> tags;

    [[nodiscard]] std::int32_t widthTwips() const { return xMax - xMin; }
    [[nodiscard]] std::int32_t heightTwips() const { return yMax - yMin; }

    [[nodiscard]] const Tag *find(int code) const
    {
        for (const Tag &tag : tags)
            if (tag.code == code)
                return &tag;
        return nullptr;
    }
};

// Parses the header, the frame RECT (5 bits of field size n, then four
// signed fields of n bits), frame rate and count, and the tag list (10 bits
// code, 6 bits length; 0x3F: a 32-bit length follows) up to the End tag.
inline Movie readMovie(const QByteArray &file)
{
    Movie movie;
    auto fail = [&](const char *problem) {
        movie.problem = QString::fromLatin1(problem);
        return movie;
    };
    if (file.size() < 8)
        return fail("shorter than a header");
    const QByteArray signature = file.left(3);
    if (signature != "FWS" && signature != "CWS")
        return fail("bad signature");
    movie.compressed = signature == "CWS";
    movie.version = static_cast<unsigned char>(file.at(3));
    const std::uint32_t length = u32(file, 4);
    if (movie.compressed) {
        const QByteArray body = inflate(file.mid(8), static_cast<qsizetype>(length) - 8);
        if (body.isEmpty())
            return fail("compressed body does not inflate to FileLength");
        movie.plain = file.left(8) + body;
        movie.plain[0] = 'F';
    } else {
        if (length != static_cast<std::uint32_t>(file.size()))
            return fail("FileLength differs from the file size");
        movie.plain = file;
    }
    const QByteArray &p = movie.plain;
    BitReader rect(p, 8);
    const int rectBits = static_cast<int>(rect.readUnsigned(5));
    movie.xMin = rect.readSigned(rectBits);
    movie.xMax = rect.readSigned(rectBits);
    movie.yMin = rect.readSigned(rectBits);
    movie.yMax = rect.readSigned(rectBits);
    qsizetype at = rect.bytePosition();
    if (rect.overrun || at + 4 > p.size())
        return fail("header cut short");
    movie.frameRate = u16(p, at);
    movie.frameCount = u16(p, at + 2);
    at += 4;
    while (at < p.size()) {
        if (at + 2 > p.size())
            return fail("tag header cut short");
        const std::uint16_t codeAndLength = u16(p, at);
        Tag tag;
        tag.code = codeAndLength >> 6;
        qsizetype bodyLength = codeAndLength & 0x3F;
        at += 2;
        if (bodyLength == 0x3F) {
            if (at + 4 > p.size())
                return fail("long tag header cut short");
            bodyLength = u32(p, at);
            tag.longHeader = true;
            at += 4;
        }
        if (at + bodyLength > p.size())
            return fail("tag body runs past the end");
        tag.body = p.mid(at, bodyLength);
        at += bodyLength;
        movie.tags.push_back(tag);
        if (tag.code == 0)
            break;
    }
    if (at != p.size() || movie.tags.empty() || movie.tags.back().code != 0)
        return fail("bytes after the End tag, or no End tag");
    movie.ok = true;
    return movie;
}

struct ActionRecord {
    int code = 0;
    QByteArray payload;
};

// Action records up to and including ActionEndFlag (code 0).
inline std::vector<ActionRecord> readActions(const QByteArray &bytes, qsizetype at = 0)
{
    std::vector<ActionRecord> records;
    while (at < bytes.size()) {
        ActionRecord record;
        record.code = static_cast<unsigned char>(bytes.at(at++));
        if (record.code >= 0x80) {
            if (at + 2 > bytes.size())
                break; // a cut length: the record is left out, and the count shows it
            const std::uint16_t length = u16(bytes, at);
            record.payload = bytes.mid(at + 2, length);
            at += 2 + length;
        }
        records.push_back(record);
        if (record.code == 0)
            break;
    }
    return records;
}

// The strings of an ActionPush payload (all of string type 0).
inline QStringList pushStrings(const QByteArray &payload)
{
    QStringList strings;
    qsizetype at = 0;
    while (at < payload.size()) {
        if (payload.at(at) != 0)
            return {QStringLiteral("<not a string>")};
        const qsizetype end = payload.indexOf('\0', at + 1);
        if (end < 0)
            return {QStringLiteral("<unterminated>")};
        strings.append(QString::fromUtf8(payload.mid(at + 1, end - at - 1)));
        at = end + 1;
    }
    return strings;
}

// The action bytes of DefineButton2's first condition record, and its conditions.
struct ButtonActions {
    std::uint16_t conditions = 0;
    QByteArray actions;
};
inline ButtonActions buttonActions(const Tag &button)
{
    const std::uint16_t offset = u16(button.body, 3);
    const qsizetype record = 3 + offset;
    return ButtonActions{u16(button.body, record + 2), button.body.mid(record + 4)};
}

struct Edge {
    std::int32_t dx, dy;
};

// The edges of a DefineShape body as this program writes it (one fill, no
// lines); *ended tells whether the shape's end record came.
inline std::vector<Edge> shapeEdges(const QByteArray &body, bool *ended)
{
    BitReader header(body, 2);
    const int rectBits = static_cast<int>(header.readUnsigned(5));
    qsizetype at = 2 + (5 + 4 * rectBits + 7) / 8;
    at += 1 + 1 + 2;                            // fill count, fill type, bitmap id
    BitReader matrix(body, at);                 // skip the fill MATRIX
    if (matrix.readUnsigned(1)) {
        const int n = static_cast<int>(matrix.readUnsigned(5));
        matrix.readUnsigned(2 * n);
    }
    if (matrix.readUnsigned(1)) {
        const int n = static_cast<int>(matrix.readUnsigned(5));
        matrix.readUnsigned(2 * n);
    }
    matrix.readUnsigned(2 * static_cast<int>(matrix.readUnsigned(5)));
    at = matrix.bytePosition() + 1; // line style count
    BitReader bits(body, at);
    const int fillBits = static_cast<int>(bits.readUnsigned(4));
    const int lineBits = static_cast<int>(bits.readUnsigned(4));
    std::vector<Edge> edges;
    *ended = false;
    while (!bits.overrun) {
        if (bits.readUnsigned(1) == 0) { // style change or end
            const std::uint32_t flags = bits.readUnsigned(5);
            if (flags == 0) {
                *ended = !bits.overrun;
                return edges;
            }
            if (flags & 0x01) { // MoveTo
                const int n = static_cast<int>(bits.readUnsigned(5));
                bits.readSigned(n);
                bits.readSigned(n);
            }
            if (flags & 0x02)
                bits.readUnsigned(fillBits);
            if (flags & 0x04)
                bits.readUnsigned(fillBits);
            if (flags & 0x08)
                bits.readUnsigned(lineBits);
            if (flags & 0x10)
                return edges; // new styles: not written by this program
            continue;
        }
        if (bits.readUnsigned(1) == 0)
            return edges; // curves: not written by this program
        const int n = static_cast<int>(bits.readUnsigned(4)) + 2;
        if (bits.readUnsigned(1)) { // general line
            const std::int32_t dx = bits.readSigned(n);
            edges.push_back({dx, bits.readSigned(n)});
        } else if (bits.readUnsigned(1)) { // vertical
            edges.push_back({0, bits.readSigned(n)});
        } else {
            edges.push_back({bits.readSigned(n), 0});
        }
    }
    return edges;
}

} // namespace swftest
