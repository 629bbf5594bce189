/*
 * Tests the reading and writing of text files as lists of lines. The decoding table feeds two
 * tests, one on bytes in memory and one through a real file, so both routes must agree. Reading
 * gives exactly the number of lines asked for: missing ones come back empty, and further ones are
 * ignored. Writing ends every line with CR LF in UTF-8 without a mark. The failure tests expect an
 * Error and then look at the disk to see what is left there. Each file test works in its own
 * temporary folder.
 */
#include "files/textfile.h"
#include "io/error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "tests/testfiles.h"


using namespace tollendar;

namespace {

// Puts the bytes in order by hand, so the result does not depend on the machine's byte order.
// After the mark, U+00F8 becomes F8 00 in little-endian and 00 F8 in big-endian.
QByteArray utf16(const QString &text, bool bigEndian)
{
    QByteArray out = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (QChar c : text) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        out += bigEndian ? QByteArray{&hi, 1} + QByteArray{&lo, 1} : QByteArray{&lo, 1} + QByteArray{&hi, 1};
    }
    return out;
}

} // namespace

class TestTextFile : public QObject {
    Q_OBJECT
private slots:
    void decode_data();
    void decode();
    // Borrows the other table, so a row added there is tested through a file as well.
    void readFromFileMatchesDecode_data() { decode_data(); }
    void readFromFileMatchesDecode();
    void lineEndSplitAcrossReadChunks();
    void longLineReadWhole();
    void invalidBytesDoNotStopReading();
    void encodeWritesCrLfAfterEveryLine();
    void writeReadRoundTrip();
    void writeReplacesLongerFileCompletely();
    void writeIntoMissingFolderFailsCleanly();
    void writeOverReadOnlyFileLeavesIt();
    void writeOverFolderFails();
    void readMissingFileNamesIt();
    void fileExistsOnlyForFiles();
    void readStopsAfterLastWantedLine();
};

void TestTextFile::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    // The fourth entry is padding: the tests ask for four lines and these inputs hold three.
    const QStringList abcEmpty = {"a", "b", "c", ""};
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\nc\r\n") << abcEmpty;
    QTest::newRow("LF") << QByteArray("a\nb\nc\n") << abcEmpty;
    QTest::newRow("CR") << QByteArray("a\rb\rc\r") << abcEmpty;
    QTest::newRow("mixed") << QByteArray("a\r\nb\nc\r") << abcEmpty;
    // A last line without an end counts like one with it, so the result equals that of the rows
    // above.
    QTest::newRow("no final line end") << QByteArray("a\r\nb\r\nc") << abcEmpty;
    // An empty file is no error; it gives four empty lines, the same as a file of bare line ends.
    QTest::newRow("empty file") << QByteArray() << QStringList({"", "", "", ""});
    QTest::newRow("only line ends") << QByteArray("\r\n\r\n") << QStringList({"", "", "", ""});
    // Only CR followed by LF is one line end. Any other pair is two, with an empty line between.
    QTest::newRow("CR CR is two line ends") << QByteArray("a\r\rb") << QStringList({"a", "", "b", ""});
    QTest::newRow("LF CR is two line ends") << QByteArray("a\n\rb") << QStringList({"a", "", "b", ""});
    QTest::newRow("longer than wanted") << QByteArray("1\n2\n3\n4\n5\n6\n") << QStringList({"1", "2", "3", "4"});
    QTest::newRow("blanks kept") << QByteArray("  a \r\n\t\r\n \r\n") << QStringList({"  a ", "\t", " ", ""});
    QTest::newRow("UTF-8 without mark") << QByteArray("K\xC3\xB8ge\r\n\xE2\x82\xAC") << QStringList({"Køge", "€", "", ""});
    QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBFK\xC3\xB8ge\r\nx") << QStringList({"Køge", "x", "", ""});
    QTest::newRow("UTF-16 LE mark") << utf16("Køge\r\n€\r\n", false) << QStringList({"Køge", "€", "", ""});
    QTest::newRow("UTF-16 BE mark") << utf16("Køge\n€", true) << QStringList({"Køge", "€", "", ""});
    // Just one mark is taken off; the second is decoded as the character U+FEFF.
    QTest::newRow("second mark is text") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx") << QStringList({QChar(0xFEFF) + QString("x"), "", "", ""});
    QTest::newRow("mark only") << QByteArray("\xEF\xBB\xBF") << QStringList({"", "", "", ""});
    QTest::newRow("mark not at start stays") << QByteArray("a\xEF\xBB\xBF") << QStringList({"a\uFEFF", "", "", ""});
    // 0xFF cannot occur in UTF-8 and becomes U+FFFD, while the text around it is kept. The literal
    // is split because "\xFFb" would be read as one longer hex escape.
    QTest::newRow("invalid UTF-8") << QByteArray("a\xFF" "b\r\nc") << QStringList({"a\uFFFD" "b", "c", "", ""});
    // The length is given because a QByteArray made from the bare literal would end at the NUL.
    QTest::newRow("NUL bytes") << QByteArray("a\0b\nc", 5) << QStringList({QString("a") + QChar(0) + "b", "c", "", ""});
}

