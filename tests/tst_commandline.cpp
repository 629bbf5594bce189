/*
 * Tests how a raw command line is cut into program and argument, which opening action follows from
 * it, and where a picture name is looked for. Splitting is checked on text alone, while
 * interpretation and picture lookup need real files: initTestCase makes the shared ones, and the
 * picture tests build their own folders. The current folder belongs to the whole process, so tests
 * that change it put it back before they check results.
 */
#include "files/commandline.h"
#include "files/picturelookup.h"
#include "files/programfolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tollendar;
using Action = CommandLineOpen::Action;
// Registers the enum so that it can be a column of a test table; the macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(CommandLineOpen::Action)
Q_DECLARE_METATYPE(PictureLookup::Step)

namespace {

// Returns void because QVERIFY2 leaves the function with a bare return. On failure it ends this
// helper only; the test is marked as failed but its caller runs on.
void touch(const QString &path)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write("x");
}

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void split_data();
    void split();
    void interpret_data();
    void interpret();
    void builtFromArgumentsRoundTrips();
    void programFolderHasOneSeparator_data();
    void programFolderHasOneSeparator();
    void pictureLookup_data();
    void pictureLookup();
    void createButtonFallback();

private:
    // Lives as long as the test object, so the shared files stay on disk for every test and are
    // removed with it.
    QTemporaryDir dir_;
    QString tnd_;     // an existing button file
    QString spaced_;  // an existing button file in a folder with a blank and a dot
};

// Qt runs this before the tests and their _data slots, so tnd_ and spaced_ are already filled when
// interpret_data() builds its rows.
void TestCommandLine::initTestCase()
{
    QVERIFY(dir_.isValid());
    tnd_ = QDir::toNativeSeparators(dir_.filePath("shop.tnd"));
    touch(tnd_);
    QVERIFY(QDir(dir_.path()).mkpath("my shop.v2"));
    spaced_ = QDir::toNativeSeparators(dir_.filePath("my shop.v2/b.tnd"));
    touch(spaced_);
    // This file must exist: otherwise the "capital extension" row could not show that the
    // extension, not a missing file, leads to Nothing.
    touch(dir_.filePath("upper.TND"));
}

void TestCommandLine::split_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("argument");
    // The quotes stay part of both halves; splitting only cuts and does not strip them.
    QTest::newRow("expected form") << R"("C:\Prog\tollendar.exe" "C:\b.tnd")" << R"("C:\Prog\tollendar.exe")" << R"("C:\b.tnd")";
    QTest::newRow("program only") << R"("C:\Prog\tollendar.exe")" << R"("C:\Prog\tollendar.exe")" << "";
    QTest::newRow("program and blanks") << "\"C:\\Prog\\tollendar.exe\"   " << R"("C:\Prog\tollendar.exe")" << "";
    QTest::newRow("extra blanks") << "\"C:\\t.exe\"    \"b.tnd\"   " << "\"C:\\t.exe\"" << "\"b.tnd\"";
    // Unquoted: four characters after the first dot, the blank included.
    QTest::newRow("unquoted program") << R"(C:\Prog\tollendar.exe "C:\b.tnd")" << R"(C:\Prog\tollendar.exe )" << R"("C:\b.tnd")";
    // Only two characters follow the dot, fewer than the four wanted, so the program takes the
    // whole line.
    QTest::newRow("unquoted ends early") << "tollendar.ex" << "tollendar.ex" << "";
    // Quoted: a dot in a folder name does not cut the program path.
    QTest::newRow("dot in quoted folder") << R"("C:\my.app\tollendar.exe" "b.tnd")" << R"("C:\my.app\tollendar.exe")" << R"("b.tnd")";
    QTest::newRow("linux path without dot") << R"("/opt/tollendar/tollendar" "/home/m/b.tnd")" << R"("/opt/tollendar/tollendar")" << R"("/home/m/b.tnd")";
    // A dot behind the opening quote of the argument does not count here. The program ends at that
    // quote and keeps the blank before it.
    QTest::newRow("unquoted without any dot") << "tollendar \"b.tnd\"" << "tollendar " << "\"b.tnd\"";
    QTest::newRow("unquoted starting with a dot") << "./tollendar \"b.tnd\"" << "./tollendar " << "\"b.tnd\"";
    // The first dot is the one in "b.tnd" and only three characters follow it, so the whole line
    // becomes the program and no argument is left.
    QTest::newRow("unquoted, dot only in argument") << "tollendar b.tnd" << "tollendar b.tnd" << "";
    // With neither mark to go by, the cut is at the blank, which belongs to neither half.
    QTest::newRow("no dot, no quote") << "tollendar now" << "tollendar" << "now";
    // Without a closing quote the program has no end, so nothing is left for an argument.
    QTest::newRow("unclosed quote") << "\"C:\\t.exe b.tnd" << "\"C:\\t.exe b.tnd" << "";
    QTest::newRow("empty") << "" << "" << "";
}

