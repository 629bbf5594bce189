// The stock pictures and the placeholder that the build puts beside the program.

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QSize>
#include <QTest>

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

QString binFile(const QString &name)
{
    return QDir(QStringLiteral(TOLLENDAR_BIN_DIR)).filePath(name);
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

QTEST_GUILESS_MAIN(TestStock)
#include "tst_stock.moc"
