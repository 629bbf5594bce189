// tollendar-make as scripts use it: the reading of the command line, many
// buttons in one run, error lines that are safe for a terminal, and one read
// of the picture.

#include "tests/swfreader.h"
#include "tests/testpictures.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "tests/testfiles.h"

#ifdef Q_OS_LINUX
#include <pty.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace swftest;
using namespace testpictures;
using testfiles::buttonFile;
using testfiles::Finished;
using testfiles::readFile;
using testfiles::runTool;
using testfiles::writeFile;

namespace {

// The tool prints paths with the platform's own separators, and the tests compare whole lines, so
// an expected path goes through here first. On Linux it comes back unchanged.
QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Every file of the folder with its bytes.
QMap<QString, QByteArray> contents(const QString &folder)
{
    // Keyed by name, so two folders can be compared with one QCOMPARE whatever order they were
    // filled in. Hidden files are listed too, so a leftover dot file would show up as a
    // difference. Subfolders are not entered; a caller that has one must compare it with a second
    // call.
    QMap<QString, QByteArray> files;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        files.insert(name, readFile(QDir(folder).filePath(name)));
    return files;
}

// Characters that must never reach a terminal as they are.
bool holdsControls(const QString &text)
{
    // Going by UTF-16 code units is enough here: the halves of a surrogate pair lie in D800 to
    // DFFF, outside the ranges tested below.
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        // The line feed passes because error lines end with it, and callers count line feeds
        // separately. Tab, carriage return and escape are refused with the rest below 0x20; 0x7F
        // to 0x9F is DEL and the C1 block. U+2028 and U+2029 are refused because some displays
        // break a line there.
        if ((code < 0x20 && code != u'\n') || (code >= 0x7F && code <= 0x9F) || code == 0x2028 || code == 0x2029)
            return true;
    }
    return false;
}

} // namespace

// Qt Test runs initTestCase first, then the other slots in the order declared here, and feeds a
// slot from the one of the same name ending in _data, once for each row. The slots do not rely on
// each other's output. Those that look at a whole folder listing or need damaged button files
// mostly make a QTemporaryDir of their own.
class TestToolScripting : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void version();
    void doubleDashEndsOptions_data();
    void doubleDashEndsOptions();
    void wrongUsage_data();
    void wrongUsage();
    void paymentWarnings();
    void strictRefuses();
    void strictInABatch();
    void batchMatchesSeparateRuns();
    void batchReportsFailedLines();
    void batchFromStandardInput();
    void batchFromAPipe();
    void batchListUnreadable();
    void batchListTooLong();
    void errorLinesAreSafe_data();
    void errorLinesAreSafe();
    void hugeValueKeepsStartAndEnd();
    void pictureReadOnce_data();
    void pictureReadOnce();
    void fullStandardOutputFails_data();
    void fullStandardOutputFails();
    void writtenNamesOnATerminal_data();
    void writtenNamesOnATerminal();

private:
    // Filled by initTestCase and shared by the slots, which copy from it or run the tool in it.
    // Some add files of their own, such as list and full.swf, so nothing may assume it holds the
    // starting set alone. It is removed together with the test object.
    QTemporaryDir dir_;
};

