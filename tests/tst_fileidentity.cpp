// What makes two names one file: the "it is also the ..." checks of the
// window and the tool rest on it.
#include "io/fileidentity.h"
#include "tests/testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using tollendar::sameFile;

class TestFileIdentity : public QObject {
    Q_OBJECT

private slots:
    void sameFileSeesThroughSpellings();
};

void TestFileIdentity::sameFileSeesThroughSpellings()
{
    QTemporaryDir dir;
    QVERIFY(testfiles::writeFile(dir.filePath("a.swf"), "x"));
    QVERIFY(testfiles::writeFile(dir.filePath("b.swf"), "x"));
    QVERIFY(QDir(dir.path()).mkdir("sub"));
    QVERIFY(sameFile(dir.filePath("a.swf"), dir.filePath("sub/../a.swf")));
    QVERIFY(sameFile(dir.filePath("a.swf"), QDir::toNativeSeparators(dir.filePath("./a.swf"))));
    QVERIFY(!sameFile(dir.filePath("a.swf"), dir.filePath("b.swf")));
    QVERIFY(sameFile(dir.filePath("new.htm"), dir.filePath("sub/../new.htm"))); // neither exists yet
    QVERIFY(!sameFile(dir.filePath("new.htm"), dir.filePath("a.swf")));
#ifdef Q_OS_UNIX
    QVERIFY(QFile::link(dir.filePath("a.swf"), dir.filePath("link.swf")));
    QVERIFY(sameFile(dir.filePath("link.swf"), dir.filePath("a.swf")));
#endif
}

QTEST_GUILESS_MAIN(TestFileIdentity)
#include "tst_fileidentity.moc"
