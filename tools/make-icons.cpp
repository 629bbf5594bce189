// The desktop's icons of the program, drawn from the window icon: each a
// square PNG with the icon scaled to its width and centred top to bottom on a
// transparent ground, laid out as the hicolor theme keeps them.
//
//   make-icons ICON.png OUTPUT_FOLDER NAME SIZE...
//
// writes OUTPUT_FOLDER/SIZExSIZE/apps/NAME.png for each size.

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QImageReader>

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

void makeIcons(const QString& iconPath, const QDir& out, const QString& name, const QStringList& sizes)
{
    QImageReader reader(iconPath);
    const QImage icon = reader.read();
    if (icon.isNull())
        throw std::runtime_error("cannot read " + iconPath.toStdString() + ": " + reader.errorString().toStdString());
    for (const QString& text : sizes) {
        bool ok = false;
        const int size = text.toInt(&ok);
        if (!ok || size < 1)
            throw std::runtime_error("not a size: " + text.toStdString());
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        if (!out.mkpath(folder))
            throw std::runtime_error("cannot make " + out.filePath(folder).toStdString());
        const QString path = out.filePath(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
        if (!squareIcon(icon, size).save(path, "PNG"))
            throw std::runtime_error("cannot write " + path.toStdString());
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv); // images only: no window system
    const QStringList args = app.arguments();
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: make-icons ICON.png OUTPUT_FOLDER NAME SIZE...\n");
        return 2;
    }
    try {
        makeIcons(args[1], QDir(args[2]), args[3], args.mid(4));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-icons: %s\n", e.what());
        return 1;
    }
    return 0;
}