// A failed check here makes Qt Test skip the other slots, so a tool that was not built gives one
// clear failure instead of one for each slot.
void TestToolScripting::initTestCase()
{
    QVERIFY(QFile::exists(QStringLiteral(TOLLENDAR_MAKE)));
    QVERIFY(dir_.isValid());
    QVERIFY(writeFile(dir_.filePath("pic.jpg"), jpegBytes(patternImage(64, 30))));
    // Four colours, so the indices written below must stay from 0 to 3.
    std::vector<GifColorType> palette{{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    std::vector<GifByteType> indices(20 * 10);
    // The picture is 20 wide and 20 is a multiple of 4, so each row starts again at colour 0 and
    // the result is vertical stripes. Pixel 5, for example, gets 5 % 4 = 1, red.
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = GifByteType(i % 4);
    QVERIFY(writeGif(dir_.filePath("pic.gif"), 20, 10, palette, indices));
    // Buttons a and c share the JPEG while b uses the GIF. The batch test relies on this to have
    // lines that share a picture with the line before and lines that do not. The text of b holds
    // UTF-8 beyond Latin-1, so encoding is exercised as well.
    QVERIFY(writeFile(dir_.filePath("a.tnd"), buttonFile("pic.jpg", "Shop A")));
    QVERIFY(writeFile(dir_.filePath("b.tnd"), buttonFile("pic.gif", "Caf\xC3\xA9 \xE2\x98\x83 B")));
    QVERIFY(writeFile(dir_.filePath("c.tnd"), buttonFile("pic.jpg", "Shop C, the picture of Shop A")));
}

// The version of the project, as its build names it.
void TestToolScripting::version()
{
    // Read from the build file at run time, so a new version number needs no change here. The
    // pattern wants the project name, VERSION and the number on one line with single spaces; any
    // other layout fails at hasMatch.
    const QByteArray project = readFile(QStringLiteral(TOLLENDAR_SOURCE_DIR "/CMakeLists.txt"));
    const QRegularExpressionMatch declared =
        QRegularExpression(QStringLiteral("project\\(Tollendar VERSION ([0-9.]+)")).match(QString::fromUtf8(project));
    QVERIFY(declared.hasMatch());
    const Finished run = runTool({"--version"}, dir_.path());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QStringLiteral("tollendar-make %1\n").arg(declared.captured(1)));
    QVERIFY(run.err.isEmpty());
    // It stands alone: more is a wrong use.
    for (const QStringList &arguments : {QStringList{"--version", "extra"}, QStringList{"--html", "--version", "x.tnd"}}) {
        // The option is tried both first and after another one, so the refusal cannot depend on
        // its place. The message and the usage text go to standard error and standard output stays
        // empty, so a script reading it gets nothing.
        const Finished wrong = runTool(arguments, dir_.path());
        QCOMPARE(wrong.exitCode, 2);
        QVERIFY(wrong.out.isEmpty());
        QVERIFY2(wrong.err.startsWith(QLatin1String("tollendar-make: --version takes no other option or file\n")), qPrintable(wrong.err));
        QVERIFY(wrong.err.contains(QLatin1String("\nUsage: tollendar-make ")));
    }
}

// After --, every argument is a file name, whatever it looks like.
void TestToolScripting::doubleDashEndsOptions_data()
{
    // The first three rows put an option's name in the place of the button file, the last two in
    // the place of the SWF, so both positions after the double dash are covered.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("output");
    QTest::newRow("--open as the button file") << "--open" << "o1.swf";
    QTest::newRow("--help as the button file") << "--help" << "o2.swf";
    QTest::newRow("--batch as the button file") << "--batch" << "o3.swf";
    QTest::newRow("--version as the SWF") << "a.tnd" << "--version";
    QTest::newRow("--inspect as the SWF") << "a.tnd" << "--inspect";
}

void TestToolScripting::doubleDashEndsOptions()
{
    QFETCH(QString, button);
    QFETCH(QString, output);
    // A folder for each row, since the files made here carry names such as --help and would get in
    // the way of other slots in the shared one.
    QTemporaryDir dir;
    QVERIFY(QFile::copy(dir_.filePath("pic.jpg"), dir.filePath("pic.jpg")));
    QVERIFY(writeFile(dir.filePath(button), buttonFile("pic.jpg", "Shop")));
    const Finished run = runTool({"--", button, output}, dir.path());
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    // The output was given as a bare name, yet the printed line holds the full path in the working
    // folder. Had the name been taken as an option, this line and the exit code would both differ.
    QCOMPARE(run.out, native(dir.filePath(output)) + QLatin1Char('\n'));
    QVERIFY(readMovie(readFile(dir.filePath(output))).ok);
    QVERIFY(!QFile::exists(dir.filePath("demobutton.htm")));
}

void TestToolScripting::wrongUsage_data()
{
    // The rows either join options that exclude each other or leave out a file that is needed. The
    // names used are harmless: a.tnd exists and list is written by the test itself, so the refusal
    // must come from the arguments and not from a missing file.
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("--page with --batch") << QStringList{"--page", "--batch", "list"};
    QTest::newRow("--open with --batch") << QStringList{"--batch", "list", "--open"};
    QTest::newRow("--batch without a list") << QStringList{"--batch"};
    QTest::newRow("--batch with files") << QStringList{"--batch", "list", "a.tnd", "x.swf"};
    QTest::newRow("two lists") << QStringList{"--batch", "list", "--batch", "list"};
    QTest::newRow("--inspect without a SWF") << QStringList{"--inspect"};
    QTest::newRow("--inspect with --html") << QStringList{"--inspect", "x.swf", "--html"};
    QTest::newRow("--inspect with files") << QStringList{"--inspect", "x.swf", "a.tnd", "y.swf"};
    QTest::newRow("--inspect with --batch") << QStringList{"--inspect", "x.swf", "--batch", "list"};
    QTest::newRow("--html without files") << QStringList{"--html"};
}

void TestToolScripting::wrongUsage()
{
    QFETCH(QStringList, arguments);
    // A working list, so that a --batch row which slipped through would make listed.swf and be
    // caught by the folder comparison at the end.
    QVERIFY(writeFile(dir_.filePath("list"), "a.tnd\tlisted.swf\n"));
    // Taken after the list is written, otherwise the list itself would count as a change.
    const QStringList before = QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const Finished run = runTool(arguments, dir_.path());
    QCOMPARE(run.exitCode, 2);
    // The two line feeds ask for an empty line between the reason and the usage text, so a usage
    // text without a reason before it does not pass.
    QVERIFY2(run.err.contains(QLatin1String("\n\nUsage: tollendar-make")), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    QCOMPARE(QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

// One batch writes what the same runs one by one write, byte for byte, and
// prints the same names in the same order; also where a line shares its
// picture with the line before.
void TestToolScripting::batchMatchesSeparateRuns()
{
    QTemporaryDir one, many;
    const QStringList options{"--background", "102030", "--javascript", "--html"};
    // The order matters: a then c use the same JPEG in a row, b switches to the GIF, and the last
    // a comes back to the JPEG. A picture kept from the line before must therefore be used once,
    // dropped, and read again. The last output has no .swf ending, and one goes into a subfolder.
    const QList<QStringList> buttons{
        {"a.tnd", "first.swf"}, {"c.tnd", "fourth.swf"}, {"b.tnd", "sub/second.swf"}, {"a.tnd", "third"}};
    QByteArray out;
    // Both folders start with the same files, so any difference at the end comes from the runs.
    for (const QTemporaryDir *folder : {&one, &many}) {
        QVERIFY(QDir(folder->path()).mkdir("sub"));
        for (const char *name : {"a.tnd", "b.tnd", "c.tnd", "pic.jpg", "pic.gif"})
            QVERIFY(QFile::copy(dir_.filePath(name), folder->filePath(name)));
    }
    QString separateOut;
    for (const QStringList &button : buttons) {
        const Finished run = runTool(options + button, one.path());
        QCOMPARE(run.exitCode, 0);
        // The separate runs print paths in the first folder. Swapping in the second folder's path
        // makes the text comparable with what the batch prints. The copy is needed because run is
        // const and replace works in place.
        separateOut += QString(run.out).replace(native(one.path()), native(many.path()));
    }
    // LF and CR LF line ends, blank lines of nothing or of blanks, a byte-order mark
    QVERIFY(writeFile(many.filePath("list.txt"), "\xEF\xBB\xBF" "a.tnd\tfirst.swf\r\n\n   \n"
                                                 "c.tnd\tfourth.swf\n"
                                                 "b.tnd\tsub/second.swf\n\t\n"
                                                 "a.tnd\tthird"));
    // The list just written ends without a line feed after third, so this run also shows that a
    // last line left open is still made.
    const Finished run = runTool(options + QStringList{"--batch", "list.txt"}, many.path());
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    QCOMPARE(run.out, separateOut);
    QCOMPARE(run.out.count(QLatin1Char('\n')), 12); // SWF, embed file and HTML button of each
    // The list lies in the second folder alone, so it is added to the expected files before the
    // maps are compared.
    QMap<QString, QByteArray> expected = contents(one.path());
    expected.insert(QStringLiteral("list.txt"), readFile(many.filePath("list.txt")));
    QCOMPARE(contents(many.path()), expected);
    QCOMPARE(contents(many.filePath("sub")), contents(one.filePath("sub")));
    // Guards the comparison above, which two empty folders would also pass: second.swf and its two
    // companion files must be there.
    QCOMPARE(contents(many.filePath("sub")).size(), 3);
}

// A line that fails is named by the list and its line number; the others
// are still made, and the run ends with 1.
// A button file holding names for codes, an unknown method and a text that
// is no address: a warning line for each, and the button written as the
// window would write it.
const QByteArray Unacceptable = "Shop\r\n1\r\nEuro (EUR)\r\nGold\r\n123\r\nnot a url\r\nhttps://shop.example/c\r\nitem\r\n"
                                "memo\r\n\r\nPUT\r\nLINK\r\npic.jpg\r\n";

void TestToolScripting::paymentWarnings()
{
    QTemporaryDir dir;
    QVERIFY(QFile::copy(dir_.filePath("pic.jpg"), dir.filePath("pic.jpg")));
    QVERIFY(writeFile(dir.filePath("odd.tnd"), Unacceptable));
    // Here the sixth line, the return address, carries an escape sequence that clears a terminal.
    // The value is still only a warning, so the run succeeds and the quoted text must come out
    // escaped.
    QVERIFY(writeFile(dir.filePath("esc.tnd"), "Shop\r\n1\r\n1\r\n0\r\n1\r\nhttp://x\x1B[2J\r\n\r\n\r\n\r\n\r\nPOST\r\nPOST\r\npic.jpg\r\n"));
    const Finished run = runTool({"odd.tnd", "odd.swf"}, dir.path());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, native(dir.filePath("odd.swf")) + '\n');
    const QString file = native(dir.filePath("odd.tnd"));
    // Compared as a whole list, so the order, which follows the lines of the button file, the
    // exact wording and the absence of a fifth warning are checked at once. SkipEmptyParts drops
    // the empty piece after the last line feed.
    QCOMPARE(run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             (QStringList{QStringLiteral("tollendar-make: warning: %1: line 3: \"Euro (EUR)\" is a currency name, not its code (85)").arg(file),
                          QStringLiteral("tollendar-make: warning: %1: line 4: \"Gold\" is a metal name, not its code (1)").arg(file),
                          QStringLiteral("tollendar-make: warning: %1: line 6: \"not a url\" is not a return address (http:// or https:// and a host)").arg(file),
                          QStringLiteral("tollendar-make: warning: %1: line 11: \"PUT\" is not a return method (POST, GET or LINK)").arg(file)}));
    // The values go into the button as they stand.
    const Movie movie = swftest::readMovie(readFile(dir.filePath("odd.swf")));
    QVERIFY2(movie.ok, qPrintable(movie.problem));
    QVERIFY(movie.plain.contains("Euro (EUR)") && movie.plain.contains("PUT"));
    // A quoted value cannot reach the terminal as it is.
    const Finished escaped = runTool({"esc.tnd", "esc.swf"}, dir.path());
    QCOMPARE(escaped.exitCode, 0);
    QVERIFY2(!holdsControls(escaped.err) && escaped.err.contains(QLatin1String("\\x1B[2J")), qPrintable(escaped.err));
    // A button the service takes gives none.
    QCOMPARE(runTool({"--html", dir_.filePath("a.tnd"), dir.filePath("a.swf")}, dir_.path()).err, QString());
    // A button that fails for another reason fails with its one line.
    QVERIFY(writeFile(dir.filePath("lost.tnd"), QByteArray(Unacceptable).replace("pic.jpg", "lost.jpg")));
    // The same four values stand in this file, but its picture is missing. Warnings must therefore
    // be held back until the button is known to succeed, or they would come out ahead of the
    // error.
    const Finished lost = runTool({"lost.tnd", "lost.swf"}, dir.path());
    QCOMPARE(lost.exitCode, 1);
    QCOMPARE(lost.err.count(QLatin1Char('\n')), 1);
    QVERIFY2(lost.err.contains(QLatin1String("lost.jpg")) && !lost.err.contains(QLatin1String("warning")), qPrintable(lost.err));
}

void TestToolScripting::strictRefuses()
{
    QTemporaryDir dir;
    QVERIFY(QFile::copy(dir_.filePath("pic.jpg"), dir.filePath("pic.jpg")));
    QVERIFY(writeFile(dir.filePath("odd.tnd"), Unacceptable));
    // With --strict the values that were warnings become one error. --html is given as well, so
    // that a companion file written before the check would be noticed in the folder listing below.
    const Finished run = runTool({"--strict", "--html", "odd.tnd", "odd.swf"}, dir.path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.isEmpty());
    const QStringList lines = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].startsWith(QStringLiteral("tollendar-make: %1: line 3: ").arg(native(dir.filePath("odd.tnd")))), qPrintable(lines[0]));
    // Looking for the semicolon in front shows that the problems are joined into a single line and
    // that the check goes on past the first one.
    QVERIFY2(lines[0].contains(QLatin1String("; line 11: \"PUT\"")), qPrintable(lines[0]));
    QVERIFY2(lines[0].endsWith(QLatin1String("(--strict: the payment service cannot take these values)")), qPrintable(lines[0]));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"odd.tnd", "pic.jpg"})); // nothing written
    // A button the service takes is made as without --strict.
    const Finished fine = runTool({"--strict", dir_.filePath("a.tnd"), dir.filePath("a.swf")}, dir_.path());
    QCOMPARE(fine.exitCode, 0);
    QVERIFY(fine.err.isEmpty());
    // The lambda makes the same button without --strict at the moment of comparison and hands back
    // its bytes. The two files differ in name, so the bytes must not depend on the output name
    // either.
    QCOMPARE(readFile(dir.filePath("a.swf")), [&] {
        runTool({dir_.filePath("a.tnd"), dir.filePath("b.swf")}, dir_.path());
        return readFile(dir.filePath("b.swf"));
    }());
}

