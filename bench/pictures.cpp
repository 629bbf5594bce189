/*
 * Generates the benchmark pictures from fixed seeds and works out how large a finished SWF would
 * be under the peer's rule. makePictures computes pixels or colour indices and has them encoded by
 * Qt or giflib. For the sizes, uncompressedMovie yields plain FWS bytes, tagsOf locates the tags
 * in them, and peerRuleBytes rebuilds the movie tag by tag with its pixels deflated again.
 */
#include "pictures.h"

#include <QImage>
#include <QImageWriter>

#include <gif_lib.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>

namespace benchpictures {

namespace {

// A small linear congruential generator: the same pictures on every run.
struct Random {
    std::uint32_t state;
    std::uint32_t next()
    {
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, so the lowest 8 are dropped
        // and 24 remain.
        return state >> 8;
    }
};

// Smooth colour fields with a little grain, as a photograph has.
QImage photoLike(int width, int height, std::uint32_t seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    Random random{seed};
    for (int y = 0; y < height; ++y) {
        // RGB32 holds one 32-bit QRgb per pixel, which is what allows this cast.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // From -8 to 8, and the same for all three channels, so it varies brightness rather
            // than colour.
            const int grain = int(random.next() % 17) - 8;
            // The mask wraps, which puts hard edges into the smooth field: in a 1920-wide picture
            // x = 1919 gives 254, and in row 37 the added 9 makes 263, which becomes 7.
            const int r = (x * 255 / width + (y / 37) * 9) & 0xFF;
            const int g = (y * 255 / height + ((x / 53) % 5) * 20) & 0xFF;
            const int b = ((x + y) * 128 / (width + height) + 64) & 0xFF;
            line[x] = qRgb(std::clamp(r + grain, 0, 255), std::clamp(g + grain, 0, 255), std::clamp(b + grain, 0, 255));
        }
    }
    return image;
}

bool writeJpeg(const QString &path, const QImage &image, int quality)
{
    QImageWriter writer(path, "jpeg");
    writer.setQuality(quality);
    return writer.write(image);
}

bool writeGif(const QString &path, int width, int height, int colorBits, const std::vector<GifByteType> &indices,
              int transparent)
{
    int error = 0;
    GifFileType *gif = EGifOpenFileName(path.toLocal8Bit().constData(), false, &error);
    if (!gif)
        return false;
    std::vector<GifColorType> colors(std::size_t(1) << colorBits);
    // The casts keep the low byte. As 37 is odd, i * 37 modulo 256 differs for each of up to 256
    // entries, so no two colours are equal.
    for (std::size_t i = 0; i < colors.size(); ++i)
        colors[i] = GifColorType{GifByteType(i * 37), GifByteType(255 - i * 11), GifByteType(i * 5 + 40)};
    ColorMapObject *map = GifMakeMapObject(int(colors.size()), colors.data());
    // Selects GIF89a, which the transparency extension needs; it must be set before the screen
    // descriptor writes the file's header.
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, width, height, colorBits, 0, map) == GIF_OK;
    if (ok && transparent >= 0) {
        // The extension applies to the image after it, so it precedes the image descriptor. A
        // negative index means no transparency.
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, transparent};
        GifByteType extension[4];
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(EGifGCBToExtension(&control, extension)),
                              extension) == GIF_OK;
    }
    ok = ok && EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
    std::vector<GifByteType> row(static_cast<std::size_t>(width));
    for (int y = 0; ok && y < height; ++y) {
        std::copy_n(indices.begin() + std::ptrdiff_t(y) * width, width, row.begin());
        ok = EGifPutLine(gif, row.data(), width) == GIF_OK;
    }
    GifFreeMapObject(map);
    // The close stands first in the condition so that it also runs when ok is already false.
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

// Little-endian, as SWF stores numbers. Going through uchar keeps a byte such as 0x80 from being
// sign-extended; the caller makes sure that four bytes are there.
quint32 u32At(const QByteArray &bytes, qsizetype at)
{
    return quint32(uchar(bytes[at])) | quint32(uchar(bytes[at + 1])) << 8 | quint32(uchar(bytes[at + 2])) << 16 |
           quint32(uchar(bytes[at + 3])) << 24;
}

