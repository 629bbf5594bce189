// The stock pictures and the placeholder that the build puts beside the program,
// and the window artwork compiled into the window.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QSize>
#include <QTest>

#include <cmath>
#include <cstdlib>

#include "tests/testfiles.h"

using testfiles::binFile;

namespace {

// The picture list of the form, in its order.
QStringList stockNames()
{
    QStringList names;
    for (int n = 1; n <= 18; ++n)
        names << QStringLiteral("egold%1.jpg").arg(n);
    for (int n = 13; n <= 21; ++n)
        names << QStringLiteral("sp%1.jpg").arg(n);
    return names;
}

QString assetFile(const QString &name)
{
    return QDir(QStringLiteral(TOLLENDAR_SOURCE_DIR "/assets")).filePath(name);
}

QImage readAsset(const QString &name, const QByteArray &format)
{
    QImageReader reader(assetFile(name));
    reader.setDecideFormatFromContent(true);
    if (reader.format() != format)
        return {};
    return reader.read().convertToFormat(QImage::Format_ARGB32);
}

QSize decodedSize(const QString &name)
{
    QImageReader reader(binFile(name));
    if (reader.format() != "jpeg")
        return {};
    const QImage image = reader.read();
    return image.isNull() ? QSize() : image.size();
}

} // namespace

class TestStock : public QObject {
    Q_OBJECT

private slots:
    void listIsComplete()
    {
        const QStringList names = stockNames();
        QCOMPARE(names.size(), 27);
        QCOMPARE(names.first(), QStringLiteral("egold1.jpg"));
        QCOMPARE(names.at(17), QStringLiteral("egold18.jpg"));
        QCOMPARE(names.at(18), QStringLiteral("sp13.jpg"));
        QCOMPARE(names.last(), QStringLiteral("sp21.jpg"));
    }

    void decodesAsJpeg_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString &name : stockNames())
            QTest::newRow(qPrintable(name)) << name;
        QTest::newRow("placeholder") << QStringLiteral("NoImage.jpg");
    }

    void decodesAsJpeg()
    {
        QFETCH(QString, name);
        const QFileInfo file(binFile(name));
        QVERIFY2(file.isFile(), qPrintable(file.filePath() + " is missing"));

        QImageReader reader(file.filePath());
        // The content decides, not the name.
        reader.setDecideFormatFromContent(true);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        const QSize announced = reader.size();
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(image.size(), announced);
        // Big enough to carry a caption, small enough for a button.
        QVERIFY(image.width() >= 60 && image.width() <= 200);
        QVERIFY(image.height() >= 25 && image.height() <= 100);
        // Baseline files only: a player that embeds the bytes as they are may
        // not show a progressive JPEG.
        QFile bytes(file.filePath());
        QVERIFY(bytes.open(QIODevice::ReadOnly));
        const QByteArray data = bytes.readAll();
        QVERIFY(data.startsWith("\xFF\xD8"));
        QVERIFY(data.contains(QByteArray("\xFF\xC0", 2)));
        QVERIFY(!data.contains(QByteArray("\xFF\xC2", 2)));
        // Not a flat colour: something is drawn on it.
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                colours.insert(image.pixel(x, y));
        QVERIFY(colours.size() > 20);
    }

    void sizesOfTheDemoPage()
    {
        // The demo page shows the button at 96 x 47 and at 125 x 65, and the
        // embed code uses 96 x 47: the list offers pictures of both sizes.
        int small = 0, large = 0;
        for (const QString &name : stockNames()) {
            const QSize size = decodedSize(name);
            small += size == QSize(96, 47);
            large += size == QSize(125, 65);
        }
        QVERIFY2(small >= 5, qPrintable(QString::number(small)));
        QVERIFY2(large >= 5, qPrintable(QString::number(large)));
    }

    void placeholderDiffersFromEveryStockPicture()
    {
        QImage placeholder(binFile(QStringLiteral("NoImage.jpg")), "jpeg");
        QVERIFY(!placeholder.isNull());
        for (const QString &name : stockNames()) {
            const QImage picture(binFile(name), "jpeg");
            QVERIFY2(picture != placeholder, qPrintable(name));
        }
    }

    void backgroundTilesSeamlessly();
    void orangeButtons_data();
    void orangeButtons();
    void iconIsOpaqueRgb();

    void copiesMatchTheSources()
    {
        // A changed picture must reach the program's folder.
        const QDir source(QStringLiteral(TOLLENDAR_SOURCE_DIR "/stock"));
        QStringList names = stockNames();
        names << QStringLiteral("NoImage.jpg");
        for (const QString &name : names) {
            QFile a(source.filePath(name)), b(binFile(name));
            QVERIFY2(a.open(QIODevice::ReadOnly), qPrintable(a.fileName()));
            QVERIFY2(b.open(QIODevice::ReadOnly), qPrintable(b.fileName()));
            QVERIFY2(a.readAll() == b.readAll(), qPrintable(name));
        }
    }
};

