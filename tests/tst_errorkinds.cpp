// What an error is, told apart by its kind rather than its text: a value that
// a format cannot hold comes up from the writer without a file, and the
// writer of the file names it; every other error passes through as it is.
#include "io/error.h"
#include "output/buttonwriter.h"
#include "output/htmlbutton.h"
#include "swf/picture.h"
#include "tests/testfiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using tollendar::ButtonSettings;
using tollendar::Error;

namespace {

const QString StockPicture = QStringLiteral(TOLLENDAR_BIN_DIR "/egold1.jpg");

// The error the call throws; an Error of kind Other saying "no error" when it throws none.
Error thrown(const std::function<void()> &call)
{
    try {
        call();
    } catch (const Error &error) {
        return error;
    }
    return Error(QStringLiteral("no error"));
}

ButtonSettings withVendor(const QString &vendor)
{
    ButtonSettings settings;
    settings.productname = QStringLiteral("Shop");
    settings.vendor = vendor;
    settings.But_Name = StockPicture;
    return settings;
}

} // namespace

class TestErrorKinds : public QObject {
    Q_OBJECT

private slots:
    void kindsOfTheConstructors();
    void formatLimitsNameTheFileBeingWritten_data();
    void formatLimitsNameTheFileBeingWritten();
    void fileErrorsPassThrough();
};

void TestErrorKinds::kindsOfTheConstructors()
{
    const Error file(Error::Doing::Write, QStringLiteral("a.swf"), QStringLiteral("the file is read-only"));
    QCOMPARE(file.kind(), Error::Kind::File);
    QCOMPARE(Error::naming(Error::Doing::Read, QString(), QStringLiteral("x")).kind(), Error::Kind::File);
    const Error limit = Error::formatLimit(QStringLiteral("too large"));
    QCOMPARE(limit.kind(), Error::Kind::Format);
    QCOMPARE(limit.file(), QString());
    QCOMPARE(limit.message(), QStringLiteral("too large"));
    QCOMPARE(Error(QStringLiteral("give one button file")).kind(), Error::Kind::Other);
}

void TestErrorKinds::formatLimitsNameTheFileBeingWritten_data()
{
    QTest::addColumn<QString>("vendor");
    QTest::addColumn<bool>("html");
    QTest::addColumn<QString>("reason");
    const QString nul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    QTest::newRow("NUL in the SWF") << nul << false
                                    << "A text of the button contains a NUL character, which SWF strings cannot hold";
    // The text, its name and their two type bytes and NULs in one push of 65,536 bytes.
    const QString longText(65536 - 2 * 2 - qsizetype(sizeof "SUGGESTED_MEMO" - 1), QLatin1Char('m'));
    QTest::newRow("an action over 65,535 bytes")
        << longText << false << "An action of the button is 65536 bytes long; the SWF format allows at most 65,535";
    QTest::newRow("NUL in the HTML button") << nul << true
                                            << "A text of the button contains a NUL character, which HTML cannot hold";
}

void TestErrorKinds::formatLimitsNameTheFileBeingWritten()
{
    QFETCH(QString, vendor);
    QFETCH(bool, html);
    QFETCH(QString, reason);
    const ButtonSettings settings = withVendor(vendor);
    const swf::Picture picture = swf::loadPicture(StockPicture);
    // From the format's writer: no file yet.
    const Error bare = thrown([&] {
        if (html)
            (void)tollendar::htmlFormButton(settings, picture);
        else
            (void)tollendar::encodedPaymentActions(settings);
    });
    QCOMPARE(bare.kind(), Error::Kind::Format);
    QCOMPARE(bare.message(), reason);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(html ? QStringLiteral("b.html") : QStringLiteral("b.swf"));
    const Error named = thrown([&] {
        if (html)
            tollendar::writeHtmlButton(path, settings, picture);
        else
            tollendar::writePaymentButton(settings, std::nullopt, path);
    });
    QCOMPARE(named.kind(), Error::Kind::File);
    QCOMPARE(named.message(), QStringLiteral("Could not write %1: %2").arg(QDir::toNativeSeparators(path), reason));
    QVERIFY(!QFileInfo::exists(path));
}

void TestErrorKinds::fileErrorsPassThrough()
{
    // A file error of the write itself keeps its file and its text.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("gone"));
    const QString path = folder + QStringLiteral("/b.swf");
    const Error error = thrown([&] { tollendar::writePaymentButton(withVendor("Gold"), std::nullopt, path); });
    QCOMPARE(error.kind(), Error::Kind::File);
    QCOMPARE(error.message(), QStringLiteral("Could not write %1: the folder %2 does not exist")
                                  .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(folder)));
    // A picture that cannot be read is the picture's error, not the SWF's.
    ButtonSettings settings = withVendor("Gold");
    settings.But_Name = dir.filePath(QStringLiteral("none.jpg"));
    const Error picture = thrown([&] { tollendar::writePaymentButton(settings, std::nullopt, dir.filePath("b.swf")); });
    QCOMPARE(picture.kind(), Error::Kind::File);
    QVERIFY2(picture.file().endsWith(QLatin1String("none.jpg")), qPrintable(picture.file()));
    QVERIFY2(picture.message().startsWith(QLatin1String("Could not read the picture ")), qPrintable(picture.message()));
}

QTEST_GUILESS_MAIN(TestErrorKinds)
#include "tst_errorkinds.moc"
