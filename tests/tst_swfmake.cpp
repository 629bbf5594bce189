// tollendar-make, run as a user runs it: exit status, what it prints, which
// files it leaves.

#include "tests/swfreader.h"
#include "tests/testpictures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "tests/testfiles.h"

using namespace swftest;
using namespace testpictures;
using testfiles::buttonFile;
using testfiles::Finished;
using testfiles::readFile;
using testfiles::runTool;
using testfiles::writeFile;

namespace {

// Qt's platform and the display the tool could reach left out.
QProcessEnvironment withoutDisplay()
{
    // This is a copy, so the removals reach only the tool started with it and leave the test's own
    // environment alone.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

} // namespace

// Most cases run the tool with dir_ as working folder, so arguments such as b.tnd are relative to
// it. The exit statuses expected throughout are 0 for done, 1 for a run that failed and 2 for
// wrong usage.
class TestSwfMake : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void wrongUsage_data();
    void wrongUsage();
    void help();
    void writesTheButton();
    void linesEndAsTheSystemsDo();
    void writesEmbedFileAndPage();
    void failures_data();
    void failures();
    void pictureFromTheProgramFolder();
    void openWithoutDisplay();
    void linksNoGuiLibrary();
    void neverOverwritesItsOwnInputs_data();
    void neverOverwritesItsOwnInputs();

private:
    // Shared by all the cases and removed with the object. Cases that check exactly which files
    // appear, or that damage inputs, take a temporary folder of their own.
    QTemporaryDir dir_;
};

void TestSwfMake::initTestCase()
{
    // Without the program every later case would fail for the same reason; a failure here makes Qt
    // Test skip them.
    QVERIFY(QFile::exists(QStringLiteral(TOLLENDAR_MAKE)));
    QVERIFY(dir_.isValid());
    // The size matters later: 96 and 47 come back in the SWF header and in the embed line.
    QVERIFY(writeFile(dir_.filePath("pic.jpg"), jpegBytes(patternImage(96, 47))));
    QVERIFY(writeFile(dir_.filePath("b.tnd"), buttonFile("pic.jpg")));
}

void TestSwfMake::wrongUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("nothing") << QStringList{};
    QTest::newRow("one file") << QStringList{"b.tnd"};
    QTest::newRow("three files") << QStringList{"b.tnd", "a.swf", "c.swf"};
    QTest::newRow("unknown option") << QStringList{"--colour", "b.tnd", "a.swf"};
    QTest::newRow("colour not hexadecimal") << QStringList{"--background", "GG0000", "b.tnd", "a.swf"};
    QTest::newRow("colour too short") << QStringList{"--background", "FFF", "b.tnd", "a.swf"};
    // The option stands last, so no value follows it, although both file names are present.
    QTest::newRow("colour missing") << QStringList{"b.tnd", "a.swf", "--background"};
}

void TestSwfMake::wrongUsage()
{
    QFETCH(QStringList, arguments);
    const Finished run = runTool(arguments, dir_.path());
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(QLatin1String("Usage: tollendar-make")), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    // This holds only while no other case writes a.swf into the shared folder.
    QVERIFY(!QFile::exists(dir_.filePath("a.swf")));
}

void TestSwfMake::help()
{
    const Finished run = runTool({"--help"}, dir_.path());
    QCOMPARE(run.exitCode, 0);
    // Help that was asked for goes to standard output, whereas wrong usage prints to the error
    // stream. Only the opening lines are fixed here; the text after them may change freely.
    QVERIFY(run.out.startsWith(QLatin1String("Usage: tollendar-make [--background RRGGBB] [--javascript] [--page] "
                                             "[--open]\n                      [--html] [--strict] BUTTON.tnd OUTPUT.swf\n")));
}

void TestSwfMake::writesTheButton()
{
    // The mixed case of the digits is deliberate: both cases must be read as hexadecimal.
    const Finished run = runTool({"--background", "1a2B3c", "b.tnd", "out.swf"}, dir_.path());
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    const QString swf = QDir::toNativeSeparators(dir_.filePath("out.swf"));
    QCOMPARE(run.out, swf + QLatin1Char('\n'));
    const Movie movie = readMovie(readFile(swf));
    QVERIFY2(movie.ok, qPrintable(movie.problem));
    // Tag 9 is SetBackgroundColor, whose body is just the three bytes red, green and blue.
    const Tag *background = movie.find(9);
    QVERIFY(background);
    // The frame size checked after this is a bit-packed RECT that follows the 8 header bytes. The
    // first five bits of 60 give 12, the width of each field. The four fields are then 0, 1920, 0
    // and 940 in twips, 20 to a pixel: 96 x 20 = 1920 and 47 x 20 = 940.
    QCOMPARE(background->body, QByteArray("\x1a\x2b\x3c"));
    // the picture's own size, 96 x 47
    QCOMPARE(movie.plain.mid(8, 7).toHex(), QByteArray("60003c00001d60"));
    QVERIFY(!QFile::exists(dir_.filePath("demobutton.htm")));
}