void TestToolScripting::strictInABatch()
{
    QTemporaryDir dir;
    for (const char *name : {"a.tnd", "pic.jpg"})
        QVERIFY(QFile::copy(dir_.filePath(name), dir.filePath(name)));
    QVERIFY(writeFile(dir.filePath("odd.tnd"), Unacceptable));
    // The refused button stands between two good ones, so ok2.swf shows that the batch goes on
    // after a refusal while the exit code still ends at 1.
    QVERIFY(writeFile(dir.filePath("buttons.list"), "a.tnd\tok1.swf\nodd.tnd\todd.swf\na.tnd\tok2.swf\n"));
    const Finished run = runTool({"--strict", "--batch", "buttons.list"}, dir.path());
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, native(dir.filePath("ok1.swf")) + '\n' + native(dir.filePath("ok2.swf")) + '\n');
    const QStringList lines = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].startsWith(QLatin1String("buttons.list:2: ")) && lines[0].contains(QLatin1String("--strict")), qPrintable(lines[0]));
    // Without --strict: warnings, every button made, status 0.
    const Finished lenient = runTool({"--batch", "buttons.list"}, dir.path());
    QCOMPARE(lenient.exitCode, 0);
    QCOMPARE(lenient.out.count(QLatin1Char('\n')), 3);
    // The four come from odd.tnd, one for each of its values; the two lines with a.tnd add none.
    // This run also writes over the ok1.swf and ok2.swf left by the strict one.
    QCOMPARE(lenient.err.count(QLatin1String("tollendar-make: warning: ")), 4);
}

