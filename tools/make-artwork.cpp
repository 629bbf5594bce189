// Draws the window artwork from nothing but code: the background tile, the two
// orange button pictures and the window icon.
//
// The pictures are committed in assets/, so the build never runs this. To draw
// them again after a change here:
//   cmake --build <build dir> --target make-artwork
//   QT_QPA_PLATFORM=offscreen <build dir>/bin/make-artwork assets
//
// Qt draws everything; giflib writes the GIFs (Qt has no GIF writer).

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Rgb {
    int r, g, b;
};

// Writes one frame. `pixels` holds palette indices, row by row; `transparent`
// is the index shown as see-through, or -1.
void writeGif(const QString& path, int width, int height, const std::vector<GifByteType>& pixels,
              const std::vector<Rgb>& palette, int transparent)
{
    int error = 0;
    GifFileType* gif = EGifOpenFileName(QFile::encodeName(path).constData(), false, &error);
    if (!gif)
        throw std::runtime_error("cannot create " + path.toStdString() + ": " + GifErrorString(error));

    std::vector<GifColorType> colors(256, GifColorType{0, 0, 0});
    for (size_t i = 0; i < palette.size() && i < colors.size(); ++i)
        colors[i] = GifColorType{GifByteType(palette[i].r), GifByteType(palette[i].g), GifByteType(palette[i].b)};
    ColorMapObject* map = GifMakeMapObject(256, colors.data());

    // Transparency needs a GIF89a graphics control block.
    EGifSetGifVersion(gif, transparent >= 0);
    bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK;
    if (ok && transparent >= 0) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
        gcb.UserInputFlag = false;
        gcb.DelayTime = 0;
        gcb.TransparentColor = transparent;
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_OK;
    }
    ok = ok && EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < height; ++y)
        ok = EGifPutLine(gif, const_cast<GifByteType*>(pixels.data() + size_t(y) * width), width) == GIF_OK;
    const int failure = gif->Error;
    GifFreeMapObject(map);
    if (EGifCloseFile(gif, &error) != GIF_OK || !ok)
        throw std::runtime_error("cannot write " + path.toStdString() + ": " + GifErrorString(ok ? error : failure));
}

double smooth(double t)
{
    return t * t * (3 - 2 * t);
}

