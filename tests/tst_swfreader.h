/*
 * Turns the bytes of an SWF into structures a test can compare, and makes the pictures that go
 * into one. readMovie checks the header, inflates a CWS body with zlib and cuts the rest into
 * tags. A tag's body then goes to buttonActions, whose action bytes go to readActions, and a push
 * record's payload goes to pushStrings. Numbers are read by u16 and u32, which expect the caller
 * to have checked that enough bytes remain. The picture helpers build JPEG bytes in memory through
 * Qt and GIF files on disk through giflib.
 */
#pragma once

// A minimal SWF reader for the tests: enough to walk the tags and the action
// records of the files this program writes. It checks what it reads, so a
// malformed file fails the test rather than being read leniently.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>

#include <gif_lib.h>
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
    // char may be signed, so each byte is widened through unsigned char; otherwise a low byte of
    // 0x80 or more would set every higher bit. The bytes 34 12 give 0x1234.
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b.at(at)) |
                                      (static_cast<unsigned char>(b.at(at + 1)) << 8));
}

inline std::uint32_t u32(const QByteArray &b, qsizetype at)
{
    // The low half comes first. The high half is widened before the shift so that its top bit does
    // not land in a signed int.
    return static_cast<std::uint32_t>(u16(b, at)) | (static_cast<std::uint32_t>(u16(b, at + 2)) << 16);
}

// Returns an empty array on any zlib error and also when the stream yields fewer bytes than
// expected.
inline QByteArray inflate(const QByteArray &compressed, qsizetype expectedSize)
{
    QByteArray out(expectedSize, '\0');
    uLongf size = static_cast<uLongf>(expectedSize);
    const int rc = uncompress(reinterpret_cast<Bytef *>(out.data()), &size,
                              reinterpret_cast<const Bytef *>(compressed.constData()),
                              static_cast<uLong>(compressed.size()));
    // size goes in as the room available and comes back as the bytes written. A short stream still
    // returns Z_OK, so the size has to be compared too.
    if (rc != Z_OK || static_cast<qsizetype>(size) != expectedSize)
        return {};
    return out;
}

struct Tag {
    int code = -1;
    // Set when the length stood in the extra 32-bit field, so a test can check which header form
    // was written.
    bool longHeader = false;
    QByteArray body;
};

// After a failure ok stays false and problem says why; tags then holds just those read before it.
struct Movie {
    bool ok = false;
    QString problem;
    bool compressed = false;
    int version = 0;
    QByteArray plain; // the whole file as FWS
    std::vector<Tag> tags;

    // Gives the first tag with this code, or null. The pointer leads into tags, so it is good only
    // while the movie lives and its tags are unchanged.
    [[nodiscard]] const Tag *find(int code) const
    {
        for (const Tag &tag : tags)
            if (tag.code == code)
                return &tag;
        return nullptr;
    }
};

// Parses the header and the tag list; the RECT is skipped by its bit count.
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
        // FileLength counts the eight header bytes, which are never compressed, so the body must
        // inflate to eight less.
        const QByteArray body = inflate(file.mid(8), static_cast<qsizetype>(length) - 8);
        if (body.isEmpty())
            return fail("compressed body does not inflate to FileLength");
        movie.plain = file.left(8) + body;
        // Only the first letter differs between the two forms; bytes 4 to 7 already hold the
        // uncompressed length.
        movie.plain[0] = 'F';
    } else {
        if (length != static_cast<std::uint32_t>(file.size()))
            return fail("FileLength differs from the file size");
        movie.plain = file;
    }
    const QByteArray &p = movie.plain;
    const int rectBits = static_cast<unsigned char>(p.at(8)) >> 3;
    // Five bits give the field width, then four fields follow, rounded up to whole bytes. With
    // 15-bit fields that is 65 bits, so 9 bytes, and the tags start at 8 + 9 + 4 = 21.
    qsizetype at = 8 + (5 + 4 * rectBits + 7) / 8 + 4; // RECT, frame rate, frame count
    while (at < p.size()) {
        if (at + 2 > p.size())
            return fail("tag header cut short");
        const std::uint16_t codeAndLength = u16(p, at);
        Tag tag;
        // The code is the upper ten bits and the length the lower six: 0x0243 is tag 9 with a body
        // of 3 bytes.
        tag.code = codeAndLength >> 6;
        qsizetype bodyLength = codeAndLength & 0x3F;
        at += 2;
        // 0x3F is not a length but the sign that a 32-bit length follows, so a body of exactly 63
        // bytes needs the long form.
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
    if (at != p.size())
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
        // Codes from 0x80 up carry a 16-bit length and a payload; lower ones are a single byte.
        if (record.code >= 0x80) {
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
        // A problem comes back as a one-string list, so the comparison in the test fails and
        // prints the reason.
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
    // The offset follows the two-byte id and the flags byte, and counts from its own position,
    // hence 3 + offset.
    const std::uint16_t offset = u16(button.body, 3);
    const qsizetype record = 3 + offset;
    // A condition record is two bytes of size, two of conditions, then its actions. The slice runs
    // to the end of the body; readActions stops at the first code 0.
    return ButtonActions{u16(button.body, record + 2), button.body.mid(record + 4)};
}

// ---- test pictures ---------------------------------------------------------

// A deterministic picture with some structure in it.
inline QImage patternImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 7 + y) & 0xFF, (y * 5) & 0xFF, ((x ^ y) * 3) & 0xFF));
    return image;
}