void TestToolScripting::batchReportsFailedLines()
{
    QTemporaryDir dir;
    for (const char *name : {"a.tnd", "pic.jpg"})
        QVERIFY(QFile::copy(dir_.filePath(name), dir.filePath(name)));
    QVERIFY(writeFile(dir.filePath("bad.tnd"), buttonFile("missing.jpg", "Bad")));
    QVERIFY(writeFile(dir.filePath("buttons.list"), "a.tnd\tok1.swf\n"
                                                    "a.tnd ok2.swf\n"          // 2: no tab
                                                    "\n"                       // 3: blank
                                                    "bad.tnd\tbad.swf\n"       // 4: its picture is missing
                                                    "a.tnd\tx.swf\textra\n"    // 5: two tabs
                                                    "caf\xE9.tnd\tz.swf\n"     // 6: not UTF-8
                                                    "\ta.swf\n"                // 7: no button file
                                                    "none.tnd\tn.swf\n"        // 8: no such button file
                                                    "a.tnd\tbuttons.list\n"   // 9: would replace the list
                                                    "a.tnd\tok3.swf\n"));
    const QByteArray list = readFile(dir.filePath("buttons.list"));
    const Finished run = runTool({"--batch", "buttons.list"}, dir.path());
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, native(dir.filePath("ok1.swf")) + '\n' + native(dir.filePath("ok3.swf")) + '\n');
    const QStringList lines = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 7);
    const QList<int> failed{2, 4, 5, 6, 7, 8, 9};
    for (qsizetype i = 0; i < lines.size(); ++i)
        QVERIFY2(lines[i].startsWith(QStringLiteral("buttons.list:%1: ").arg(failed[i])), qPrintable(lines[i]));
    QVERIFY2(lines[1].contains(native(dir.filePath("missing.jpg"))), qPrintable(lines[1]));
    QVERIFY2(lines[3].contains(QLatin1String("UTF-8")), qPrintable(lines[3]));
    QVERIFY2(lines[5].contains(native(dir.filePath("none.tnd"))), qPrintable(lines[5]));
    QVERIFY2(lines[6].endsWith(QLatin1String(": it is also the batch list")), qPrintable(lines[6]));
    QCOMPARE(readFile(dir.filePath("buttons.list")), list);
    // Lists each SWF in the folder, so a partial bad.swf or an x.swf from a refused line would
    // fail here.
    QCOMPARE(QDir(dir.path()).entryList({"*.swf"}, QDir::Files), (QStringList{"ok1.swf", "ok3.swf"}));
}

