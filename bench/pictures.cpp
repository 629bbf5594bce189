#include "pictures.h"

#include <QImage>
#include <QImageWriter>

#include <gif_lib.h>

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
        return state >> 8;
    }
};

// Smooth colour fields with a little grain, as a photograph has.
QImage photoLike(int width, int height, std::uint32_t seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    Random random{seed};
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int grain = int(random.next() % 17) - 8;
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
    for (std::size_t i = 0; i < colors.size(); ++i)
        colors[i] = GifColorType{GifByteType(i * 37), GifByteType(255 - i * 11), GifByteType(i * 5 + 40)};
    ColorMapObject *map = GifMakeMapObject(int(colors.size()), colors.data());
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, width, height, colorBits, 0, map) == GIF_OK;
    if (ok && transparent >= 0) {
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
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

} // namespace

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
    auto add = [&](const char *name, const char *file, bool ok) {
        if (!ok)
            qFatal("could not make %s", file);
        cases.push_back({name, dir.filePath(QLatin1String(file)), QByteArray(file).endsWith(".jpg")});
    };
    add("JPEG 96 x 47 q90", "small.jpg", writeJpeg(dir.filePath("small.jpg"), photoLike(96, 47, 1), 90));
    add("JPEG 1920 x 1080 q85", "hd.jpg", writeJpeg(dir.filePath("hd.jpg"), photoLike(1920, 1080, 2), 85));
    add("JPEG 4000 x 4000 q85", "big.jpg", writeJpeg(dir.filePath("big.jpg"), photoLike(4000, 4000, 3), 85));

    std::vector<GifByteType> small(125 * 65);
    for (int y = 0; y < 65; ++y)
        for (int x = 0; x < 125; ++x)
            small[y * 125 + x] = (x < 12 && y < 12) ? 0 : GifByteType(1 + ((x / 8 + y / 8) % 15));
    add("GIF 125 x 65, transparent corner", "small.gif", writeGif(dir.filePath("small.gif"), 125, 65, 4, small, 0));

    std::vector<GifByteType> noisy(1000 * 1000);
    Random random{4};
    for (auto &v : noisy)
        v = GifByteType(random.next() & 0xFF);
    add("GIF 1000 x 1000, noise", "noisy.gif", writeGif(dir.filePath("noisy.gif"), 1000, 1000, 8, noisy, -1));

    // Noise over 240 of the 256 colours: level 9 saves under 1/64, and
    // entropy coding alone about as much.
    for (auto &v : noisy)
        v = GifByteType(random.next() % 240);
    add("GIF 1000 x 1000, noise of 240 colours", "uneven.gif",
        writeGif(dir.filePath("uneven.gif"), 1000, 1000, 8, noisy, -1));
    return cases;
}

} // namespace benchpictures