void TestTextFile::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    // The 4 must match the length of every list in the table.
    QCOMPARE(decodeTextLines(bytes, 4), lines);
}

void TestTextFile::readFromFileMatchesDecode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QTemporaryDir dir;
    const QString path = dir.filePath("in.tnd");
    QVERIFY(testfiles::writeFile(path, bytes));
    QCOMPARE(readTextLines(path, 4), lines);
}

void TestTextFile::lineEndSplitAcrossReadChunks()
{
    // The file is read in 64 KiB pieces: put the CR of a CR LF at the very end of one.
    QTemporaryDir dir;
    const QString path = dir.filePath("chunks.tnd");
    // 65535 filler bytes put the CR at offset 65535, the last of the first piece, and the LF at
    // 65536, the first of the next.
    QByteArray bytes(64 * 1024 - 1, 'x');
    bytes += "\r\nsecond\r\nthird";
    QVERIFY(testfiles::writeFile(path, bytes));
    const QStringList lines = readTextLines(path, 4);
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0].size(), 64 * 1024 - 1);
    // If the CR and the LF were taken as two line ends, an empty line would stand here and
    // "second" would move to index 2.
    QCOMPARE(lines[1], "second");
    QCOMPARE(lines[2], "third");
    QCOMPARE(lines[3], "");

    // And a UTF-8 sequence cut by the chunk border.
    QByteArray cut(64 * 1024 - 1, 'y');
    // C3 is now the last byte of the first piece and B8 the first of the second. Decoding the
    // pieces separately would give replacement characters in place of one letter.
    cut += "\xC3\xB8\nz";
    QVERIFY(testfiles::writeFile(path, cut));
    const QStringList cutLines = readTextLines(path, 2);
    QCOMPARE(cutLines[0], QString(64 * 1024 - 1, u'y') + u'ø');
    QCOMPARE(cutLines[1], "z");
}

void TestTextFile::longLineReadWhole()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("long.tnd");
    // 48 whole pieces of 64 KiB and 17 bytes more, so the line has to be gathered over many reads.
    const QByteArray line(3 * 1024 * 1024 + 17, 'L');
    QVERIFY(testfiles::writeFile(path, line + "\r\nnext"));
    const QStringList lines = readTextLines(path, 2);
    QCOMPARE(lines[0].size(), line.size());
    QCOMPARE(lines[1], "next");
}

void TestTextFile::invalidBytesDoNotStopReading()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("odd.tnd");
    // UTF-16 with an odd number of bytes, then plain binary noise.
    QVERIFY(testfiles::writeFile(path, utf16("ab\ncd", false) + QByteArray("\x01")));
    const QStringList odd = readTextLines(path, 3);
    QCOMPARE(odd[0], "ab");
    // Only the start is compared: what the single left-over byte turns into is not fixed here.
    QVERIFY(odd[1].startsWith("cd"));
    QCOMPARE(odd[2], "");

    QByteArray noise;
    for (int i = 0; i < 4096; ++i)
        noise += char((i * 7919) & 0xFF);
    // 7919 is odd, so every run of 256 values holds each byte once. The noise thus has every byte
    // value 16 times, NUL, CR and LF among them.
    QVERIFY(testfiles::writeFile(path, noise));
    // Only the count is checked, since the content of such lines has no meaning.
    QCOMPARE(readTextLines(path, 13).size(), 13);
}

void TestTextFile::encodeWritesCrLfAfterEveryLine()
{
    QCOMPARE(encodeTextLines({"a", "", " b "}), QByteArray("a\r\n\r\n b \r\n"));
    QCOMPARE(encodeTextLines({"Køge"}), QByteArray("K\xC3\xB8ge\r\n"));
    // Thirteen null strings must give thirteen bare line ends. The expected bytes start as 26
    // NULs, of which each pair is replaced by CR LF.
    QCOMPARE(encodeTextLines(QStringList(13)), QByteArray(26, '\0').replace(QByteArray(2, '\0'), "\r\n"));
    QCOMPARE(encodeTextLines(QStringList(13)).size(), 26);
    // No lines means no bytes, which differs from one empty line, written as CR LF.
    QCOMPARE(encodeTextLines({}), QByteArray());
}

void TestTextFile::writeReadRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("round.tnd");
    const QStringList lines = {" lead", "trail ", "", "Zürich €", "\t", "日本語"};
    writeTextLines(path, lines);
    const QByteArray bytes = testfiles::readFile(path);
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(bytes.endsWith("\r\n"));
    // Asking for as many lines as were written leaves no padding, so the lists must be equal,
    // outer blanks and empty line included.
    QCOMPARE(readTextLines(path, lines.size()), lines);
}