// What it prints is text for the system it runs on: CR LF ends its lines on Windows.
void TestSwfMake::linesEndAsTheSystemsDo()
{
    QTemporaryDir out;
    // The raw bytes are asked for because this case compares the line ending itself.
    const Finished run = runTool({"b.tnd", out.filePath("o.swf")}, dir_.path(), {.bytes = true});
    QCOMPARE(run.exitCode, 0);
#ifdef Q_OS_WIN
    const QByteArray end = "\r\n";
#else
    const QByteArray end = "\n";
#endif
    QCOMPARE(run.outBytes, QDir::toNativeSeparators(out.filePath("o.swf")).toUtf8() + end);
}

void TestSwfMake::writesEmbedFileAndPage()
{
    QTemporaryDir out;
    const QString swf = QDir::toNativeSeparators(out.filePath("shop.swf"));
    const Finished run = runTool({"--javascript", "--page", "b.tnd", swf}, dir_.path());
    QCOMPARE(run.exitCode, 0);
    const QString js = QDir::toNativeSeparators(out.filePath("shop.js"));
    const QString page = QDir::toNativeSeparators(out.filePath("demobutton.htm"));
    // The order is part of the check: SWF, script, page. Skipping empty parts drops the piece
    // after the last line end.
    QCOMPARE(run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts), (QStringList{swf, js, page}));
    // The script names the SWF without its folder, though the output was given as a full path, and
    // ends in CR LF on every system.
    QCOMPARE(readFile(js), QByteArray("document.write('<embed width=\"96\" height=\"47\" src=\"shop.swf\">')\r\n"));
    const QByteArray html = readFile(page);
    // The tag is escaped, so the page shows it as text instead of running it.
    QVERIFY(html.contains("&lt;script src=\"shop.js\"&gt;&lt;/script&gt;"));
    QVERIFY(html.contains(QDir::toNativeSeparators(swf).toUtf8() + "<br>" + js.toUtf8()));
    QCOMPARE(html.count("\r\n"), 20);
    QVERIFY(!QFile::exists(dir_.filePath("demobutton.htm"))); // the page goes beside the SWF
}

void TestSwfMake::failures_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("picture"); // written into the button file; empty: no button file
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("named"); // what the error line must name
    QTest::newRow("missing picture") << "m.tnd" << "gone.jpg" << "m.swf" << "gone.jpg";
    // The button file names itself as its picture, so the picture can be found but is not an
    // image.
    QTest::newRow("picture is text") << "t.tnd" << "t.tnd" << "t.swf" << "t.tnd";
    QTest::newRow("missing button file") << "none.tnd" << "" << "n.swf" << "none.tnd";
    // Both inputs are good here; only the folder for the output is absent.
    QTest::newRow("missing output folder") << "f.tnd" << "pic.jpg" << "no/such/f.swf" << "f.swf";
}