void appendU32(QByteArray &bytes, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

// compressBound gives the worst case, and compress2 then sets size to the bytes used. An empty
// result means failure, since a zlib stream is never empty.
QByteArray deflatedAtLevel9(const QByteArray &raw)
{
    uLongf size = compressBound(uLong(raw.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(raw.constData()),
                  uLong(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
        return {};
    out.truncate(qsizetype(size));
    return out;
}

// The caller must know the exact inflated size; a stream that yields more or less gives an empty
// result.
QByteArray inflated(const QByteArray &zlib, qsizetype size)
{
    QByteArray out(size, Qt::Uninitialized);
    uLongf length = uLongf(size);
    if (uncompress(reinterpret_cast<Bytef *>(out.data()), &length, reinterpret_cast<const Bytef *>(zlib.constData()),
                   uLong(zlib.size())) != Z_OK ||
        qsizetype(length) != size)
        return {};
    return out;
}

struct TagHeader {
    int code;
    qsizetype body;   // where its body starts
    qsizetype length; // of its body
};

// The tags of an FWS movie, in order, up to End.
std::vector<TagHeader> tagsOf(const QByteArray &plain)
{
    std::vector<TagHeader> tags;
    if (plain.size() < 9)
        return tags;
    const int rectBits = uchar(plain[8]) >> 3;
    // Signature and length take 8 bytes, frame rate and count 4. Between them lies the frame
    // rectangle, 5 bits and four fields, rounded up to whole bytes: with 15-bit fields 65 bits
    // make 9 bytes, so the tags start at 21.
    qsizetype at = 8 + (5 + 4 * rectBits + 7) / 8 + 4;
    while (at + 2 <= plain.size()) {
        // The low 6 bits are the length, the rest the code: 0x0243 is code 9 with 3 bytes. A
        // length of 0x3F says that a 32-bit one follows.
        const int header = uchar(plain[at]) | uchar(plain[at + 1]) << 8;
        qsizetype length = header & 0x3F;
        at += 2;
        if (length == 0x3F) {
            if (at + 4 > plain.size())
                break;
            length = qsizetype(u32At(plain, at));
            at += 4;
        }
        // A tag cut off by the end of the data is left out; those before it are still returned.
        if (at + length > plain.size())
            break;
        tags.push_back({header >> 6, at, length});
        if (header >> 6 == 0)
            break;
        at += length;
    }
    return tags;
}

} // namespace

QByteArray uncompressedMovie(const QByteArray &file)
{
    if (file.size() < 8 || (!file.startsWith("FWS") && !file.startsWith("CWS")))
        return {};
    if (file.startsWith("FWS"))
        return file;
    // The length field counts the whole uncompressed file, including the 8 bytes that are never
    // compressed.
    const QByteArray body = inflated(file.mid(8), qsizetype(u32At(file, 4)) - 8);
    if (body.isEmpty())
        return {};
    QByteArray plain = file.left(8) + body;
    plain[0] = 'F';
    return plain;
}

// The first bitmap tag decides. An unreadable file also gives "none", since it yields no tags.
const char *bitmapTagOf(const QByteArray &file)
{
    for (const TagHeader &tag : tagsOf(uncompressedMovie(file))) {
        switch (tag.code) {
        case 20: return "DefineBitsLossless";
        case 21: return "DefineBitsJPEG2";
        case 36: return "DefineBitsLossless2";
        }
    }
    return "none";
}

qsizetype peerRuleBytes(const QByteArray &file)
{
    const QByteArray plain = uncompressedMovie(file);
    if (plain.isEmpty())
        return -1;
    // The old length field can stay: it lies in the first 8 bytes, which are not deflated below,
    // and only sizes are returned.
    QByteArray movie = plain.left(8 + (5 + 4 * (uchar(plain[8]) >> 3) + 7) / 8 + 4);
    for (const TagHeader &tag : tagsOf(plain)) {
        QByteArray body = plain.mid(tag.body, tag.length);
        // id, format 3 (colour-mapped), width, height, colours - 1, then zlib
        if ((tag.code == 20 || tag.code == 36) && body.size() > 8 && body[2] == 3) {
            const qsizetype width = uchar(body[3]) | uchar(body[4]) << 8;
            const qsizetype height = uchar(body[5]) | uchar(body[6]) << 8;
            // A colour takes 3 bytes in DefineBitsLossless and 4, with alpha, in
            // DefineBitsLossless2.
            const qsizetype table = (qsizetype(uchar(body[7])) + 1) * (tag.code == 20 ? 3 : 4);
            // Rows are padded to a multiple of 4 bytes: 125 x 65 with 16 four-byte colours is 64 +
            // 128 * 65 = 8384 bytes.
            const QByteArray pixels = inflated(body.mid(8), table + (width + 3) / 4 * 4 * height);
            if (pixels.isEmpty())
                return -1;
            body = body.left(8) + deflatedAtLevel9(pixels);
        }
        const int code = tag.code << 6;
        // Bitmap tags get the long header whatever their size; other tags only from 63 bytes up,
        // where the short length field runs out.
        if (body.size() < 0x3F && tag.code != 20 && tag.code != 21 && tag.code != 36) {
            movie.append(char((code | int(body.size())) & 0xFF));
            movie.append(char((code | int(body.size())) >> 8));
        } else {
            movie.append(char((code | 0x3F) & 0xFF));
            movie.append(char((code | 0x3F) >> 8));
            appendU32(movie, quint32(body.size()));
        }
        movie.append(body);
    }
    const QByteArray deflated = deflatedAtLevel9(movie.mid(8));
    // The 8 plain bytes count in the CWS size too. If deflating fails or gains nothing, the FWS
    // size stands.
    return std::min(movie.size(), deflated.isEmpty() ? movie.size() : 8 + deflated.size());
}

tollendar::ButtonSettings fixedRecord()
{
    tollendar::ButtonSettings s;
    s.setTexts({"Gold Shop", "12.50", "1", "1", "1234567", "https://shop.example/thanks",
                "https://shop.example/cancel", "Madden 06 for Xbox 360", "Thank you!", "https://shop.example/ipn",
                "POST", "LINK", QString()});
    return s;
}

std::vector<PictureCase> makePictures(const QDir &dir)
{
    std::vector<PictureCase> cases;
    // The picture is written while add's arguments are evaluated, so ok already tells the outcome;
    // a failure ends the program.
    auto add = [&](const char *name, const char *file, bool ok) {
        if (!ok)
            qFatal("could not make %s", file);
        cases.push_back({name, dir.filePath(QLatin1String(file)), QByteArray(file).endsWith(".jpg")});
    };
    add("JPEG 96 x 47 q90", "small.jpg", writeJpeg(dir.filePath("small.jpg"), photoLike(96, 47, 1), 90));
    add("JPEG 1920 x 1080 q85", "hd.jpg", writeJpeg(dir.filePath("hd.jpg"), photoLike(1920, 1080, 2), 85));
    add("JPEG 4000 x 4000 q85", "big.jpg", writeJpeg(dir.filePath("big.jpg"), photoLike(4000, 4000, 3), 85));

    // Index 0 appears only in the 12 x 12 corner, as the other pixels get 1 to 15; so only the
    // corner is transparent.
    std::vector<GifByteType> small(125 * 65);
    for (int y = 0; y < 65; ++y)
        for (int x = 0; x < 125; ++x)
            small[y * 125 + x] = (x < 12 && y < 12) ? 0 : GifByteType(1 + ((x / 8 + y / 8) % 15));
    add("GIF 125 x 65, transparent corner", "small.gif", writeGif(dir.filePath("small.gif"), 125, 65, 4, small, 0));

    std::vector<GifByteType> noisy(1000 * 1000);
    // One generator feeds both noise pictures, so changing the first changes the bytes of the
    // second.
    Random random{4};
    for (auto &v : noisy)
        v = GifByteType(random.next() & 0xFF);
    add("GIF 1000 x 1000, noise", "noisy.gif", writeGif(dir.filePath("noisy.gif"), 1000, 1000, 8, noisy, -1));

    // Noise over 240 of the 256 colours: level 9 saves under 1/64, and
    // entropy coding alone about as much.
    for (auto &v : noisy)
        v = GifByteType(random.next() % 240);
    // 240 equally likely colours need about 7.91 of 8 bits a pixel, a saving of some 1.2 %,
    // against 1.56 % for 1/64.
    add("GIF 1000 x 1000, noise of 240 colours", "uneven.gif",
        writeGif(dir.filePath("uneven.gif"), 1000, 1000, 8, noisy, -1));
    return cases;
}

} // namespace benchpictures
