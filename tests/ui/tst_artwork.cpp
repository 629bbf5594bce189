// The artwork the window draws, decoded when the program was built, is the
// pictures of assets/ as Qt reads them, pixel for pixel.
#include "ui/artwork.h"

#include <QImageReader>
#include <QPixmap>
#include <QtTest>

using tollendar::PackedPicture;

Q_DECLARE_METATYPE(const PackedPicture *)

class Artwork : public QObject {
    Q_OBJECT

private slots:
    void sameAsTheFile_data()
    {
        QTest::addColumn<const PackedPicture *>("packed");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("transparent");
        namespace artwork = tollendar::artwork;
        QTest::newRow("background") << &artwork::background << ":/assets/background.gif" << QSize(150, 150) << false;
        QTest::newRow("large button") << &artwork::largeButton << ":/assets/button-large.gif" << QSize(96, 48) << true;
        QTest::newRow("small button") << &artwork::smallButton << ":/assets/button-small.gif" << QSize(64, 32) << true;
        QTest::newRow("icon") << &artwork::icon << ":/assets/icon.png" << QSize(152, 145) << false;
    }

    void sameAsTheFile()
    {
        QFETCH(const PackedPicture *, packed);
        QFETCH(QString, file);
        QFETCH(QSize, size);
        QFETCH(bool, transparent);
        QImageReader reader(file);
        const QImage decoded = reader.read();
        QVERIFY2(!decoded.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(decoded.size(), size);

        const QPixmap pixmap = tollendar::artworkPixmap(*packed);
        QCOMPARE(pixmap.size(), size);
        QCOMPARE(pixmap.hasAlphaChannel(), transparent);
        // The colours as decoded, transparent pixels included.
        QCOMPARE(pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        // And the very pixmap the window drew when it read the file at start.
        QCOMPARE(pixmap.toImage(), QPixmap::fromImage(decoded).toImage());
    }
};

QTEST_MAIN(Artwork)
#include "tst_artwork.moc"