void TestSwfMake::failures()
{
    QFETCH(QString, button);
    QFETCH(QString, picture);
    QFETCH(QString, output);
    QFETCH(QString, named);
    if (!picture.isEmpty())
        QVERIFY(writeFile(dir_.filePath(button), buttonFile(picture)));
    // Taken after the button file is written, so any difference later comes from the tool. Hidden
    // entries are listed too, which also catches a temporary file left under a dotted name.
    const QStringList before = QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const Finished run = runTool({"--javascript", "--page", button, output}, dir_.path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.isEmpty());
    // One line end means one message, even though the script and the page were asked for as well.
    QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
    QVERIFY2(run.err.contains(named), qPrintable(run.err));
    QCOMPARE(QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

void TestSwfMake::pictureFromTheProgramFolder()
{
    const QString stock = QStringLiteral(TOLLENDAR_BIN_DIR "/egold1.jpg");
    if (!QFile::exists(stock))
        QSKIP("the stock pictures are not in the program folder of this build");
    QTemporaryDir dir;
    // The picture is not put into this new folder, so the tool can find it only beside the
    // program.
    QVERIFY(writeFile(dir.filePath("s.tnd"), buttonFile("egold1.jpg")));
    const Finished run = runTool({"s.tnd", "s.swf"}, dir.path());
    QCOMPARE(run.exitCode, 0);
    const Movie movie = readMovie(readFile(dir.filePath("s.swf")));
    QVERIFY2(movie.ok, qPrintable(movie.problem));
    // Tag 21 is DefineBitsJPEG2. Its body starts with a two-byte character id, skipped below, and
    // the rest must equal the stock file byte for byte: the JPEG is embedded without being encoded
    // again.
    const Tag *bits = movie.find(21);
    QVERIFY(bits);
    QVERIFY(bits->body.mid(2) == readFile(stock));
}

void TestSwfMake::openWithoutDisplay()
{
#ifdef Q_OS_WIN
    QSKIP("the Windows shell opens documents without a display");
#endif
    QTemporaryDir out;
    const Finished run = runTool({"--open", "b.tnd", out.filePath("o.swf")}, dir_.path(), {.environment = withoutDisplay()});
    // A missing display is a failure, not wrong usage, so 1 and not 2.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QLatin1String("display")), qPrintable(run.err));
    QVERIFY(QDir(out.path()).isEmpty()); // refused before anything is written
    // usage still comes first
    QCOMPARE(runTool({"--open", "b.tnd"}, dir_.path(), {.environment = withoutDisplay()}).exitCode, 2);
    // Help needs no display, even together with --open.
    QCOMPARE(runTool({"--open", "--help"}, dir_.path(), {.environment = withoutDisplay()}).exitCode, 0);
}

// A tool for scripts: only Qt Core, zlib and giflib are loaded at its start.
void TestSwfMake::linksNoGuiLibrary()
{
#ifndef Q_OS_LINUX
    QSKIP("the libraries are listed with ldd on Linux");
#endif
    // ldd also lists what the libraries themselves load, so a GUI library pulled in indirectly is
    // found too.
    const Finished ldd = testfiles::runProgram(QStringLiteral("ldd"), {QStringLiteral(TOLLENDAR_MAKE)});
    QCOMPARE(ldd.exitCode, 0);
    const QString &libraries = ldd.out;
    // Shows that the list is a real one; with empty output the checks below would pass without
    // proving anything.
    QVERIFY2(libraries.contains(QLatin1String("libQt6Core.so")), qPrintable(libraries));
    // The names are matched as parts of the text, without version or suffix, so libGL also covers
    // libGLX.
    for (const char *gui : {"libQt6Gui", "libQt6Widgets", "libX11", "libxcb", "libGL", "libEGL", "libOpenGL"})
        QVERIFY2(!libraries.contains(QLatin1String(gui)), qPrintable(libraries));
}

void TestSwfMake::neverOverwritesItsOwnInputs_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("kept"); // the file that must stay as it was
    QTest::newRow("output is the button file") << QStringList{} << "b2.tnd" << "b2.tnd";
    QTest::newRow("output is the picture") << QStringList{} << "pic2.jpg" << "pic2.jpg";
    QTest::newRow("output is the picture, another spelling") << QStringList{} << "./sub/../pic2.jpg" << "pic2.jpg";
    // The page is always called demobutton.htm and goes beside the SWF, so with --page both would
    // land on the same file.
    QTest::newRow("output is where the page goes") << QStringList{"--page"} << "demobutton.htm" << "demobutton.htm";
}

void TestSwfMake::neverOverwritesItsOwnInputs()
{
    QFETCH(QStringList, options);
    QFETCH(QString, output);
    QFETCH(QString, kept);
    QTemporaryDir dir;
    // The spelling ./sub/../pic2.jpg resolves on Unix only if sub exists.
    QVERIFY(QDir(dir.path()).mkdir("sub"));
    const QByteArray picture = jpegBytes(patternImage(40, 20));
    QVERIFY(writeFile(dir.filePath("pic2.jpg"), picture));
    QVERIFY(writeFile(dir.filePath("b2.tnd"), buttonFile("pic2.jpg")));
    QVERIFY(writeFile(dir.filePath("demobutton.htm"), "an old page"));
    // Read before the run, since the kept file differs from row to row.
    const QByteArray before = readFile(dir.filePath(kept));

    const Finished run = runTool(options + QStringList{"b2.tnd", output}, dir.path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QLatin1String("it is also")), qPrintable(run.err));
    QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
    QVERIFY(run.out.isEmpty());
    QCOMPARE(readFile(dir.filePath(kept)), before);
    // Checked in every row, also where the clash concerns another file.
    QCOMPARE(readFile(dir.filePath("pic2.jpg")), picture);
}

// Starts a QCoreApplication, so the tests themselves need no display.
QTEST_GUILESS_MAIN(TestSwfMake)
#include "tst_swfmake.moc"