// A pale cream-and-gold mottle of soft brush strokes. Every stroke is drawn at
// the nine offsets of the tile, so what leaves one edge comes back at the
// opposite one and the tile repeats without a seam.
void makeBackground(const QString& path)
{
    const int size = 150;
    std::vector<double> value(size * size, 0.0);
    auto add = [&](int x, int y, double v) {
        x = ((x % size) + size) % size;
        y = ((y % size) + size) % size;
        value[size_t(y) * size + x] += v;
    };

    // Low waves whose periods divide the tile: the large clouds of colour.
    const double pi = 3.14159265358979;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double u = 2 * pi * x / size, v = 2 * pi * y / size;
            value[size_t(y) * size + x] = 0.35 * std::sin(u + 0.7) * std::cos(v * 2 + 0.3) +
                                          0.25 * std::sin(u * 2 + v + 1.9) +
                                          0.18 * std::cos(u * 3 - v * 2 + 0.4) +
                                          0.12 * std::sin(u * 5 + v * 3 + 2.2);
        }

    // Brush strokes: short soft-edged curved dabs, light and dark.
    QRandomGenerator rng(0x70117);
    for (int s = 0; s < 260; ++s) {
        const double cx = rng.bounded(double(size)), cy = rng.bounded(double(size));
        const double angle = rng.bounded(pi);
        const double length = 10 + rng.bounded(26.0);
        const double width = 2.5 + rng.bounded(5.0);
        const double bend = rng.bounded(0.8) - 0.4;
        const double strength = (rng.bounded(2) ? 1.0 : -1.0) * (0.12 + rng.bounded(0.22));
        const double ca = std::cos(angle), sa = std::sin(angle);
        const int reach = int(length / 2 + width * 2) + 1;
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx) {
                // Position along (a) and across (b) the stroke, the stroke bent a little.
                const double a = dx * ca + dy * sa;
                double b = -dx * sa + dy * ca;
                b -= bend * (a * a) / length;
                const double along = std::abs(a) / (length / 2);
                if (along >= 1)
                    continue;
                const double across = std::abs(b) / width;
                if (across >= 2)
                    continue;
                const double fall = std::exp(-across * across * 1.5) * smooth(1 - along);
                add(int(std::lround(cx)) + dx, int(std::lround(cy)) + dy, strength * fall);
            }
    }

    // A fine grain of bristle marks, kept faint.
    for (int i = 0; i < size * size / 3; ++i)
        add(rng.bounded(size), rng.bounded(size), (rng.bounded(1.0) - 0.5) * 0.06);

    const auto [lo, hi] = std::minmax_element(value.begin(), value.end());
    const double low = *lo, high = *hi;

    // A ramp from warm cream to pale gold; each pixel's index is its place on it.
    std::vector<Rgb> palette;
    const Rgb cream{253, 250, 236}, gold{234, 214, 156};
    for (int i = 0; i < 256; ++i) {
        const double t = i / 255.0;
        palette.push_back({int(std::lround(cream.r + (gold.r - cream.r) * t)),
                           int(std::lround(cream.g + (gold.g - cream.g) * t)),
                           int(std::lround(cream.b + (gold.b - cream.b) * t))});
    }
    std::vector<GifByteType> pixels(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        const double t = (value[i] - low) / (high - low);
        pixels[i] = GifByteType(std::clamp(int(std::lround(smooth(t) * 255)), 0, 255));
    }
    writeGif(path, size, size, pixels, palette, -1);
}

// The glossy orange rounded rectangle drawn at any size, on transparency.
QImage drawOrangeButton(int width, int height)
{
    // Drawn four times larger and scaled down, for smooth curves.
    const int k = 4;
    QImage big(width * k, height * k, QImage::Format_ARGB32_Premultiplied);
    big.fill(Qt::transparent);
    QPainter p(&big);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(k, k);

    const QRectF outer(0.5, 0.5, width - 1.0, height - 1.0);
    const double radius = height * 0.28;
    QPainterPath body;
    body.addRoundedRect(outer, radius, radius);

    QLinearGradient fill(0, 0, 0, height);
    fill.setColorAt(0.0, QColor(255, 190, 92));
    fill.setColorAt(0.45, QColor(250, 140, 22));
    fill.setColorAt(0.55, QColor(236, 118, 6));
    fill.setColorAt(1.0, QColor(206, 92, 0));
    p.fillPath(body, fill);

    // The gloss: a pale band over the upper half, fading downwards.
    QPainterPath gloss;
    const QRectF glossRect(2.5, 2.0, width - 5.0, height * 0.46);
    gloss.addRoundedRect(glossRect, radius * 0.8, radius * 0.8);
    QLinearGradient sheen(0, glossRect.top(), 0, glossRect.bottom());
    sheen.setColorAt(0.0, QColor(255, 255, 255, 150));
    sheen.setColorAt(1.0, QColor(255, 255, 255, 18));
    p.fillPath(gloss, sheen);

    // The light spot near the top-left corner.
    QRadialGradient spot(QPointF(width * 0.22, height * 0.24), height * 0.34);
    spot.setColorAt(0.0, QColor(255, 255, 240, 235));
    spot.setColorAt(0.5, QColor(255, 250, 220, 110));
    spot.setColorAt(1.0, QColor(255, 250, 220, 0));
    p.save();
    p.setClipPath(body);
    p.fillRect(QRectF(0, 0, width, height), spot);
    p.restore();

    // The thin darker rim.
    p.setPen(QPen(QColor(150, 62, 0), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(body);
    p.end();

    return big.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32);
}

// Quantizes the opaque part of a button picture to 255 colours and keeps index
// 255 as the transparent colour. GIF transparency is all or nothing: the
// half-covered edge pixels are blended with the cream of the window behind.
void makeButtonGif(const QString& path, int width, int height)
{
    const QImage image = drawOrangeButton(width, height);
    const QColor behind(250, 244, 222);
    const size_t count = size_t(width) * height;
    std::vector<GifByteType> r(count), g(count), b(count), indices(count);
    std::vector<bool> clear(count);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const QRgb c = image.pixel(x, y);
            const size_t i = size_t(y) * width + x;
            const int a = qAlpha(c);
            clear[i] = a < 100;
            auto mix = [&](int front, int back) { return GifByteType((front * a + back * (255 - a)) / 255); };
            r[i] = mix(qRed(c), behind.red());
            g[i] = mix(qGreen(c), behind.green());
            b[i] = mix(qBlue(c), behind.blue());
        }
    int mapSize = 128;
    std::vector<GifColorType> map(256);
    if (GifQuantizeBuffer(width, height, &mapSize, r.data(), g.data(), b.data(), indices.data(), map.data()) != GIF_OK)
        throw std::runtime_error("cannot quantize " + path.toStdString());
    std::vector<Rgb> palette(256, Rgb{255, 255, 255});
    for (int i = 0; i < mapSize; ++i)
        palette[i] = {map[i].Red, map[i].Green, map[i].Blue};
    const int transparent = 255;
    for (size_t i = 0; i < count; ++i)
        if (clear[i])
            indices[i] = GifByteType(transparent);
    writeGif(path, width, height, indices, palette, transparent);
}

