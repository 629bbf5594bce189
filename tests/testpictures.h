#pragma once

// Pictures for the tests, made here: by Qt's JPEG writer, by giflib, or
// byte by byte from the GIF format.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QString>

#include <gif_lib.h>

#include <algorithm>
#include <vector>

namespace testpictures {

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
    while ((1 << bits) < int(palette.size()))
        ++bits;
    std::vector<GifColorType> colors = palette;
    colors.resize(std::size_t(1) << bits);
    ColorMapObject *map = GifMakeMapObject(1 << bits, colors.data());
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, width, height, bits, 0, map) == GIF_OK;
    if (ok && transparentIndex != NO_TRANSPARENT_COLOR) {
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, transparentIndex};
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) == GIF_OK;
    }
    ok = ok && EGifPutImageDesc(gif, 0, 0, width, height, interlace, nullptr) == GIF_OK;
    if (ok) {
        std::vector<GifByteType> row(static_cast<std::size_t>(width));
        auto putRow = [&](int y) {
            std::copy_n(indices.begin() + std::ptrdiff_t(y) * width, width, row.begin());
            return EGifPutLine(gif, row.data(), width) == GIF_OK;
        };
        if (interlace) {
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
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    return ok;
}

// GIF89a whose screen is width x height, two colours, one 1 x 1 image at 0, 0.
// LZW with 3-bit codes: clear (4), index 0, end (5) -> 0x44 0x01.
inline QByteArray gifWithScreen(int width, int height)
{
    QByteArray gif("GIF89a");
    gif.append(char(width & 0xFF)).append(char(width >> 8)).append(char(height & 0xFF)).append(char(height >> 8));
    gif.append("\x80\x00\x00", 3);                         // global table of 2 colours
    gif.append("\x00\x00\x00\xFF\xFF\xFF", 6);             // black, white
    gif.append("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10); // image 1 x 1 at 0, 0
    gif.append("\x02\x02\x44\x01\x00\x3B", 6);             // min code size 2, data, end, trailer
    return gif;
}

} // namespace testpictures