void TestCommandLine::split()
{
    QFETCH(QString, line);
    QFETCH(QString, program);
    QFETCH(QString, argument);
    const CommandLineSplit s = splitCommandLine(line);
    QCOMPARE(s.programPath, program);
    QCOMPARE(s.argument, argument);
}

void TestCommandLine::interpret_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("folder");
    const QString prog = QDir::toNativeSeparators("/opt/tollendar/bin/tollendar");
    const QString progFolder = QDir::toNativeSeparators("/opt/tollendar/bin/");
    const QString q = "\"";
    // File and folder are filled only for OpenFile; rows with Nothing or ShowDialog expect both to
    // be empty.
    QTest::newRow("program only") << q + prog + q << Action::Nothing << "" << "";
    QTest::newRow("program and blanks") << q + prog + q + "   " << Action::Nothing << "" << "";
    QTest::newRow("existing file") << q + prog + q + " " + q + tnd_ + q << Action::OpenFile << tnd_ << progFolder;
    QTest::newRow("blank and dot in folder") << q + prog + q + " " + q + spaced_ + q << Action::OpenFile << spaced_ << progFolder;
    QTest::newRow("extra blanks") << q + prog + q + "    " + q + tnd_ + q + "  " << Action::OpenFile << tnd_ << progFolder;
    // A quoted .tnd path that names no file gives ShowDialog, whereas an argument of the wrong
    // form, as in the next three rows, gives Nothing.
    QTest::newRow("missing file") << q + prog + q + " " + q + dir_.filePath("none.tnd") + q << Action::ShowDialog << "" << "";
    QTest::newRow("unquoted argument") << q + prog + q + " " + tnd_ << Action::Nothing << "" << "";
    QTest::newRow("capital extension") << q + prog + q + " " + q + dir_.filePath("upper.TND") + q << Action::Nothing << "" << "";
    QTest::newRow("other extension") << q + prog + q + " " + q + dir_.filePath("shop.txt") + q << Action::Nothing << "" << "";
    // Both paths exist, yet neither is opened: the outcome is the same as for a missing file.
    QTest::newRow("two quoted paths") << q + prog + q + " " + q + tnd_ + q + " " + q + tnd_ + q << Action::ShowDialog << "" << "";
    // The split leaves "tollendar.exe " with its blank as the program; the folder is what stands
    // before the name, so the blank does not reach it.
    QTest::newRow("unquoted program with dot")
        << QDir::toNativeSeparators("/opt/t/tollendar.exe ") + q + tnd_ + q << Action::OpenFile << tnd_
        << QDir::toNativeSeparators("/opt/t/");
    QTest::newRow("quoted program, dot in folder")
        << q + QDir::toNativeSeparators("/opt/my.app/tollendar") + q + " " + q + tnd_ + q << Action::OpenFile << tnd_
        << QDir::toNativeSeparators("/opt/my.app/");
    // A bare or relative program path names a folder of the current one, fixed as a full path.
    const QString here = withTrailingSeparator(QDir::currentPath());
    QTest::newRow("program without any dot") << "tollendar " + q + tnd_ + q << Action::OpenFile << tnd_ << here;
    QTest::newRow("bare program path")
        << "tollendar.exe " + q + tnd_ + q << Action::OpenFile << tnd_ << here;
    QTest::newRow("relative program path")
        << q + QDir::toNativeSeparators("bin/tollendar.exe") + q + " " + q + tnd_ + q << Action::OpenFile << tnd_
        << withTrailingSeparator(QDir::current().filePath("bin"));
}

void TestCommandLine::interpret()
{
    QFETCH(QString, line);
    QFETCH(Action, action);
    QFETCH(QString, file);
    QFETCH(QString, folder);
    const CommandLineOpen open = interpretCommandLine(line);
    QCOMPARE(open.action, action);
    QCOMPARE(open.file, file);
    QCOMPARE(open.programFolder, folder);
}

void TestCommandLine::builtFromArgumentsRoundTrips()
{
    // Feeds the built line back into the reader: both parts must come out quoted, with native
    // separators and one blank between them, or the file would not be recognised again.
    const QString line = buildCommandLine("/opt/tollendar/tollendar", {tnd_});
    QCOMPARE(line, "\"" + QDir::toNativeSeparators("/opt/tollendar/tollendar") + "\" \"" + tnd_ + "\"");
    const CommandLineOpen open = interpretCommandLine(line);
    QCOMPARE(open.action, Action::OpenFile);
    QCOMPARE(open.file, tnd_);
    QCOMPARE(interpretCommandLine(buildCommandLine("/opt/t", {})).action, Action::Nothing);
    // Only the start is compared, because the arguments given to the test program may follow it.
    QVERIFY(processCommandLine().startsWith("\"" + QDir::toNativeSeparators(QCoreApplication::applicationFilePath()) + "\""));
}