inline QByteArray jpegBytes(const QImage &image, int quality = 90, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(image))
        qFatal("could not write a test JPEG: %s", qPrintable(writer.errorString()));
    return bytes;
}

// Puts a segment (marker, payload) right after SOI.
inline QByteArray withSegment(const QByteArray &jpeg, unsigned char marker, const QByteArray &payload)
{
    QByteArray segment;
    segment.append(char(0xFF)).append(char(marker));
    // The segment length is big-endian and counts its own two bytes but not the marker: a payload
    // of 5 bytes is written as 00 07.
    const int length = int(payload.size()) + 2;
    segment.append(char(length >> 8)).append(char(length & 0xFF)).append(payload);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// Writes a GIF with giflib: palette and indices as given, one image.
inline bool writeGif(const QString &path, int width, int height, const std::vector<GifColorType> &palette,
                     const std::vector<GifByteType> &indices, int transparentIndex = NO_TRANSPARENT_COLOR,
                     bool interlace = false)
{
    int error = 0;
    GifFileType *gif = EGifOpenFileName(path.toLocal8Bit().constData(), false, &error);
    if (!gif)
        return false;
    int bits = 1;
    // A GIF colour table holds a power of two of entries: 5 colours need 3 bits, and the resize
    // below pads them to 8 with zeroed entries.
    while ((1 << bits) < int(palette.size()))
        ++bits;
    std::vector<GifColorType> colors = palette;
    colors.resize(std::size_t(1) << bits);
    ColorMapObject *map = GifMakeMapObject(1 << bits, colors.data());
    // Selects GIF89a, the version that has the graphics control extension.
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, width, height, bits, 0, map) == GIF_OK;
    if (ok && transparentIndex != NO_TRANSPARENT_COLOR) {
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, transparentIndex};
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        // The extension applies to the image that follows it, so it must be written before the
        // image descriptor.
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) == GIF_OK;
    }
    ok = ok && EGifPutImageDesc(gif, 0, 0, width, height, interlace, nullptr) == GIF_OK;
    if (ok) {
        std::vector<GifByteType> row(static_cast<std::size_t>(width));
        auto putRow = [&](int y) {
            // EGifPutLine takes a non-const pointer, so each row is copied out. indices must hold
            // width * height entries, row by row.
            std::copy_n(indices.begin() + std::ptrdiff_t(y) * width, width, row.begin());
            return EGifPutLine(gif, row.data(), width) == GIF_OK;
        };
        if (interlace) {
            // giflib writes rows in the order given, so the interlaced order is made here. For 8
            // rows it is 0, then 4, then 2 6, then 1 3 5 7.
            static constexpr int start[] = {0, 4, 2, 1};
            static constexpr int step[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4 && ok; ++pass)
                for (int y = start[pass]; y < height && ok; y += step[pass])
                    ok = putRow(y);
        } else {
            for (int y = 0; y < height && ok; ++y)
                ok = putRow(y);
        }
    }
    GifFreeMapObject(map);
    // The close stands before ok in the expression so that it runs even after an earlier failure.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    return ok;
}

} // namespace swftest