void TestStock::backgroundTilesSeamlessly()
{
    const QImage tile = readAsset(QStringLiteral("background.gif"), "gif");
    QVERIFY(!tile.isNull());
    QCOMPARE(tile.size(), QSize(150, 150));
    QVERIFY(!tile.hasAlphaChannel() || tile.pixelColor(0, 0).alpha() == 255);

    // Across the seam the colour changes no more than between neighbours inside.
    auto step = [&](int x1, int y1, int x2, int y2) {
        const QColor a = tile.pixelColor(x1, y1), b = tile.pixelColor(x2, y2);
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    double inside = 0, seam = 0;
    for (int i = 0; i < 150; ++i) {
        inside += step(74, i, 75, i) + step(i, 74, i, 75);
        seam += step(149, i, 0, i) + step(i, 149, i, 0);
    }
    QVERIFY2(seam <= inside * 1.5 + 150, qPrintable(QStringLiteral("seam %1, inside %2").arg(seam).arg(inside)));

    // Pale cream and gold: light, warm, and mottled rather than flat.
    double r = 0, g = 0, b = 0;
    int darkest = 255, lightest = 0;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 150; ++x) {
            const QColor c = tile.pixelColor(x, y);
            r += c.red();
            g += c.green();
            b += c.blue();
            darkest = std::min(darkest, c.lightness());
            lightest = std::max(lightest, c.lightness());
        }
    const double n = 150.0 * 150.0;
    QVERIFY(r / n > 225 && g / n > 205 && b / n > 150);
    QVERIFY(r / n >= g / n && g / n > b / n + 15);
    QVERIFY(lightest - darkest > 25);
}

void TestStock::orangeButtons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::newRow("large") << QStringLiteral("button-large.gif") << QSize(96, 48);
    QTest::newRow("small") << QStringLiteral("button-small.gif") << QSize(64, 32);
}

void TestStock::orangeButtons()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    const QImage button = readAsset(name, "gif");
    QVERIFY(!button.isNull());
    QCOMPARE(button.size(), size);
    const int w = size.width(), h = size.height();

    // The corners outside the rounding are the GIF's transparent colour.
    for (const QPoint corner : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
        QCOMPARE(button.pixelColor(corner).alpha(), 0);
    // Everything well inside is opaque orange.
    const QColor centre = button.pixelColor(w / 2, h * 3 / 4);
    QCOMPARE(centre.alpha(), 255);
    QVERIFY(centre.red() > 180 && centre.red() > centre.green() + 50 && centre.green() > centre.blue());
    // A light highlight near the top-left corner, a thin darker rim.
    const QColor highlight = button.pixelColor(w / 5, h / 4);
    QCOMPARE(highlight.alpha(), 255);
    QVERIFY(highlight.lightness() > centre.lightness() + 40);
    const QColor rim = button.pixelColor(w / 2, 0);
    QCOMPARE(rim.alpha(), 255);
    QVERIFY(rim.lightness() < centre.lightness());
}

void TestStock::iconIsOpaqueRgb()
{
    QFile file(assetFile(QStringLiteral("icon.png")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray png = file.readAll();
    // IHDR: width, height, bit depth 8, colour type 2 (RGB, no alpha).
    QVERIFY(png.startsWith("\x89PNG\r\n\x1a\n"));
    QCOMPARE(png.mid(12, 4), QByteArray("IHDR"));
    const auto byte = [&](int i) { return int(quint8(png.at(i))); };
    QCOMPARE((byte(16) << 24) | (byte(17) << 16) | (byte(18) << 8) | byte(19), 152);
    QCOMPARE((byte(20) << 24) | (byte(21) << 16) | (byte(22) << 8) | byte(23), 145);
    QCOMPARE(byte(24), 8);
    QCOMPARE(byte(25), 2);

    const QImage icon = readAsset(QStringLiteral("icon.png"), "png");
    QVERIFY(!icon.isNull());
    // Gold bars: a good share of the picture is gold-coloured.
    int gold = 0;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x) {
            const QColor c = icon.pixelColor(x, y);
            gold += c.red() > 170 && c.green() > 110 && c.blue() < c.green() - 40 && c.red() > c.green();
        }
    QVERIFY2(gold > icon.width() * icon.height() / 6, qPrintable(QString::number(gold)));
}

QTEST_GUILESS_MAIN(TestStock)
#include "tst_stock.moc"