// One gold bar seen from the front and a little above: the top face, the
// sloping front face and the sloping right end.
void drawBar(QPainter& p, QPointF frontBottomLeft, double length, double depth, double height)
{
    const double slope = height * 0.32;  // how far the sloping faces lean in
    const QPointF fbl = frontBottomLeft;
    const QPointF fbr = fbl + QPointF(length, 0);
    const QPointF ftl = fbl + QPointF(slope, -height);
    const QPointF ftr = fbr + QPointF(-slope, -height);
    const QPointF back(depth * 0.55, -depth * 0.42);
    const QPointF btl = ftl + back, btr = ftr + back;
    const QPointF bbr = fbr + back;
    const QPointF rbr = fbr + back;

    // Right end face.
    QPolygonF end{fbr, ftr, btr + QPointF(slope * 0.4, 0), rbr};
    QLinearGradient endFill(fbr, btr);
    endFill.setColorAt(0, QColor(150, 98, 16));
    endFill.setColorAt(1, QColor(112, 70, 8));
    p.setPen(QPen(QColor(92, 58, 6), 0.6));
    p.setBrush(endFill);
    p.drawPolygon(end);
    Q_UNUSED(bbr);

    // Front face: dark at the foot, bright band higher up like polished metal.
    QPolygonF front{fbl, fbr, ftr, ftl};
    QLinearGradient frontFill(0, fbl.y(), 0, ftl.y());
    frontFill.setColorAt(0.0, QColor(160, 104, 12));
    frontFill.setColorAt(0.35, QColor(224, 168, 40));
    frontFill.setColorAt(0.7, QColor(252, 214, 96));
    frontFill.setColorAt(1.0, QColor(214, 158, 34));
    p.setBrush(frontFill);
    p.drawPolygon(front);

    // Top face, lit from the upper left.
    QPolygonF top{ftl, ftr, btr, btl};
    QLinearGradient topFill(ftl, btr);
    topFill.setColorAt(0.0, QColor(255, 236, 150));
    topFill.setColorAt(0.4, QColor(246, 204, 84));
    topFill.setColorAt(1.0, QColor(208, 152, 30));
    p.setBrush(topFill);
    p.drawPolygon(top);

    // A stamped rectangle on the top face and a glint along the front edge.
    const QPointF inset = (btr - ftl) * 0.18;
    QPolygonF stamp{ftl + QPointF(length * 0.22, 0) + inset * 0.6, ftr - QPointF(length * 0.22, 0) + inset * 0.6,
                    ftr - QPointF(length * 0.22, 0) + back - inset * 0.6 + QPointF(0, 0),
                    ftl + QPointF(length * 0.22, 0) + back - inset * 0.6};
    p.setPen(QPen(QColor(190, 136, 26, 200), 0.8));
    p.setBrush(QColor(236, 190, 70, 120));
    p.drawPolygon(stamp);
    p.setPen(QPen(QColor(255, 250, 210, 200), 1.0));
    p.drawLine(ftl + QPointF(2, 0.6), ftr + QPointF(-2, 0.6));
}

