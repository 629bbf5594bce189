/*
 * Exercises two text formats through real files in a folder each test makes for itself: the button
 * file, thirteen lines that match ButtonSettings::texts() in order, and the defaults file, eight
 * texts and a Yes/No line. Bytes go in either through the function under test or raw through
 * testfiles, and the result is compared as raw bytes, as read texts or as fields of a record.
 * Comparing raw bytes matters because a round trip alone would also pass if writer and reader
 * shared the same mistake. Reading defaults takes two steps: readDefaultsFile gives the content
 * and applyDefaults puts it into an existing record.
 */
#include "files/buttonfile.h"
#include "files/defaultsfile.h"
#include "files/textfile.h"
#include "io/error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "tests/testfiles.h"

using namespace tollendar;

namespace {

ButtonSettings filled()
{
    ButtonSettings s;
    s.setTexts({" Gold Shop ", "12.50", "85", "4", "1234567", "https://shop.example/thanks?a=1&b=2",
                "https://shop.example/cancel", "Madden 06 for Xbox 360", "Danke schön – €", " ",
                "post", "GET", "/pictures/Bob's button.jpg"});
    return s;
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data is not a test
// itself: it fills the rows for the slot of the same name, which then runs once for each row.
class TestButtonFile : public QObject {
    Q_OBJECT
private slots:
    void roundTripKeepsEveryText();
    void allEmptyIs26Bytes();
    void exactBytesInFixedOrder();
    void shortFileEmptiesTheRest();
    void linesAfterThe13thUnused();
    void lineEndStylesReadTheSame_data();
    void lineEndStylesReadTheSame();
    void saveOverLongerFileLeavesNothingOfIt();
    void failedSaveKeepsEarlierFile();

    void defaultsWrittenInTheirOrder_data();
    void defaultsWrittenInTheirOrder();
    void defaultsLine9_data();
    void defaultsLine9();
    void defaultsShortFiles();
    void defaultsLeaveOtherFieldsAlone();
};

void TestButtonFile::roundTripKeepsEveryText()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("b.tnd");
    const ButtonSettings s = filled();
    writeButtonFile(path, s);
    QCOMPARE(readButtonFile(path), s.texts());
}

void TestButtonFile::allEmptyIs26Bytes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("empty.tnd");
    ButtonSettings s;
    // An empty list clears all thirteen texts, including those that start non-empty, such as
    // quantity "1" and the two "LINK" methods.
    s.setTexts({});
    writeButtonFile(path, s);
    const QByteArray bytes = testfiles::readFile(path);
    // Empty texts still get their line end: 13 lines x 2 bytes for CR LF = 26.
    QCOMPARE(bytes.size(), 26);
    QCOMPARE(bytes, QByteArray("\r\n").repeated(13));
    // QStringList(13) holds null strings. QString treats null and empty as equal in a comparison,
    // so either kind passes here.
    QCOMPARE(readButtonFile(path), QStringList(13));
}

void TestButtonFile::exactBytesInFixedOrder()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("b.tnd");
    ButtonSettings s; // initial values: quantity "1", tax "0", both methods "LINK"
    s.productname = "Shop";
    s.But_Name = "egold3.jpg";
    s.vendor = "Zoë";
    writeButtonFile(path, s);
    QCOMPARE(testfiles::readFile(path), QByteArray("Shop\r\n\r\n1\r\n0\r\n\r\n\r\n\r\n\r\nZo\xC3\xAB\r\n\r\nLINK\r\nLINK\r\negold3.jpg\r\n"));
}

void TestButtonFile::shortFileEmptiesTheRest()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("five.tnd");
    QVERIFY(testfiles::writeFile(path, "Shop\r\n9.99\r\n85\r\n1\r\n42\r\n"));
    // Five lines are present, so the other eight come back empty: the list has thirteen entries
    // whatever the length of the file.
    QCOMPARE(readButtonFile(path), QStringList({"Shop", "9.99", "85", "1", "42", "", "", "", "", "", "", "", ""}));
}