void TestToolScripting::batchFromStandardInput()
{
    QTemporaryDir dir;
    for (const char *name : {"a.tnd", "b.tnd", "pic.jpg", "pic.gif"})
        QVERIFY(QFile::copy(dir_.filePath(name), dir.filePath(name)));
    // The dash stands for standard input and also takes the place of the list's name in error
    // lines, hence the -:3: expected below.
    const Finished run = runTool({"--batch", "-"}, dir.path(),
                                 {.input = "a.tnd\tin1.swf\nb.tnd\tin2.swf\nmissing.tnd\tin3.swf\n"});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, native(dir.filePath("in1.swf")) + '\n' + native(dir.filePath("in2.swf")) + '\n');
    QVERIFY2(run.err.startsWith(QLatin1String("-:3: ")), qPrintable(run.err));
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY(readMovie(readFile(dir.filePath("in2.swf"))).ok);

    // An empty list is not an error: there is nothing to make and nothing to print, and the run
    // ends with 0.
    const Finished empty = runTool({"--batch", "-"}, dir.path(), {.input = ""});
    QCOMPARE(empty.exitCode, 0);
    QVERIFY(empty.out.isEmpty() && empty.err.isEmpty());
}

// A list a shell hands over as a pipe (process substitution) is read to its end.
void TestToolScripting::batchFromAPipe()
{
#ifndef Q_OS_LINUX
    QSKIP("process substitution is a shell's on Linux");
#else
    QTemporaryDir dir;
    for (const char *name : {"a.tnd", "pic.jpg"})
        QVERIFY(QFile::copy(dir_.filePath(name), dir.filePath(name)));
    // The tool's path goes in as $0, so it needs no quoting inside the script. The doubled
    // backslashes leave \t and \n for printf to turn into a tab and line feeds. A pipe has no size
    // to ask for, so the list must be read until it ends. Names in it are found from the working
    // folder, not from where the pipe lives.
    const Finished shell = testfiles::runProgram(
        QStringLiteral("bash"),
        {QStringLiteral("-c"), QStringLiteral("\"$0\" --batch <(printf 'a.tnd\\tp1.swf\\na.tnd\\tp2.swf\\n')"),
         QStringLiteral(TOLLENDAR_MAKE)},
        dir.path());
    QCOMPARE(shell.exitCode, 0);
    QVERIFY2(shell.err.isEmpty(), qPrintable(shell.err));
    QCOMPARE(shell.out, native(dir.filePath("p1.swf")) + '\n' + native(dir.filePath("p2.swf")) + '\n');
#endif
}

void TestToolScripting::batchListUnreadable()
{
    // One list does not exist; the other is a folder, which has a name but no bytes to read as a
    // file. Both give the same single line and exit code 1, not the code 2 of a wrong use.
    for (const char *list : {"no-such.list", "."}) {
        const Finished run = runTool({"--batch", QString::fromLatin1(list)}, dir_.path());
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err.count('\n'), 1);
        QVERIFY2(run.err.startsWith(QLatin1String("tollendar-make: Could not read ")), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
    }
}

// Standard input is bounded as a list file is: 64 MiB, and the first line is
// not made.
void TestToolScripting::batchListTooLong()
{
    QTemporaryDir dir;
    QByteArray list = "a.tnd\tfirst.swf\n";
    // One byte over the limit: 64 MiB is 67108864 bytes, the first line takes 16, and 67108849
    // blanks bring the total to 67108865. The blanks alone would be a blank line and be skipped,
    // so the length is the one thing to complain about.
    list.append(64 * 1024 * 1024 + 1 - list.size(), ' ');
    const Finished run = runTool({"--batch", "-"}, dir.path(), {.input = list});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err,
             QStringLiteral("tollendar-make: Could not read the list from standard input: a list is longer than 64 MiB\n"));
    QVERIFY(run.out.isEmpty());
    QVERIFY(!QFile::exists(dir.filePath("first.swf")));
}