// Stacked gold bars on a dark velvet ground, 152 x 145, 24-bit RGB.
void makeIcon(const QString& path)
{
    const int width = 152, height = 145, k = 3;
    QImage big(width * k, height * k, QImage::Format_RGB32);
    QPainter p(&big);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(k, k);

    QRadialGradient ground(QPointF(width * 0.45, height * 0.4), width * 0.8);
    ground.setColorAt(0.0, QColor(58, 44, 92));
    ground.setColorAt(1.0, QColor(18, 12, 34));
    p.fillRect(QRectF(0, 0, width, height), ground);

    // A soft shadow under the pile.
    QRadialGradient shadow(QPointF(width * 0.5, height * 0.82), width * 0.5);
    shadow.setColorAt(0.0, QColor(0, 0, 0, 150));
    shadow.setColorAt(1.0, QColor(0, 0, 0, 0));
    p.save();
    p.translate(0, height * 0.82);
    p.scale(1, 0.22);
    p.translate(0, -height * 0.82);
    p.fillRect(QRectF(0, 0, width, height * 2), shadow);
    p.restore();

    // Three rows, three bars, then two, then one, each row further back and up.
    const double length = 40, depth = 28, barHeight = 22;
    const double x0 = 6, y0 = 118;
    for (int row = 0; row < 3; ++row) {
        const int bars = 3 - row;
        const double rowX = x0 + row * (length * 0.5 + depth * 0.18);
        const double rowY = y0 - row * (barHeight + depth * 0.12);
        // Back bars first, so nearer ones overlap them; left to right within a row.
        for (int i = 0; i < bars; ++i)
            drawBar(p, QPointF(rowX + i * (length + 2) + row * 2.0, rowY), length, depth, barHeight);
    }

    // A sparkle on the top bar.
    const QPointF star(x0 + 2 * (length * 0.5 + depth * 0.18) + 14, y0 - 2 * (barHeight + depth * 0.12) - barHeight - 3);
    QRadialGradient glow(star, 12);
    glow.setColorAt(0.0, QColor(255, 255, 255, 230));
    glow.setColorAt(0.3, QColor(255, 248, 200, 120));
    glow.setColorAt(1.0, QColor(255, 248, 200, 0));
    p.fillRect(QRectF(star.x() - 12, star.y() - 12, 24, 24), glow);
    p.setPen(QPen(QColor(255, 255, 255, 220), 0.8));
    p.drawLine(star + QPointF(-9, 0), star + QPointF(9, 0));
    p.drawLine(star + QPointF(0, -7), star + QPointF(0, 7));
    p.end();

    const QImage icon =
        big.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB888);
    if (!icon.save(path, "PNG"))
        throw std::runtime_error("cannot write " + path.toStdString());
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: make-artwork ASSETS_FOLDER\n");
        return 2;
    }
    const QDir out(args[1]);
    try {
        makeBackground(out.filePath("background.gif"));
        makeButtonGif(out.filePath("button-large.gif"), 96, 48);
        makeButtonGif(out.filePath("button-small.gif"), 64, 32);
        makeIcon(out.filePath("icon.png"));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-artwork: %s\n", e.what());
        return 1;
    }
    return 0;
}