void TestButtonFile::linesAfterThe13thUnused()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("twenty.tnd");
    QByteArray bytes;
    for (int i = 1; i <= 20; ++i)
        bytes += "line" + QByteArray::number(i) + "\r\n";
    QVERIFY(testfiles::writeFile(path, bytes));
    const QStringList lines = readButtonFile(path);
    QCOMPARE(lines.size(), 13);
    QCOMPARE(lines.last(), "line13");
}

void TestButtonFile::lineEndStylesReadTheSame_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray crlf = "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj\r\nk\r\nl\r\nm\r\n";
    QTest::newRow("CR LF") << crlf;
    // replace() changes the array it is called on, so each row works on a copy of the constant.
    QTest::newRow("LF") << QByteArray(crlf).replace("\r\n", "\n");
    QTest::newRow("CR") << QByteArray(crlf).replace("\r\n", "\r");
    QTest::newRow("no final line end") << crlf.chopped(2);
    QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBF") + crlf;
}

void TestButtonFile::lineEndStylesReadTheSame()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath("b.tnd");
    QVERIFY(testfiles::writeFile(path, bytes));
    QCOMPARE(readButtonFile(path), QStringList({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m"}));
}

void TestButtonFile::saveOverLongerFileLeavesNothingOfIt()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("b.tnd");
    // 5000 + 2 + 40 x 5 = 5202 bytes, far more than the 26 that replace them, so any old tail
    // would remain visible.
    QVERIFY(testfiles::writeFile(path, QByteArray(5000, 'x') + "\r\n" + QByteArray("old\r\n").repeated(40)));
    ButtonSettings s;
    s.setTexts({});
    writeButtonFile(path, s);
    QCOMPARE(testfiles::readFile(path), QByteArray("\r\n").repeated(13));
}

void TestButtonFile::failedSaveKeepsEarlierFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("keep.tnd");
    QVERIFY(testfiles::writeFile(path, "earlier\r\n"));
    // The read-only permission is what makes the save fail. The failure must arrive as an Error
    // exception, with the content still as it was.
    QFile::setPermissions(path, QFile::ReadOwner);
    QVERIFY_THROWS_EXCEPTION(Error, writeButtonFile(path, filled()));
    QCOMPARE(testfiles::readFile(path), QByteArray("earlier\r\n"));
    // One entry means that no half-written or temporary file stays behind. Hidden files are
    // counted too, as such a file may have a name starting with a dot.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void TestButtonFile::defaultsWrittenInTheirOrder_data()
{
    QTest::addColumn<bool>("javascript");
    QTest::addColumn<QByteArray>("last");
    QTest::newRow("ticked") << true << QByteArray("Yes");
    QTest::newRow("unticked") << false << QByteArray("No");
}

void TestButtonFile::defaultsWrittenInTheirOrder()
{
    QFETCH(bool, javascript);
    QFETCH(QByteArray, last);
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.tnd");
    QVERIFY(testfiles::writeFile(path, QByteArray("stale\r\n").repeated(30)));
    ButtonSettings s = filled();
    s.javascript = javascript;
    writeDefaultsFile(path, s);
    // The order differs from the button file: here each method follows its address, and the
    // picture name comes before the Yes/No line. join() puts line ends only between the eight
    // texts, so the eighth gets its own from the "\r\n" in front of last.
    const QByteArray expected = QStringList({s.productname, s.email, s.returnurl, s.PaymentType, s.cancelurl,
                                             s.NoPaymentType, s.ipnurl, s.But_Name})
                                    .join("\r\n")
                                    .toUtf8()
                                + "\r\n" + last + "\r\n";
    QCOMPARE(testfiles::readFile(path), expected);

    // Round trip into an empty record.
    ButtonSettings back;
    // Clears the starting texts such as "LINK", so that a field applyDefaults failed to set could
    // not pass by luck.
    back.setTexts({});
    applyDefaults(back, readDefaultsFile(path));
    QCOMPARE(back.productname, s.productname);
    QCOMPARE(back.email, s.email);
    QCOMPARE(back.returnurl, s.returnurl);
    QCOMPARE(back.PaymentType, s.PaymentType);
    QCOMPARE(back.cancelurl, s.cancelurl);
    QCOMPARE(back.NoPaymentType, s.NoPaymentType);
    QCOMPARE(back.ipnurl, s.ipnurl);
    QCOMPARE(back.But_Name, s.But_Name);
    // A "No" does not untick (see defaultsLine9), so the unticked row relies on a new record
    // starting unticked.
    QCOMPARE(back.javascript, javascript);
}

void TestButtonFile::defaultsLine9_data()
{
    QTest::addColumn<QByteArray>("line9");
    QTest::addColumn<bool>("tickedBefore");
    QTest::addColumn<bool>("tickedAfter");
    QTest::newRow("Yes ticks") << QByteArray("Yes") << false << true;
    QTest::newRow("yes does not tick") << QByteArray("yes") << false << false;
    QTest::newRow("Yes blank does not tick") << QByteArray("Yes ") << false << false;
    QTest::newRow("blank Yes does not tick") << QByteArray(" Yes") << false << false;
    QTest::newRow("No leaves ticked") << QByteArray("No") << true << true;
    QTest::newRow("empty leaves ticked") << QByteArray("") << true << true;
    QTest::newRow("yes leaves ticked") << QByteArray("yes") << true << true;
}

void TestButtonFile::defaultsLine9()
{
    QFETCH(QByteArray, line9);
    QFETCH(bool, tickedBefore);
    QFETCH(bool, tickedAfter);
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.tnd");
    QVERIFY(testfiles::writeFile(path, QByteArray("x\r\n").repeated(8) + line9 + "\r\n"));
    ButtonSettings s;
    s.javascript = tickedBefore;
    applyDefaults(s, readDefaultsFile(path));
    QCOMPARE(s.javascript, tickedAfter);
}

void TestButtonFile::defaultsShortFiles()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.tnd");

    // Eight lines and no ninth: the texts are all taken, and the missing line leaves the tick as
    // it was.
    QVERIFY(testfiles::writeFile(path, "P\r\nE\r\nR\r\nPOST\r\nC\r\nGET\r\nI\r\negold2.jpg\r\n"));
    ButtonSettings eight;
    eight.javascript = true;
    applyDefaults(eight, readDefaultsFile(path));
    QCOMPARE(eight.NoPaymentType, "GET");
    QCOMPARE(eight.But_Name, "egold2.jpg");
    QVERIFY(eight.javascript);

    QVERIFY(testfiles::writeFile(path, "P\nE\nR\n"));
    ButtonSettings three = filled();
    three.javascript = false;
    applyDefaults(three, readDefaultsFile(path));
    QCOMPARE(three.productname, "P");
    QCOMPARE(three.email, "E");
    QCOMPARE(three.returnurl, "R");
    // Missing lines empty their fields instead of keeping the old texts. filled() had a text in
    // each of these five, so a field left alone would show. The tick is the exception and keeps
    // its state.
    for (const QString &emptied : {three.PaymentType, three.cancelurl, three.NoPaymentType, three.ipnurl, three.But_Name})
        QCOMPARE(emptied, QString());
    QVERIFY(!three.javascript);
}

void TestButtonFile::defaultsLeaveOtherFieldsAlone()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.tnd");
    QVERIFY(testfiles::writeFile(path, QByteArray("d\r\n").repeated(8) + "Yes\r\n"));
    ButtonSettings s = filled();
    // The colour is in neither text file. An unusual value makes a reset to some default
    // noticeable.
    s.PanelSWFBackColor = swf::Rgb{1, 2, 3};
    const ButtonSettings before = s;
    applyDefaults(s, readDefaultsFile(path));
    QCOMPARE(s.price, before.price);
    QCOMPARE(s.quantity, before.quantity);
    QCOMPARE(s.tax, before.tax);
    QCOMPARE(s.transaction, before.transaction);
    QCOMPARE(s.vendor, before.vendor);
    QVERIFY(s.PanelSWFBackColor == before.PanelSWFBackColor);
}

// The guiless main creates a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestButtonFile)
#include "tst_buttonfile.moc"
