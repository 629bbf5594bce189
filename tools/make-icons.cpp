// The desktop's icons of the program, drawn from the window icon: each a
// square picture with the icon scaled to its width and centred top to bottom
// on a transparent ground.
//
//   make-icons ICON.png OUTPUT_FOLDER NAME SIZE...
//
// writes OUTPUT_FOLDER/SIZExSIZE/apps/NAME.png for each size, as the hicolor
// theme keeps them;
//
//   make-icons --ico ICON.png OUTPUT.ico SIZE...
//
// writes one Windows icon file holding every size up to 256: 32-bit bitmaps
// with their mask, which every reader knows, and PNG for 256 (the form Windows
// takes at that size; a bitmap would be 256 KiB).

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

QImage squareIcon(const QImage& icon, int size)
{
    // The window icon is wider than high; a tall one would be fitted to the height.
    const double scale = std::min(double(size) / icon.width(), double(size) / icon.height());
    const QSize scaled(qRound(icon.width() * scale), qRound(icon.height() * scale));
    const QImage picture = icon.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                               .convertToFormat(QImage::Format_ARGB32);
    QImage square(size, size, QImage::Format_ARGB32);
    square.fill(Qt::transparent);
    // Whole pixels, so the picture stays sharp; an odd margin puts the extra row below.
    const int left = (size - scaled.width()) / 2;
    const int top = (size - scaled.height()) / 2;
    for (int y = 0; y < picture.height(); ++y)
        std::copy_n(reinterpret_cast<const QRgb*>(picture.constScanLine(y)), picture.width(),
                    reinterpret_cast<QRgb*>(square.scanLine(top + y)) + left);
    return square;
}

QImage readIcon(const QString& iconPath)
{
    QImageReader reader(iconPath);
    const QImage icon = reader.read();
    if (icon.isNull())
        throw std::runtime_error("cannot read " + iconPath.toStdString() + ": " + reader.errorString().toStdString());
    return icon;
}

int sizeOf(const QString& text, int largest)
{
    bool ok = false;
    const int size = text.toInt(&ok);
    if (!ok || size < 1 || size > largest)
        throw std::runtime_error("not a size: " + text.toStdString());
    return size;
}

void makeIcons(const QString& iconPath, const QDir& out, const QString& name, const QStringList& sizes)
{
    const QImage icon = readIcon(iconPath);
    for (const QString& text : sizes) {
        const int size = sizeOf(text, 4096);
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        if (!out.mkpath(folder))
            throw std::runtime_error("cannot make " + out.filePath(folder).toStdString());
        const QString path = out.filePath(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
        if (!squareIcon(icon, size).save(path, "PNG"))
            throw std::runtime_error("cannot write " + path.toStdString());
    }
}

// Little-endian fields of the icon file.
void put16(QByteArray& out, int value)
{
    out.append(char(value & 0xff)).append(char((value >> 8) & 0xff));
}

void put32(QByteArray& out, quint32 value)
{
    put16(out, int(value & 0xffff));
    put16(out, int(value >> 16));
}

// A device-independent bitmap as an icon file holds it: the header with twice
// the height (colours and mask), the colours bottom row first in BGRA, then
// the mask, one bit a pixel set where the picture is transparent, each row
// padded to 32 bits.
QByteArray iconBitmap(const QImage& picture)
{
    const int size = picture.width();
    const int maskRow = (size + 31) / 32 * 4;
    QByteArray out;
    put32(out, 40);
    put32(out, quint32(size));
    put32(out, quint32(2 * size));
    put16(out, 1);  // planes
    put16(out, 32); // bits a pixel
    put32(out, 0);  // uncompressed
    put32(out, quint32(size * size * 4 + maskRow * size));
    for (int i = 0; i < 4; ++i)
        put32(out, 0); // resolution and palette: unused
    for (int y = size - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < size; ++x)
            out.append(char(qBlue(row[x]))).append(char(qGreen(row[x]))).append(char(qRed(row[x])))
               .append(char(qAlpha(row[x])));
    }
    for (int y = size - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        QByteArray mask(maskRow, '\0');
        for (int x = 0; x < size; ++x)
            if (qAlpha(row[x]) == 0)
                mask[x / 8] = char(mask[x / 8] | (0x80 >> (x % 8)));
        out += mask;
    }
    return out;
}

void makeIco(const QString& iconPath, const QString& outPath, const QStringList& sizes)
{
    const QImage icon = readIcon(iconPath);
    QList<QByteArray> images;
    QList<int> sides;
    for (const QString& text : sizes) {
        const int size = sizeOf(text, 256); // the directory holds a side in one byte, 0 for 256
        // Straight (not premultiplied) alpha, as both forms store it.
        const QImage picture = squareIcon(icon, size);
        QByteArray image;
        if (size >= 256) {
            QBuffer buffer(&image);
            buffer.open(QIODevice::WriteOnly);
            if (!picture.save(&buffer, "PNG"))
                throw std::runtime_error("cannot encode the PNG of size " + text.toStdString());
        } else {
            image = iconBitmap(picture);
        }
        images << image;
        sides << size;
    }
    QByteArray out;
    put16(out, 0);
    put16(out, 1); // an icon, not a cursor
    put16(out, int(images.size()));
    quint32 offset = quint32(6 + 16 * images.size());
    for (qsizetype i = 0; i < images.size(); ++i) {
        out.append(char(sides[i] & 0xff)).append(char(sides[i] & 0xff));
        out.append('\0').append('\0'); // no palette, reserved
        put16(out, 1);
        put16(out, 32);
        put32(out, quint32(images[i].size()));
        put32(out, offset);
        offset += quint32(images[i].size());
    }
    for (const QByteArray& image : images)
        out += image;
    QSaveFile file(outPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit())
        throw std::runtime_error("cannot write " + outPath.toStdString() + ": " + file.errorString().toStdString());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv); // images only: no window system
    const QStringList args = app.arguments();
    const bool ico = args.size() > 1 && args[1] == QLatin1String("--ico");
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: make-icons ICON.png OUTPUT_FOLDER NAME SIZE...\n"
                             "       make-icons --ico ICON.png OUTPUT.ico SIZE...\n");
        return 2;
    }
    try {
        if (ico)
            makeIco(args[2], args[3], args.mid(4));
        else
            makeIcons(args[1], QDir(args[2]), args[3], args.mid(4));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-icons: %s\n", e.what());
        return 1;
    }
    return 0;
}
