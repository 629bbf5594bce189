// Create Button's set of files (the SWF, the embed file, the demo page, the
// HTML button) is checked as a whole before the first is written: a refusal
// of a later file leaves the earlier ones unwritten.
#include "io/error.h"
#include "output/publish.h"
#include "tests/testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using tollendar::Error;

class TestPublishChecks : public QObject {
    Q_OBJECT

private slots:
    void aRefusedFileStopsTheSetBeforeItsFirstFile_data();
    void aRefusedFileStopsTheSetBeforeItsFirstFile();
};

void TestPublishChecks::aRefusedFileStopsTheSetBeforeItsFirstFile_data()
{
    QTest::addColumn<QString>("swf");      // in the folder
    QTest::addColumn<QString>("folder");   // a folder made where a file is to go, or ""
    QTest::addColumn<QString>("readOnly"); // a read-only file made there, or ""
    QTest::addColumn<QString>("refused");  // the file refused
    QTest::addColumn<QString>("reason");
    QTest::newRow("the embed file's name is a folder")
        << "b.swf" << "b.js" << "" << "b.js" << "it is a folder";
    QTest::newRow("the demo page is read-only")
        << "b.swf" << "" << "demobutton.htm" << "demobutton.htm" << "the file is read-only";
    QTest::newRow("the HTML button's name is a folder") << "b.swf" << "b.html" << "" << "b.html" << "it is a folder";
    QTest::newRow("the SWF saved as the demo page")
        << "demobutton.htm" << "" << "" << "demobutton.htm" << "it is also the button SWF just written";
}

void TestPublishChecks::aRefusedFileStopsTheSetBeforeItsFirstFile()
{
    QFETCH(QString, swf);
    QFETCH(QString, folder);
    QFETCH(QString, readOnly);
    QFETCH(QString, refused);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir work(dir.path());
    if (!folder.isEmpty())
        QVERIFY(work.mkdir(folder));
    if (!readOnly.isEmpty()) {
        QVERIFY(testfiles::writeFile(work.filePath(readOnly), "earlier"));
        QVERIFY(QFile::setPermissions(work.filePath(readOnly), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    }
    const QStringList before = work.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);

    tollendar::ButtonSettings settings;
    settings.productname = QStringLiteral("Gold Shop");
    settings.But_Name = QStringLiteral(TOLLENDAR_BIN_DIR "/egold1.jpg");
    tollendar::PublishOptions options;
    options.javascript = options.page = options.html = true;
    QStringList written;
    const QString swfPath = QDir::toNativeSeparators(work.filePath(swf));
    QString message;
    try {
        tollendar::publishButton(settings, swfPath, options, [&](const QString &path) { written << path; });
    } catch (const Error &error) {
        message = error.message();
    }
    QCOMPARE(message, QStringLiteral("Could not write %1: %2").arg(QDir::toNativeSeparators(work.filePath(refused)),
                                                                    reason));
    QCOMPARE(written, QStringList());
    QCOMPARE(work.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name), before);
    if (!readOnly.isEmpty())
        QCOMPARE(testfiles::readFile(work.filePath(readOnly)), QByteArray("earlier"));
}

QTEST_GUILESS_MAIN(TestPublishChecks)
#include "tst_publishchecks.moc"