void TestCommandLine::programFolderHasOneSeparator_data()
{
    QTest::addColumn<QString>("cwd");
    // The root path already ends in a separator, so adding another without looking would give "//"
    // on Unix. The temporary folder's path has none and needs one.
    QTest::newRow("root") << QDir::rootPath();
    QTest::newRow("temporary folder") << dir_.path();
}

void TestCommandLine::programFolderHasOneSeparator()
{
    QFETCH(QString, cwd);
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(cwd));
    const QString folder = programFolderAtStart();
    // Put back before the checks, since a failing QVERIFY returns at once and would leave later
    // tests in the wrong folder.
    QDir::setCurrent(before);
    QVERIFY(folder.endsWith(QDir::separator()));
    QVERIFY(!folder.endsWith(QString(QDir::separator()) + QDir::separator()));
    // cleanPath drops the closing separator, so both sides compare as plain folder paths.
    QCOMPARE(QDir::cleanPath(QDir::fromNativeSeparators(folder)), QDir::cleanPath(cwd));
    QCOMPARE(withTrailingSeparator(folder), folder);
}

void TestCommandLine::pictureLookup_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<PictureLookup::Step>("step");
    QTest::addColumn<QString>("path"); // relative to the program folder "prog/" unless absolute
    // The file lies in both folders; the current one wins and the name stays as typed.
    QTest::newRow("in current folder stays bare") << "both.jpg" << PictureLookup::Step::LoadText << "both.jpg";
    QTest::newRow("only in program folder") << "stock.jpg" << PictureLookup::Step::ReplaceText << "@prog/stock.jpg";
    // The test never creates NoImage.jpg, so the placeholder path is handed back without the file
    // having to exist.
    QTest::newRow("found nowhere") << "egold9.jp" << PictureLookup::Step::LoadPlaceholder << "@prog/NoImage.jpg";
    QTest::newRow("empty") << "" << PictureLookup::Step::LoadPlaceholder << "@prog/NoImage.jpg";
    // Both folders hold a directory of this name, and a directory does not count as a picture in
    // either.
    QTest::newRow("folder named like a picture") << "dir.jpg" << PictureLookup::Step::LoadPlaceholder << "@prog/NoImage.jpg";
    // An absolute name that names no file is not looked for in the program folder.
    QTest::newRow("missing absolute path") << "@root/stock.jpg" << PictureLookup::Step::LoadPlaceholder
                                           << "@prog/NoImage.jpg";
}

void TestCommandLine::pictureLookup()
{
    QFETCH(QString, text);
    QFETCH(PictureLookup::Step, step);
    QFETCH(QString, path);
    QTemporaryDir dir;
    QDir d(dir.path());
    QVERIFY(d.mkpath("cwd/dir.jpg"));
    QVERIFY(d.mkpath("prog/dir.jpg"));
    touch(dir.filePath("cwd/both.jpg"));
    touch(dir.filePath("prog/both.jpg"));
    touch(dir.filePath("prog/stock.jpg"));
    const QString myPath = withTrailingSeparator(dir.filePath("prog"));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.filePath("cwd")));
    // "@root" is the root of the temporary folder's drive, where no stock.jpg lies.
    text.replace(QStringLiteral("@root/"), QDir::rootPath());
    // Must run while "cwd" is the current folder, because bare names are looked up from there.
    const PictureLookup result = lookupPicture(text, myPath);
    QDir::setCurrent(before);
    QCOMPARE(result.step, step);
    // myPath ends in a separator, so the slash is replaced along with the marker:
    // "@prog/stock.jpg" becomes myPath + "stock.jpg".
    QCOMPARE(result.path, QString(path).replace("@prog/", myPath));
}

// Unlike lookupPicture(), resolvePicture() knows no placeholder. It returns the program folder's
// path if the picture is found only there, and otherwise the text unchanged, even when it is empty
// or names no file.
void TestCommandLine::createButtonFallback()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("cwd"));
    QVERIFY(QDir(dir.path()).mkpath("prog"));
    touch(dir.filePath("prog/stock.jpg"));
    touch(dir.filePath("cwd/here.jpg"));
    const QString myPath = withTrailingSeparator(dir.filePath("prog"));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.filePath("cwd")));
    QCOMPARE(resolvePicture("stock.jpg", myPath), myPath + "stock.jpg");
    QCOMPARE(resolvePicture("here.jpg", myPath), QString("here.jpg"));
    QCOMPARE(resolvePicture("nowhere.jpg", myPath), QString("nowhere.jpg"));
    QCOMPARE(resolvePicture("", myPath), QString());
    QCOMPARE(resolvePicture(QDir::rootPath() + "stock.jpg", myPath), QDir::rootPath() + "stock.jpg");
    QDir::setCurrent(before);
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