// A button file from someone else quotes what it likes in the picture name;
// the error line shows it escaped, and stays one line.
void TestToolScripting::errorLinesAreSafe_data()
{
    // The picture column holds the raw bytes put into the button file, shown is how the error line
    // must print them, and reason is the text after the name.
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("reason");
    const QString missing = QStringLiteral("the file does not exist");
    // Escape has no short form here and becomes \x1B, while the bell at the end uses \a. The
    // printable parts in between stay as they are.
    QTest::newRow("escape sequence") << QByteArray("x\x1B[2J\x1B]0;owned\x07.jpg") << "x\\x1B[2J\\x1B]0;owned\\a.jpg" << missing;
    QTest::newRow("vertical tab and form feed") << QByteArray("a\vb\fc.jpg") << "a\\vb\\fc.jpg" << missing;
    QTest::newRow("delete and C1") << QByteArray("a\x7F" "b\xC2\x9B" "c.jpg") << "a\\x7Fb\\u009Bc.jpg" << missing;
    QTest::newRow("next line") << QByteArray("a\xC2\x85" "b.jpg") << "a\\u0085b.jpg" << missing;
    // This row and the next three sit on the edges of the escaped range. C2 80 decodes to 2 * 64 +
    // 0 = 0x80 and C2 9F to 0x9F, both escaped. C2 A0 is 0xA0, one past the end, and the tilde is
    // 0x7E, one before DEL, so both stay.
    QTest::newRow("first C1") << QByteArray("a\xC2\x80" "b.jpg") << "a\\u0080b.jpg" << missing;
    QTest::newRow("last C1") << QByteArray("a\xC2\x9F" "b.jpg") << "a\\u009Fb.jpg" << missing;
    QTest::newRow("no-break space after C1 stays") << QByteArray("a\xC2\xA0" "b.jpg") << "a\u00a0b.jpg" << missing;
    QTest::newRow("tilde before DEL stays") << QByteArray("a~b.jpg") << "a~b.jpg" << missing;
    QTest::newRow("line separator") << QByteArray("a\xE2\x80\xA8" "b.jpg") << "a\\u2028b.jpg" << missing;
    QTest::newRow("paragraph separator") << QByteArray("a\xE2\x80\xA9" "b.jpg") << "a\\u2029b.jpg" << missing;
    // The length is given because the constructor would otherwise stop at the NUL: 6 bytes for
    // before, 1 for the NUL and 9 for after.jpg make 16. This name gets a reason of its own, since
    // opening it would reach a file called before.
    QTest::newRow("NUL inside") << QByteArray("before\0after.jpg", 16) << "before\\x00after.jpg"
                                 << "the name holds a NUL character (\\x00), which would cut it short and name another file";
    QTest::newRow("tab") << QByteArray("a\tb.jpg") << "a\\tb.jpg" << missing;
    QTest::newRow("plain text stays") << QByteArray("Caf\xC3\xA9 \xE2\x98\x83.jpg") << "Caf\u00e9 \u2603.jpg" << missing;
}

void TestToolScripting::errorLinesAreSafe()
{
    QFETCH(QByteArray, picture);
    QFETCH(QString, shown);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("evil.tnd"), buttonFile(picture, "Shop")));
    const Finished run = runTool({"evil.tnd", "e.swf"}, dir.path());
    QCOMPARE(run.exitCode, 1);
    const QString line = run.err;
    // Exactly one line feed, and it is the last character, so a name cannot start a second line
    // that looks like a message of its own.
    QCOMPARE(line.count(QLatin1Char('\n')), 1);
    QVERIFY(line.endsWith(QLatin1Char('\n')));
    QVERIFY2(!holdsControls(line), qPrintable(line));
    QVERIFY2(line.contains(native(dir.path()) + QDir::separator() + shown), qPrintable(line));
    QVERIFY2(line.contains(QStringLiteral(": ") + reason), qPrintable(line));

    // The same through a batch line.
    QVERIFY(writeFile(dir.filePath("list"), "evil.tnd\te.swf\n"));
    // A batch puts the list's name and line number in front of the message, so the escaping is
    // checked on that route as well.
    const Finished batch = runTool({"--batch", "list"}, dir.path());
    QCOMPARE(batch.exitCode, 1);
    QCOMPARE(batch.err.count(QLatin1Char('\n')), 1);
    QVERIFY(!holdsControls(batch.err));
    QVERIFY(batch.err.contains(shown));
}