void TestTextFile::writeReplacesLongerFileCompletely()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("over.tnd");
    QVERIFY(testfiles::writeFile(path, QByteArray(1000, 'z')));
    writeTextLines(path, {"short"});
    // None of the 1000 old bytes may remain behind the new text.
    QCOMPARE(testfiles::readFile(path), QByteArray("short\r\n"));
    // A helper file left beside the target would show up in this list.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"over.tnd"}));
}

void TestTextFile::writeIntoMissingFolderFailsCleanly()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("gone/b.tnd");
    try {
        writeTextLines(path, {"x"});
        // Reached only when no Error was thrown; without it a write that succeeded would pass
        // unnoticed.
        QFAIL("writing into a missing folder succeeded");
    } catch (const Error &e) {
        // The message shows the path with the platform's separators, so the expected path is
        // converted first.
        QVERIFY2(e.message().contains(QDir::toNativeSeparators(path)), qPrintable(e.message()));
    }
    QVERIFY(!QFile::exists(path));
}

void TestTextFile::writeOverReadOnlyFileLeavesIt()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ro.tnd");
    QVERIFY(testfiles::writeFile(path, "old\r\n"));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup));
    try {
        writeTextLines(path, {"new"});
        QFAIL("writing over a read-only file succeeded");
    } catch (const Error &e) {
        QVERIFY2(e.message().contains("read-only"), qPrintable(e.message()));
        QVERIFY(e.message().contains(QDir::toNativeSeparators(path)));
    }
    QCOMPARE(testfiles::readFile(path), QByteArray("old\r\n"));
    // Hidden files are listed too, so that a left-over whose name starts with a dot is seen.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"ro.tnd"}));
    // Windows does not delete read-only files, so the right to write is given back before the
    // temporary folder is removed.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

void TestTextFile::writeOverFolderFails()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("sub.tnd"));
    QVERIFY_THROWS_EXCEPTION(Error, writeTextLines(dir.filePath("sub.tnd"), {"x"}));
    // The failed write must not have replaced the folder by a file.
    QVERIFY(QFileInfo(dir.filePath("sub.tnd")).isDir());
}

void TestTextFile::readMissingFileNamesIt()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("missing.tnd");
    try {
        (void)readTextLines(path, 13);
        QFAIL("reading a missing file succeeded");
    } catch (const Error &e) {
        QVERIFY(e.message().contains(QDir::toNativeSeparators(path)));
    }
    // A folder exists but is no text file, so reading it must raise an Error as well.
    QVERIFY_THROWS_EXCEPTION(Error, (void)readTextLines(dir.path(), 13));
#ifdef Q_OS_UNIX
    // A device that never ends is refused, not read for ever.
    try {
        (void)readTextLines(QStringLiteral("/dev/zero"), 13);
        QFAIL("reading /dev/zero succeeded");
    } catch (const Error &e) {
        QVERIFY2(e.message().contains("not a regular file"), qPrintable(e.message()));
    }
#endif
}

void TestTextFile::fileExistsOnlyForFiles()
{
    QTemporaryDir dir;
    QVERIFY(testfiles::writeFile(dir.filePath("f.jpg"), "x"));
    QVERIFY(QDir(dir.path()).mkdir("d.jpg"));
    QVERIFY(fileExists(dir.filePath("f.jpg")));
    QVERIFY(!fileExists(dir.filePath("d.jpg")));
    QVERIFY(!fileExists(dir.filePath("none.jpg")));
    // An empty name is a plain "no", not an error.
    QVERIFY(!fileExists(QString()));
}

void TestTextFile::readStopsAfterLastWantedLine()
{
    // 14 lines, then a sparse hole of 64 GiB: a reader that went on past the
    // 13th line would run out of memory long before the end.
    QTemporaryDir dir;
    const QString path = dir.filePath("huge.tnd");
    QByteArray lines;
    for (int i = 1; i <= 14; ++i)
        lines += QByteArray::number(i) + "\r\n";
    QVERIFY(testfiles::writeFile(path, lines));
    QFile f(path);
    // The cast comes before the shift because 64 << 30 does not fit a 32-bit int. resize only
    // moves the end of the file, and where that is refused the test is skipped.
    if (!f.resize(qint64(64) << 30))
        QSKIP("this file system cannot hold a sparse 64 GiB file");
    // One line fewer than the file has, so the reader must stop although another complete line
    // follows.
    const QStringList read = readTextLines(path, 13);
    QCOMPARE(read.size(), 13);
    QCOMPARE(read.front(), "1");
    QCOMPARE(read.back(), "13");
}

// Runs the slots with a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestTextFile)
#include "tst_textfile.moc"