// A picture name of megabytes: the line keeps the start of the message and
// the end of it, with the reason, and leaves out the middle.
void TestToolScripting::hugeValueKeepsStartAndEnd()
{
    QTemporaryDir dir;
    // The marks at both ends of the name show which parts of it survive the cut; the long run of
    // one letter fills the middle.
    const QByteArray name = "start-" + QByteArray(3 * 1024 * 1024, 'm') + "-end.jpg";
    QVERIFY(writeFile(dir.filePath("huge.tnd"), buttonFile(name, "Shop")));
    const Finished run = runTool({"huge.tnd", "h.swf"}, dir.path());
    QCOMPARE(run.exitCode, 1);
    const QString line = run.err;
    QCOMPARE(line.count(QLatin1Char('\n')), 1);
    // Over three million characters went in, so a bound of 3000 leaves room for the kept ends and
    // the temporary folder's path but not for the whole name.
    QVERIFY(line.size() < 3000);
    QVERIFY2(line.startsWith(QLatin1String("tollendar-make: Could not read the picture ")), qPrintable(line.left(200)));
    QVERIFY(line.contains(QLatin1String("start-mmm")));
    // The ellipsis with a letter m on each side shows that the cut falls inside the long run and
    // not in the message or the reason.
    QVERIFY(line.contains(QStringLiteral("m \u2026 m")));
#ifdef Q_OS_WIN
    const QLatin1String reason("the file does not exist"); // the long form reaches any length
#else
    const QLatin1String reason("the name is too long");
#endif
    // The reason comes last in the line, so a cut that simply dropped the tail would lose what the
    // user needs most.
    QVERIFY2(line.endsWith(QLatin1String("mmm-end.jpg: ") + reason + u'\n'), qPrintable(line.right(200)));
}

// The stage and the bitmap come from one read of the picture, whatever else
// is written.
void TestToolScripting::pictureReadOnce_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("picture");
    QTest::newRow("JPEG") << "a.tnd" << "pic.jpg";
    QTest::newRow("GIF") << "b.tnd" << "pic.gif";
}

void TestToolScripting::pictureReadOnce()
{
#ifndef Q_OS_LINUX
    QSKIP("the opens of a file are counted with inotify");
#else
    QFETCH(QString, button);
    QFETCH(QString, picture);
    QTemporaryDir dir;
    // Non-blocking, so the reading loop below ends once the queue is empty instead of waiting for
    // an event that never comes. The tool has finished by then and its events are already queued.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    // QVERIFY and QCOMPARE return from the slot when they fail, so a close at the end of the
    // function would be passed over.
    const auto closeWatch = qScopeGuard([watch] { ::close(watch); });
    // Closes are watched too: inotify merges an event into an identical one still unread.
    QVERIFY(inotify_add_watch(watch, QFile::encodeName(dir_.filePath(picture)).constData(),
                              IN_OPEN | IN_CLOSE_NOWRITE) >= 0);
    // The three options ask for every companion file the tool is tested with here, since each
    // could be a reason to open the picture again. The output goes to another folder, and the four
    // lines counted next are the SWF and its companions.
    const Finished run = runTool({"--javascript", "--page", "--html", button, dir.filePath("once.swf")}, dir_.path());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out.count(QLatin1Char('\n')), 4);
    int opens = 0;
    // The bytes are read as inotify_event records, so the buffer needs that type's alignment; a
    // plain char array does not promise it.
    alignas(inotify_event) char events[4096];
    for (ssize_t got; (got = ::read(watch, events, sizeof events)) > 0;) {
        for (ssize_t at = 0; at < got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(events + at);
            opens += (event->mask & IN_OPEN) != 0;
            // A record is a fixed header followed by len bytes of name. The watch is on a file and
            // not on a folder, so len is 0 and the step is the header's 16 bytes: one open and one
            // close fill 32 bytes and count as one open.
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    QCOMPARE(opens, 1);
#endif
}

void TestToolScripting::fullStandardOutputFails_data()
{
    QTest::addColumn<QStringList>("arguments");
    // The rows go through the different things the tool prints: a report, file names from a single
    // run and from a batch, the version and the help text. Each must notice that its output was
    // lost.
    QTest::newRow("--inspect") << QStringList{"--inspect", "full.swf"};
    QTest::newRow("the written files") << QStringList{"a.tnd", "full2.swf"};
    QTest::newRow("the written files of a batch") << QStringList{"--batch", "full.list"};
    QTest::newRow("--version") << QStringList{"--version"};
    QTest::newRow("--help") << QStringList{"--help"};
}

// Output that went nowhere is a failure, as with coreutils' programs: the
// files are written, but the script that reads the list has nothing.
void TestToolScripting::fullStandardOutputFails()
{
#ifndef Q_OS_LINUX
    QSKIP("/dev/full is Linux's");
#else
    QFETCH(QStringList, arguments);
    // Made with a working output first, so that the --inspect row has a valid SWF to read and can
    // fail for no reason but the full device.
    const Finished made = runTool({"a.tnd", "full.swf"}, dir_.path());
    QCOMPARE(made.exitCode, 0);
    QVERIFY(writeFile(dir_.filePath("full.list"), "a.tnd\tfull3.swf\n"));
    QProcess process;
    process.setWorkingDirectory(dir_.path());
    // Writes to this device fail with the error for a full disk. Output is often buffered, so the
    // failure may appear as late as the final flush, which the tool must check before it chooses
    // its exit code. QProcess is used directly because the output has to go to a device and not
    // back to the test.
    process.setStandardOutputFile(QStringLiteral("/dev/full"));
    process.start(QStringLiteral(TOLLENDAR_MAKE), arguments);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()),
             QStringLiteral("tollendar-make: could not write to standard output: No space left on device\n"));
    QCOMPARE(process.exitCode(), 1);
#endif
}

#ifdef Q_OS_LINUX
namespace {

// The tool's standard output when it is a terminal: a pseudo-terminal, read
// to its end, with the terminal's CR LF turned back into LF.
QByteArray runOnATerminal(const QStringList &arguments, const QString &folder)
{
    // The strings live here and argv below merely points into them, so the vector is filled
    // completely before the first pointer is taken and must last until execv.
    std::vector<QByteArray> bytes{QByteArray(TOLLENDAR_MAKE)};
    for (const QString &argument : arguments)
        bytes.push_back(argument.toUtf8());
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    // Encoded before the fork, so that the child has nothing left to do but change folder and
    // start the tool.
    const QByteArray where = QFile::encodeName(folder);
    int terminal = -1;
    // The child gets the new terminal as standard input, output and error together, so an error
    // message would also land in the returned bytes and spoil the comparison.
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child < 0)
        return "forkpty failed";
    if (child == 0) {
        if (chdir(where.constData()) == 0)
            execv(argv[0], argv.data());
        // Reached when the folder or the tool could not be used. Leaving with _exit keeps the
        // child from running on as a second copy of the test program.
        _exit(127);
    }
    QByteArray out;
    char piece[4096];
    for (;;) {
        // Read to the end before waiting for the child: a terminal holds a limited amount, and a
        // tool blocked on a full one would never exit.
        const ssize_t got = read(terminal, piece, sizeof piece);
        if (got <= 0)
            break; // EIO once the tool has closed its side
        out.append(piece, got);
    }
    close(terminal);
    int status = 0;
    waitpid(child, &status, 0);
    // The tests compare the whole text, so a failed run is made visible by adding to it. The
    // number is the raw wait status, in which an exit code of 1 appears as 256.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        out += "\n[exit status " + QByteArray::number(status) + "]";
    return out.replace("\r\n", "\n");
}

} // namespace
#endif

void TestToolScripting::writtenNamesOnATerminal_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("shownOnATerminal");
    QTest::addColumn<bool>("batch");
    QTest::newRow("title escape") << QByteArray("t\x1B]0;owned\x07.swf") << "t\\x1B]0;owned\\a.swf" << false;
    QTest::newRow("title escape in a batch") << QByteArray("b\x1B]0;owned\x07.swf") << "b\\x1B]0;owned\\a.swf" << true;
    // Tried in a single run alone, because a line feed inside a name would end the line in a batch
    // list.
    QTest::newRow("line end") << QByteArray("n\nl.swf") << "n\\nl.swf" << false;
    QTest::newRow("C1 control") << QByteArray("c\xC2\x9B" "1m.swf") << "c\\u009B1m.swf" << false;
    QTest::newRow("plain name") << QByteArray("Caf\xC3\xA9 \xE2\x98\x83.swf") << "Caf\u00e9 \u2603.swf" << false;
}

// As ls does: a terminal shows a name's control characters escaped, a pipe
// or a file gets the names exact, for the scripts that read them.
void TestToolScripting::writtenNamesOnATerminal()
{
#ifndef Q_OS_LINUX
    QSKIP("a pseudo-terminal is made with forkpty");
#else
    QFETCH(QByteArray, name);
    QFETCH(QString, shownOnATerminal);
    QFETCH(bool, batch);
    QTemporaryDir out;
    QVERIFY(out.isValid());
    const QString swf = out.filePath(QString::fromUtf8(name));
    // The second file's name follows from the first by its ending, so it holds the same control
    // characters and must be escaped in the same way.
    const QString js = out.filePath(QString::fromUtf8(name).replace(QLatin1String(".swf"), QLatin1String(".js")));
    QStringList arguments{"--javascript"};
    if (batch) {
        // The full path goes into the list as bytes in the file system's encoding, control
        // characters included; the tab in front of it is still the one separator.
        QVERIFY(writeFile(out.filePath("list"), "a.tnd\t" + QFile::encodeName(swf) + "\n"));
        arguments << "--batch" << out.filePath("list");
    } else {
        arguments << "a.tnd" << swf;
    }

    // Standard output is no terminal here, so the names must come out exactly as they are. In the
    // row with the line end this means one name spread over two lines.
    const Finished piped = runTool(arguments, dir_.path());
    QCOMPARE(piped.exitCode, 0);
    QCOMPARE(piped.out, native(swf) + u'\n' + native(js) + u'\n');

    const QString shown = native(out.path()) + QDir::separator() + shownOnATerminal;
    const QString shownJs = QString(shown).replace(QLatin1String(".swf"), QLatin1String(".js"));
    // The same arguments run a second time and write over the same files; what differs is where
    // standard output leads. The order, SWF before script, must stay the same.
    QCOMPARE(QString::fromUtf8(runOnATerminal(arguments, dir_.path())), shown + u'\n' + shownJs + u'\n');
#endif
}

// The guiless form creates a QCoreApplication, so the test runs without a display. The moc file is
// included below because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestToolScripting)
#include "tst_toolscripting.moc"
