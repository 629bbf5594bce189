// Bad input and failing disks for the plain file functions and for
// tollendar-make: each failure is one clear error that names the file, and
// nothing the user had is lost or left half-written.

#include "files/buttonfile.h"
#include "files/defaultsfile.h"
#include "files/textfile.h"
#include "output/buttonwriter.h"
#include "output/demopage.h"
#include "io/error.h"
#include "swf/picture.h"
#include "tests/filesizelimit.h"
#include "tests/testfiles.h"
#include "tests/swfreader.h"
#include "tests/testpictures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

#ifdef Q_OS_LINUX
#include <sched.h>
#include <sys/mount.h>
#endif
#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace swftest;
using namespace testpictures;
using testfiles::entries;
using testfiles::Finished;
using testfiles::readFile;
using testfiles::runTool;
using testfiles::writeFile;

#ifdef Q_OS_UNIX
using testfiles::FileSizeLimit;
#endif

namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// ---- pictures ----------------------------------------------------------------

// Two full frames of 4 x 2 over a 4-colour table; the first is 0 1 2 3 / 3 2 1 0,
// the second all 3.
const QByteArray firstFrame = QByteArray("\x00\x01\x02\x03\x03\x02\x01\x00", 8);

bool writeAnimatedGif(const QString &path)
{
    int error = 0;
    GifFileType *gif = EGifOpenFileName(QFile::encodeName(path).constData(), false, &error);
    if (!gif)
        return false;
    GifColorType colours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
    ColorMapObject *map = GifMakeMapObject(4, colours);
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, 4, 2, 2, 0, map) == GIF_OK;
    for (int frame = 0; frame < 2 && ok; ++frame) {
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 50, NO_TRANSPARENT_COLOR};
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) == GIF_OK &&
             EGifPutImageDesc(gif, 0, 0, 4, 2, false, nullptr) == GIF_OK;
        for (int y = 0; y < 2 && ok; ++y) {
            QByteArray row = frame == 0 ? firstFrame.mid(4 * y, 4) : QByteArray(4, '\x03');
            ok = EGifPutLine(gif, reinterpret_cast<GifPixelType *>(row.data()), 4) == GIF_OK;
        }
    }
    GifFreeMapObject(map);
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

// The colour indices of a colour-mapped bitmap, rows unpadded, after a
// table of RGB entries (3 bytes, DefineBitsLossless) or RGBA (4, DefineBitsLossless2).
QByteArray indicesOf(const QByteArray &zlibData, int entryBytes, int colourCount, int width, int height)
{
    const int stride = (width + 3) / 4 * 4;
    const qsizetype table = qsizetype(entryBytes) * colourCount;
    const QByteArray raw = inflate(zlibData, table + qsizetype(stride) * height);
    QByteArray out;
    for (int y = 0; y < height && !raw.isEmpty(); ++y)
        out += raw.mid(table + y * stride, width);
    return out;
}

// The JPEG cut inside its frame header (SOF0), after the height.
QByteArray jpegCutInFrameHeader()
{
    const QByteArray jpeg = jpegBytes(patternImage(16, 8));
    const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    return sof < 0 ? QByteArray() : jpeg.left(sof + 7);
}

// A frame header of four components and nothing a decoder could show.
QByteArray cmykHeaderOnly()
{
    QByteArray jpeg("\xFF\xD8\xFF\xC0\x00\x14\x08\x00\x0A\x00\x0A\x04", 12);
    for (char c = 1; c <= 4; ++c)
        jpeg.append(c).append('\x11').append('\x00');
    return jpeg + QByteArray("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00\x12\xFF\xD9", 13);
}

// ---- tollendar-make ------------------------------------------------------------

#ifdef Q_OS_UNIX
// Runs what is given in the tool's process, before the tool starts.
testfiles::RunOptions inChild(std::function<void()> setUp)
{
    return {.prepare = [setUp](QProcess &process) { process.setChildProcessModifier(setUp); }};
}
#endif

// ---- a disk that fills up ----------------------------------------------------


// The five writers, each writing enough bytes to pass any small limit.
enum class Writer { ButtonFile, DefaultsFile, DemoPage, EmbedFile, Swf };

tollendar::ButtonSettings sampleSettings(const QString &picture)
{
    tollendar::ButtonSettings s;
    s.setTexts(QStringList{"Gold Shop", "12.50", "1", "1", "1234567", "https://shop.example/thanks/for/your/order",
                           "https://shop.example/cancel", "Item 7", "Thank you for buying at the Gold Shop",
                           "https://shop.example/ipn", "POST", "LINK", picture});
    return s;
}

// Unused where the tests that need it skip (no size limits, no POSIX folder modes).
[[maybe_unused]] void write(Writer writer, const QString &path, const QString &picture)
{
    switch (writer) {
    case Writer::ButtonFile:
        tollendar::writeButtonFile(path, sampleSettings(picture));
        break;
    case Writer::DefaultsFile:
        tollendar::writeDefaultsFile(path, sampleSettings(picture));
        break;
    case Writer::DemoPage: {
        tollendar::DemoPageInput page;
        page.swfName = QStringLiteral("b.swf");
        page.swfPath = native(QFileInfo(path).absoluteDir().filePath("b.swf"));
        page.demoSiteUrl = QStringLiteral("https://demo.example/");
        tollendar::writeDemoPage(path, page);
        break;
    }
    case Writer::EmbedFile:
        tollendar::writeEmbedFile(path, QStringLiteral("a-button-with-a-rather-long-name-to-pass-the-limit.swf"));
        break;
    case Writer::Swf:
        tollendar::writePaymentButton(sampleSettings(picture), QSize(16, 8), native(path));
        break;
    }
}

void addWriterRows()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<QString>("name");
    QTest::newRow("button file") << Writer::ButtonFile << "b.tnd";
    QTest::newRow("defaults file") << Writer::DefaultsFile << "defaults.tnd";
    QTest::newRow("demo page") << Writer::DemoPage << "demobutton.htm";
    QTest::newRow("embed file") << Writer::EmbedFile << "b.js";
    QTest::newRow("SWF") << Writer::Swf << "b.swf";
}

} // namespace

Q_DECLARE_METATYPE(Writer)

class TestRobustFiles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void badButtonFiles_data();
    void badButtonFiles();
    void cutSequenceAtAReadBoundary_data();
    void cutSequenceAtAReadBoundary();
    void toolOnBadButtonFiles_data();
    void toolOnBadButtonFiles();
    void badValuesNameTheMovie_data();
    void badValuesNameTheMovie();

    void toolOnBadPictures_data();
    void toolOnBadPictures();
    void animatedGifShowsItsFirstFrame();
    void nonAsciiPicturePath();
    void progressiveJpegGoesInUnchanged();

    void fullDisk_data() { addWriterRows(); }
    void fullDisk();
    void readOnlyFolder_data() { addWriterRows(); }
    void readOnlyFolder();
    void toolOnAFullDisk_data();
    void toolOnAFullDisk();
    void toolOnAFullTmpfs();
    void toolOpen_data();
    void toolOpen();
    void toolRefusesFolders_data();
    void toolRefusesFolders();
    void toolOnPicturesThatNeverEnd_data();
    void toolOnPicturesThatNeverEnd();
    void toolOnAnEndlessLine();
    void toolOnAHugePicture_data();
    void toolOnAHugePicture();
    void toolRefusesNamesThatAreNotUtf8();

private:
    QTemporaryDir dir_;
    QString picture_; // a small JPEG in dir_
};

void TestRobustFiles::initTestCase()
{
    QVERIFY(QFile::exists(QStringLiteral(TOLLENDAR_MAKE)));
    QVERIFY(dir_.isValid());
    picture_ = dir_.filePath("pic.jpg");
    QVERIFY(writeFile(picture_, jpegBytes(patternImage(16, 8))));
}

// ---- button files --------------------------------------------------------------

void TestRobustFiles::badButtonFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("first"); // the first lines; the rest of the 13 are empty

    QTest::newRow("binary: a PNG header")
        << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10", 20)
        << QStringList{QStringLiteral("\uFFFDPNG"), QStringLiteral("\x1A"), QString(3, QChar(0)),
                       QStringLiteral("IHDR") + QString(3, QChar(0)) + QChar(0x10)};
    QTest::newRow("NUL bytes") << QByteArray("a\0b\r\n\0\r\nc", 9)
                               << QStringList{QString("a") + QChar(0) + "b", QString(QChar(0)), "c"};
    QTest::newRow("invalid UTF-8") << QByteArray("caf\xC3\r\n\xFF\xFEok\r\n\xC3\xA9t\xE9\r\n")
                                   << QStringList{QStringLiteral("caf\uFFFD"), QStringLiteral("\uFFFD\uFFFDok"),
                                                  QStringLiteral("\u00E9t\uFFFD")};
    // The last byte is half a code unit; the whole characters before it stay.
    QTest::newRow("UTF-16 LE, odd number of bytes")
        << QByteArray("\xFF\xFE" "a\0\r\0\n\0b\0c", 11) << QStringList{"a", "b"};
    QTest::newRow("UTF-16 BE, odd number of bytes")
        << QByteArray("\xFE\xFF" "\0K\0\xF8\0\n\0", 9) << QStringList{QStringLiteral("K\u00F8"), ""};

    const QByteArray huge(50 * 1024 * 1024, 'x');
    QTest::newRow("one line of 50 MB") << huge << QStringList{QString::fromLatin1(huge)};

    QStringList thirteen;
    const QByteArray million = testfiles::numberedLines(1000000, thirteen);
    QTest::newRow("a million lines") << million << thirteen;
}

void TestRobustFiles::badButtonFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, first);
    QStringList expected = first;
    while (expected.size() < 13)
        expected << QString();
    const QString path = dir_.filePath("bad.tnd");
    QVERIFY(writeFile(path, bytes));

    const QStringList read = tollendar::readButtonFile(path);
    QCOMPARE(read.size(), 13);
    for (int i = 0; i < 13; ++i)
        QVERIFY2(read[i] == expected[i], qPrintable(QStringLiteral("line %1 differs").arg(i + 1)));

    // The defaults file takes its nine lines in the same way.
    const tollendar::DefaultsValues defaults = tollendar::readDefaultsFile(path);
    QVERIFY(defaults.productname == expected[0]);
    QVERIFY(defaults.But_Name == expected[7]);
    QVERIFY(!defaults.tickJavascript);

    // What was read writes back and reads again unchanged.
    tollendar::ButtonSettings settings;
    settings.setTexts(read);
    const QString again = dir_.filePath("again.tnd");
    tollendar::writeButtonFile(again, settings);
    QVERIFY(tollendar::readButtonFile(again) == read);
}

// The file is read in pieces of 64 KiB. An invalid UTF-8 sequence whose
// first bytes end one piece must not take the next piece's first byte with
// it: that byte may be a line end, and the fields would then shift.
void TestRobustFiles::cutSequenceAtAReadBoundary_data()
{
    QTest::addColumn<QByteArray>("start"); // the last bytes of the first 64 KiB
    QTest::addColumn<QByteArray>("rest");
    QTest::addColumn<QString>("cut");      // how the first line of 'p's ends
    QTest::addColumn<QStringList>("lines"); // the lines after it
    // Qt gives one U+FFFD for each byte of a sequence that breaks off.
    QTest::newRow("E2, then LF LF") << QByteArray("\xE2") << QByteArray("\n\nb") << QStringLiteral("\uFFFD")
                                    << QStringList{"", "b"};
    QTest::newRow("F0 9F, then CR LF") << QByteArray("\xF0\x9F") << QByteArray("\r\nb")
                                       << QStringLiteral("\uFFFD\uFFFD") << QStringList{"b"};
    QTest::newRow("C3, then CR") << QByteArray("\xC3") << QByteArray("\rb\rc") << QStringLiteral("\uFFFD")
                                 << QStringList{"b", "c"};
    QTest::newRow("F2, then a letter") << QByteArray("\xF2") << QByteArray("x\r\nb") << QStringLiteral("\uFFFDx")
                                       << QStringList{"b"};
    QTest::newRow("F2 F2, then D6 CR") << QByteArray("\xF2\xF2") << QByteArray("\xD6\rb")
                                       << QStringLiteral("\uFFFD\uFFFD\uFFFD") << QStringList{"b"};
    // A whole sequence cut by the boundary still reads whole.
    QTest::newRow("E2 82 | AC") << QByteArray("\xE2\x82") << QByteArray("\xAC\nb") << QStringLiteral("\u20AC")
                                << QStringList{"b"};
}

void TestRobustFiles::cutSequenceAtAReadBoundary()
{
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, rest);
    QFETCH(QString, cut);
    QFETCH(QStringList, lines);
    const qsizetype padding = 65536 - start.size();
    const QByteArray bytes = QByteArray(padding, 'p') + start + rest;
    QStringList expected{QString(padding, u'p') + cut};
    expected += lines;
    while (expected.size() < 13)
        expected << QString();
    const QString path = dir_.filePath("boundary.tnd");
    QVERIFY(writeFile(path, bytes));
    QCOMPARE(tollendar::readButtonFile(path), expected);
    QCOMPARE(tollendar::decodeTextLines(bytes, 13), expected);
}

void TestRobustFiles::toolOnBadButtonFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");     // on standard error when it fails
    QTest::addColumn<QByteArray>("posted"); // in the movie when it works

    QTest::newRow("binary: a PNG header, no picture line")
        << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10", 20) << 1
        << "the button file has 4 lines and names no picture" << QByteArray();
    QTest::newRow("NUL in a value") << testfiles::buttonFile("pic.jpg", QString("Go") + QChar(0) + "ld") << 1
                                    << "NUL character" << QByteArray();
    QTest::newRow("invalid UTF-8 in a value")
        << QByteArray("caf\xC3\r\n") + testfiles::buttonFile("pic.jpg").mid(11) << 0 << QString()
        << QByteArray("PAYEE_NAME\0\0caf\xEF\xBF\xBD\0", 17);
    QByteArray utf16 = QByteArray("\xFF\xFE");
    const QString text = QString::fromUtf8(testfiles::buttonFile("pic.jpg", QStringLiteral("K\u00F8ge")));
    utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    utf16.append('\x41'); // half a code unit
    QTest::newRow("UTF-16 LE, odd number of bytes") << utf16 << 0 << QString()
                                                    << QByteArray("PAYEE_NAME\0\0K\xC3\xB8ge\0", 18);
    QTest::newRow("a value of 50 MB") << testfiles::buttonFile("pic.jpg", QString(50 * 1024 * 1024, u'x')) << 1
                                      << "at most 65,535" << QByteArray();
    QByteArray million = testfiles::buttonFile("pic.jpg");
    million.reserve(million.size() + 9 * 1000000);
    for (int i = 0; i < 1000000; ++i)
        million += "surplus\r\n";
    QTest::newRow("a million lines") << million << 0 << QString() << QByteArray("PAYEE_NAME\0\0Gold Shop\0", 22);
}

void TestRobustFiles::toolOnBadButtonFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QFETCH(QByteArray, posted);
    QTemporaryDir work;
    QVERIFY(QFile::copy(picture_, work.filePath("pic.jpg")));
    QVERIFY(writeFile(work.filePath("bad.tnd"), bytes));
    QVERIFY(writeFile(work.filePath("b.swf"), "the earlier movie"));
    const QStringList before = entries(work.path());

    const Finished run = runTool({"--javascript", "--page", "bad.tnd", "b.swf"}, work.path());
    QCOMPARE(run.exitCode, exitCode);
    if (exitCode != 0) {
        QVERIFY(run.out.isEmpty());
        QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
        QVERIFY2(run.err.startsWith(QLatin1String("tollendar-make: ")) && run.err.contains(said), qPrintable(run.err));
        QCOMPARE(entries(work.path()), before);
        QCOMPARE(readFile(work.filePath("b.swf")), QByteArray("the earlier movie"));
        return;
    }
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    QCOMPARE(run.out.count(QLatin1Char('\n')), 3); // SWF, embed file, page
    const Movie movie = readMovie(readFile(work.filePath("b.swf")));
    QVERIFY2(movie.ok, qPrintable(movie.problem));
    QVERIFY(movie.plain.contains(posted));
}

// A value the SWF format cannot carry is reported with the movie it was for.
void TestRobustFiles::badValuesNameTheMovie_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("reason");
    QTest::newRow("NUL") << (QString("a") + QChar(0) + "b") << "NUL character";
    QTest::newRow("70,000 characters") << QString(70000, u'v') << "at most 65,535";
}

void TestRobustFiles::badValuesNameTheMovie()
{
    QFETCH(QString, value);
    QFETCH(QString, reason);
    QTemporaryDir work;
    const QString swf = work.filePath("b.swf");
    QVERIFY(writeFile(swf, "the earlier movie"));
    tollendar::ButtonSettings settings = sampleSettings(picture_);
    settings.vendor = value;
    try {
        tollendar::writePaymentButton(settings, QSize(16, 8), native(swf));
        QFAIL("the movie was written");
    } catch (const tollendar::Error &error) {
        QVERIFY2(error.message().startsWith(QStringLiteral("Could not write %1: ").arg(native(swf))),
                 qPrintable(error.message()));
        QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
    }
    QCOMPARE(readFile(swf), QByteArray("the earlier movie"));
    QCOMPARE(entries(work.path()), QStringList{"b.swf"});
}

// ---- pictures --------------------------------------------------------------------

void TestRobustFiles::toolOnBadPictures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // "<dir>": a folder of that name
    QTest::addColumn<QString>("reason");
    const QByteArray jpeg = jpegBytes(patternImage(16, 8));
    QTest::newRow("zero-byte picture") << "empty.jpg" << QByteArray() << "the file is empty";
    QTest::newRow("truncated JPEG") << "half.jpg" << jpeg.left(jpeg.size() / 2) << "damaged or cut short";
    QTest::newRow("JPEG cut in its frame header") << "frame.jpg" << jpegCutInFrameHeader() << "damaged or cut short";
    QTest::newRow("CMYK JPEG") << "cmyk.jpg" << cmykHeaderOnly() << "CMYK";
    QTest::newRow("GIF of 0 x 0") << "zero.gif" << gifWithScreen(0, 0) << "no pixels (0 x 0)";
    QTest::newRow("GIF whose screen is 65535 x 65535")
        << "huge.gif" << gifWithScreen(65535, 65535) << "65535 x 65535 pixels, larger than Flash players show";
    QTest::newRow("folder named x.jpg") << "x.jpg" << QByteArray("<dir>") << "it is a folder";
}

void TestRobustFiles::toolOnBadPictures()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QTemporaryDir work;
    const QString path = work.filePath(name);
    if (bytes == "<dir>")
        QVERIFY(QDir().mkpath(path));
    else
        QVERIFY(writeFile(path, bytes));
    QVERIFY(writeFile(work.filePath("b.tnd"), testfiles::buttonFile(name)));
    QVERIFY(writeFile(work.filePath("b.swf"), "the earlier movie"));
    const QStringList before = entries(work.path());

    const Finished run = runTool({"--javascript", "--page", "b.tnd", "b.swf"}, work.path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.startsWith(QStringLiteral("tollendar-make: Could not read the picture %1: ").arg(native(path))),
             qPrintable(run.err));
    QVERIFY2(run.err.contains(reason), qPrintable(run.err));
    QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
    QVERIFY(run.err.endsWith(QLatin1Char('\n')));
    QCOMPARE(entries(work.path()), before);
    QCOMPARE(readFile(work.filePath("b.swf")), QByteArray("the earlier movie"));
}

void TestRobustFiles::animatedGifShowsItsFirstFrame()
{
    QTemporaryDir work;
    const QString gif = work.filePath("moving.gif");
    QVERIFY(writeAnimatedGif(gif));

    const swf::Picture picture = swf::loadPicture(gif);
    QCOMPARE(picture.width, 4);
    QCOMPARE(picture.height, 2);
    const auto *mapped = std::get_if<swf::ColorMappedPicture>(&picture.data);
    QVERIFY(mapped);
    QCOMPARE(mapped->colorCount, 4);
    QVERIFY(!mapped->transparent);
    QCOMPARE(indicesOf(mapped->zlibData, 3, 4, 4, 2), firstFrame);

    // The same frame in the movie tollendar-make writes.
    QVERIFY(writeFile(work.filePath("b.tnd"), testfiles::buttonFile("moving.gif")));
    const Finished run = runTool({"b.tnd", "b.swf"}, work.path());
    QCOMPARE(run.exitCode, 0);
    const Movie movie = readMovie(readFile(work.filePath("b.swf")));
    QVERIFY2(movie.ok, qPrintable(movie.problem));
    // DefineBitsLossless: the frames have no transparent colour.
    QVERIFY(!movie.find(36));
    const Tag *bitmap = movie.find(20);
    QVERIFY(bitmap);
    // CharacterID, format 3 (colour-mapped), width, height, colour count - 1, then zlib
    QCOMPARE(int(static_cast<unsigned char>(bitmap->body.at(2))), 3);
    QCOMPARE(u16(bitmap->body, 3), 4);
    QCOMPARE(u16(bitmap->body, 5), 2);
    QCOMPARE(int(static_cast<unsigned char>(bitmap->body.at(7))), 3);
    QCOMPARE(indicesOf(bitmap->body.mid(8), 3, 4, 4, 2), firstFrame);
}

void TestRobustFiles::nonAsciiPicturePath()
{
    QTemporaryDir work;
    const QString folder = work.filePath(QStringLiteral("Caf\u00E9 \u2603 \u91D1"));
    QVERIFY(QDir().mkpath(folder));
    const QString picture = folder + QStringLiteral("/kn\u00F6pfe.jpg");
    QVERIFY(QFile::copy(picture_, picture));

    QCOMPARE(swf::loadPicture(picture).width, 16);

    // Named in the button file by its full path, and by a relative one.
    for (const QString &named : {picture, QStringLiteral("Caf\u00E9 \u2603 \u91D1/kn\u00F6pfe.jpg")}) {
        QVERIFY(writeFile(work.filePath("b.tnd"), testfiles::buttonFile(named)));
        const Finished run = runTool({"b.tnd", folder + "/b\u00FCtton.swf"}, work.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(run.out, native(folder + "/b\u00FCtton.swf") + '\n');
        const Movie movie = readMovie(readFile(folder + "/b\u00FCtton.swf"));
        QVERIFY2(movie.ok, qPrintable(movie.problem));
        const Tag *bits = movie.find(21); // DefineBitsJPEG2: the JPEG as it is
        QVERIFY(bits);
        QCOMPARE(bits->body.mid(2), readFile(picture));
    }
}

// Flash players and Ruffle decode progressive JPEG in DefineBitsJPEG2; it goes in as it is.
void TestRobustFiles::progressiveJpegGoesInUnchanged()
{
    QTemporaryDir work;
    const QByteArray progressive = jpegBytes(patternImage(16, 8), 90, true);
    QVERIFY(progressive.contains(QByteArray("\xFF\xC2", 2)));
    QVERIFY(writeFile(work.filePath("p.jpg"), progressive));
    QVERIFY(writeFile(work.filePath("b.tnd"), testfiles::buttonFile("p.jpg")));
    const Finished run = runTool({"b.tnd", "b.swf"}, work.path());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const Movie movie = readMovie(readFile(work.filePath("b.swf")));
    QVERIFY2(movie.ok, qPrintable(movie.problem));
    const Tag *bits = movie.find(21);
    QVERIFY(bits);
    QCOMPARE(bits->body.mid(2), progressive);
}

// ---- failing writes ----------------------------------------------------------------

void TestRobustFiles::fullDisk()
{
#ifndef Q_OS_UNIX
    QSKIP("needs a file-size limit (setrlimit)");
#else
    QFETCH(Writer, writer);
    QFETCH(QString, name);
    QTemporaryDir work;
    const QString path = work.filePath(name);
    QVERIFY(writeFile(path, "the earlier file"));
    const QStringList before = entries(work.path());
    QString message;
    {
        const FileSizeLimit limit(24);
        QVERIFY(limit.ok());
        try {
            write(writer, path, picture_);
        } catch (const tollendar::Error &error) {
            message = error.message();
        }
    }
    QVERIFY2(message.startsWith(QStringLiteral("Could not write %1: ").arg(native(path))), qPrintable(message));
    QVERIFY2(message.contains(QLatin1String("File too large")), qPrintable(message));
    QCOMPARE(readFile(path), QByteArray("the earlier file"));
    QCOMPARE(entries(work.path()), before);

    // Once there is room again the same write works.
    write(writer, path, picture_);
    QVERIFY(readFile(path).size() > 24);
    QCOMPARE(entries(work.path()), before);
#endif
}

void TestRobustFiles::readOnlyFolder()
{
#ifndef Q_OS_UNIX
    QSKIP("folder permissions are POSIX here");
#else
    if (geteuid() == 0)
        QSKIP("root ignores the permission bits of folders; run this test as an unprivileged user to check it");
    QFETCH(Writer, writer);
    QFETCH(QString, name);
    QTemporaryDir work;
    const QString folder = work.filePath("locked");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + '/' + name;
    const auto writeLocked = [&] {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        QString message;
        try {
            write(writer, path, picture_);
        } catch (const tollendar::Error &error) {
            message = error.message();
        }
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return message;
    };
    // A new file cannot be made there: refused, nothing left behind.
    const QString message = writeLocked();
    QVERIFY2(message.startsWith(QStringLiteral("Could not write %1: ").arg(native(path))), qPrintable(message));
    QVERIFY2(message.contains(QLatin1String("ermission denied")), qPrintable(message));
    QVERIFY(entries(folder).isEmpty());
    // A writable file there is rewritten in place.
    QVERIFY(writeFile(path, "the earlier file"));
    QCOMPARE(writeLocked(), QString());
    const QByteArray rewritten = readFile(path);
    QVERIFY(!rewritten.isEmpty() && rewritten != "the earlier file");
    QCOMPARE(entries(folder), QStringList{name});
#endif
}

void TestRobustFiles::toolOnAFullDisk_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QString>("failing"); // the file named in the error
    QTest::addColumn<int>("written");     // lines on standard output before it
    // A 16 x 8 button is about 1 KB, the embed file 80 bytes, the page several KB.
    QTest::newRow("no room for the SWF") << qint64(100) << "b.swf" << 0;
    QTest::newRow("no room for the page") << qint64(4000) << "demobutton.htm" << 2;
}

void TestRobustFiles::toolOnAFullDisk()
{
#ifndef Q_OS_UNIX
    QSKIP("needs a file-size limit (setrlimit)");
#else
    QFETCH(qint64, limit);
    QFETCH(QString, failing);
    QFETCH(int, written);
    QTemporaryDir work;
    QVERIFY(QFile::copy(picture_, work.filePath("pic.jpg")));
    QVERIFY(writeFile(work.filePath("b.tnd"), testfiles::buttonFile("pic.jpg")));
    QVERIFY(writeFile(work.filePath("b.swf"), "the earlier movie"));
    QVERIFY(writeFile(work.filePath("demobutton.htm"), "the earlier page"));
    const QStringList before = entries(work.path());

    const Finished run = runTool({"--javascript", "--page", "b.tnd", "b.swf"}, work.path(),
                                 inChild([limit] { FileSizeLimit::inChild(rlim_t(limit)); }));
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out.count(QLatin1Char('\n')), written);
    QCOMPARE(run.err, QStringLiteral("tollendar-make: Could not write %1: File too large\n")
                          .arg(native(work.filePath(failing))));
    if (written == 0)
        QCOMPARE(readFile(work.filePath("b.swf")), QByteArray("the earlier movie"));
    else
        QVERIFY(readMovie(readFile(work.filePath("b.swf"))).ok);
    QCOMPARE(readFile(work.filePath("demobutton.htm")), QByteArray("the earlier page"));
    QStringList after = before;
    if (written == 2)
        after = QStringList{"b.js", "b.swf", "b.tnd", "demobutton.htm", "pic.jpg"};
    QCOMPARE(entries(work.path()), after);
#endif
}

// A real full disk: a small tmpfs in a mount namespace of this test's own.
void TestRobustFiles::toolOnAFullTmpfs()
{
#ifndef Q_OS_LINUX
    QSKIP("needs Linux mount namespaces");
#else
    QTemporaryDir work;
    const QString disk = work.filePath("disk");
    QVERIFY(QDir().mkpath(disk));
    const QByteArray where = QFile::encodeName(disk);
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", where.constData(), "tmpfs", 0, "size=256k") != 0)
        QSKIP("cannot mount a small tmpfs here (needs root and mount namespaces)");
    const auto unmount = qScopeGuard([&] { umount2(where.constData(), MNT_DETACH); });

    QVERIFY(QFile::copy(picture_, disk + "/pic.jpg"));
    QVERIFY(writeFile(disk + "/b.tnd", testfiles::buttonFile("pic.jpg")));
    QVERIFY(writeFile(disk + "/b.swf", "the earlier movie"));
    {
        // Fill what is left.
        QFile filler(disk + "/filler");
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
    }
    const QStringList before = entries(disk);

    const Finished run = runTool({"b.tnd", "b.swf"}, disk);
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.isEmpty());
    QCOMPARE(run.err, QStringLiteral("tollendar-make: Could not write %1: No space left on device\n")
                          .arg(native(disk + "/b.swf")));
    QCOMPARE(readFile(disk + "/b.swf"), QByteArray("the earlier movie"));
    QCOMPARE(entries(disk), before);

    // The plain writers on the same disk.
    for (Writer writer : {Writer::ButtonFile, Writer::DemoPage, Writer::Swf}) {
        const QString path = disk + "/b.swf";
        QString message;
        try {
            write(writer, path, disk + "/pic.jpg");
        } catch (const tollendar::Error &error) {
            message = error.message();
        }
        QVERIFY2(message == QStringLiteral("Could not write %1: No space left on device").arg(native(path)),
                 qPrintable(message));
        QCOMPARE(readFile(path), QByteArray("the earlier movie"));
        QCOMPARE(entries(disk), before);
    }
#endif
}

// The page goes to the desktop's opener, which the test puts in place: one
// that records what it was asked to open, or none at all, as on a desktop
// without one. Either way the page stays written; a failure is one line.
void TestRobustFiles::toolOpen_data()
{
    QTest::addColumn<bool>("openerPresent");
    QTest::newRow("opener present") << true;
    QTest::newRow("no opener") << false;
}

void TestRobustFiles::toolOpen()
{
    QFETCH(bool, openerPresent);
    QTemporaryDir work, openers;
    QVERIFY(QFile::copy(picture_, work.filePath("pic.jpg")));
    QVERIFY(writeFile(work.filePath("b.tnd"), testfiles::buttonFile("pic.jpg")));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString page = native(work.filePath("demobutton.htm"));
    const QString record = openers.filePath("asked");
#ifdef Q_OS_WIN
    if (openerPresent)
        QSKIP("the shell's own associations are the opener on Windows (none in the test prefix)");
    const QString failure = QStringLiteral("no program is set up to show it");
#else
    if (openerPresent) {
        // Shell built-ins only: PATH holds nothing else.
        QVERIFY(writeFile(openers.filePath("xdg-open"), "#!/bin/sh\nprintf '%s|%s.' \"$#\" \"$1\" > \"$TOLLENDAR_ASKED\"\n"));
        QVERIFY(QFile::setPermissions(openers.filePath("xdg-open"), QFile::ReadOwner | QFile::ExeOwner));
    }
    environment.insert(QStringLiteral("PATH"), openers.path());
    environment.insert(QStringLiteral("TOLLENDAR_ASKED"), record);
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":1"));
    const QString failure = QStringLiteral("the desktop's opener (xdg-open) is not installed");
#endif
    const Finished run = runTool({"--open", "b.tnd", "b.swf"}, work.path(), {.environment = environment});
    QCOMPARE(run.out, native(work.filePath("b.swf")) + '\n' + page + '\n');
    if (openerPresent) {
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        // The opener runs on its own; the tool does not wait for it.
        QTRY_COMPARE(QString::fromUtf8(readFile(record)), QStringLiteral("1|%1.").arg(page));
    } else {
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, QStringLiteral("tollendar-make: Could not open %1: %2\n").arg(page, failure));
    }
    QVERIFY(readFile(page).startsWith("<b>Do Not Worry"));
    QVERIFY(readMovie(readFile(work.filePath("b.swf"))).ok);
    QCOMPARE(entries(work.path()), (QStringList{"b.swf", "b.tnd", "demobutton.htm", "pic.jpg"}));
}

void TestRobustFiles::toolRefusesFolders_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("said");
    QTest::newRow("button file is a folder") << "folder.tnd" << "b.swf" << "Could not read %1: it is a folder, not a file";
    QTest::newRow("SWF is a folder") << "b.tnd" << "folder.swf" << "Could not write %1: it is a folder";
}

void TestRobustFiles::toolRefusesFolders()
{
    QFETCH(QString, button);
    QFETCH(QString, output);
    QFETCH(QString, said);
    QTemporaryDir work;
    QVERIFY(QFile::copy(picture_, work.filePath("pic.jpg")));
    QVERIFY(writeFile(work.filePath("b.tnd"), testfiles::buttonFile("pic.jpg")));
    QVERIFY(QDir().mkpath(work.filePath("folder.tnd")));
    QVERIFY(QDir().mkpath(work.filePath("folder.swf")));
    const QStringList before = entries(work.path());
    const Finished run = runTool({"--page", button, output}, work.path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.isEmpty());
    const QString folder = button.startsWith(QLatin1String("folder")) ? button : output;
    QCOMPARE(run.err, QStringLiteral("tollendar-make: ") + said.arg(native(work.filePath(folder))) + '\n');
    QCOMPARE(entries(work.path()), before);
    QVERIFY(QDir(work.filePath(folder)).isEmpty());
}

#ifdef Q_OS_UNIX
namespace {
// A child whose address space is limited to 1 GiB: reading a picture or a
// line whole would end in an allocation failure instead of a clear error.
void limitMemory()
{
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer reserves terabytes of address space for itself:
    // under it the limit is left out, and only the clear error is checked.
#else
    const rlimit limit{rlim_t(1) << 30, rlim_t(1) << 30};
    setrlimit(RLIMIT_AS, &limit);
#endif
}
} // namespace
#endif

// A pipe would block the open, a device never ends, a huge file would be read
// whole: each is one clear error naming the picture, quickly, in bounded memory.
void TestRobustFiles::toolOnPicturesThatNeverEnd_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("size"); // of a sparse file
    QTest::addColumn<QString>("reason");
    const QString tooLarge = QStringLiteral("the file is larger than any button picture can be (256 MiB)");
    QTest::newRow("pipe") << "pipe" << qint64(0) << "it is not a regular file";
    QTest::newRow("endless device") << "/dev/zero" << qint64(0) << "it is not a regular file";
    QTest::newRow("file of 300 MiB") << "huge" << (qint64(300) << 20) << tooLarge;
    // At the bound the file is read, and its zeros are what is wrong with it.
    QTest::newRow("file of exactly 256 MiB") << "huge" << (qint64(256) << 20) << "the JPEG data is damaged or cut short";
    QTest::newRow("file of 256 MiB and a byte") << "huge" << (qint64(256) << 20) + 1 << tooLarge;
}

void TestRobustFiles::toolOnPicturesThatNeverEnd()
{
#ifndef Q_OS_UNIX
    QSKIP("pipes, devices and address-space limits are POSIX ones here");
#else
    QFETCH(QString, kind);
    QFETCH(qint64, size);
    QFETCH(QString, reason);
    QTemporaryDir work;
    QString picture = kind;
    if (kind == QLatin1String("pipe")) {
        picture = work.filePath("pipe.jpg");
        QCOMPARE(mkfifo(QFile::encodeName(picture).constData(), 0666), 0);
    } else if (kind == QLatin1String("huge")) {
        picture = work.filePath("huge.jpg");
        QFile file(picture);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("\xFF\xD8\xFF\xE0") == 4);
        QVERIFY(file.resize(size)); // sparse: no disk space taken
    }
    QVERIFY(writeFile(work.filePath("b.tnd"), testfiles::buttonFile(picture)));
    const QStringList before = entries(work.path());

    const Finished run = runTool({"b.tnd", "b.swf"}, work.path(), inChild(limitMemory));
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, QStringLiteral("tollendar-make: Could not read the picture %1: %2\n").arg(native(picture), reason));
    QCOMPARE(entries(work.path()), before);
#endif
}

// A button file of 2 GiB without a line end: a clear error naming the file
// once the line passes the bound, not an allocation failure.
void TestRobustFiles::toolOnAnEndlessLine()
{
#ifndef Q_OS_UNIX
    QSKIP("address-space limits are POSIX ones here");
#else
    QTemporaryDir work;
    const QString button = work.filePath("endless.tnd");
    QFile file(button);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write("Shop") == 4);
    QVERIFY(file.resize(qint64(2) << 30)); // sparse: NUL bytes, no line end
    file.close();

    const Finished run = runTool({"endless.tnd", "b.swf"}, work.path(), inChild(limitMemory));
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, QStringLiteral("tollendar-make: Could not read %1: a line is longer than 64 MiB, far more than any value\n")
                          .arg(native(button)));
    QCOMPARE(entries(work.path()), QStringList{"endless.tnd"});
#endif
}

void TestRobustFiles::toolOnAHugePicture_data()
{
    // The address space the tool is given, in picture sizes; what it says.
    QTest::addColumn<double>("pictures");
    QTest::addColumn<QString>("failure"); // empty: it succeeds
    QTest::newRow("--html in three times the picture") << 3.0 << QString();
    QTest::newRow("too little for the HTML button") << 1.8 << "Could not write <html>: not enough memory to write it";
    QTest::newRow("too little for the picture") << 0.6 << "Could not read the picture <picture>: not enough memory to read it";
}

// A JPEG near the picture bound (250 MiB, mostly APP0 segments, which the
// SWF keeps) made with --html: the page's data URL goes out in pieces, so
// three times the picture is enough; with less, the file that could not be
// made is named, with the reason.
void TestRobustFiles::toolOnAHugePicture()
{
#if !defined(Q_OS_UNIX) || defined(__SANITIZE_ADDRESS__)
    QSKIP("needs a POSIX address-space limit, which the address sanitizer cannot run under");
#else
    QFETCH(double, pictures);
    QFETCH(QString, failure);
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString picture = work.filePath("huge.jpg");
    {
        const QByteArray small = readFile(QStringLiteral(TOLLENDAR_TEST_DATA_DIR "/robust-progressive.jpg"));
        QByteArray segment("\xFF\xE0\xFF\xFF" "JFXX", 8);
        segment += QByteArray(65535 - 2 - 4, '\0');
        QFile file(picture);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(small.left(2)) == 2);
        for (qint64 written = 0; written < (qint64(250) << 20); written += segment.size())
            QCOMPARE(file.write(segment), segment.size());
        QCOMPARE(file.write(small.mid(2)), small.size() - 2);
    }
    const qint64 pictureBytes = QFileInfo(picture).size();
    QVERIFY(writeFile(work.filePath("b.tnd"), testfiles::buttonFile(picture)));

    const auto limit = rlim_t(double(pictureBytes) * pictures);
    const Finished run = runTool({"--html", "b.tnd", "b.swf"}, work.path(), inChild([limit] {
        const rlimit bound{limit, limit};
        setrlimit(RLIMIT_AS, &bound);
    }));
    const QString swf = native(work.filePath("b.swf"));
    const QString html = native(work.filePath("b.html"));
    if (failure.isEmpty()) {
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, swf + u'\n' + html + u'\n');
        // The data URL holds the whole picture: base64 is 4 bytes for 3.
        QVERIFY(QFileInfo(html).size() > (pictureBytes + 2) / 3 * 4);
        return;
    }
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, QStringLiteral("tollendar-make: ") + failure.replace(QLatin1String("<html>"), html).replace(QLatin1String("<picture>"), native(picture)) + u'\n');
    QVERIFY(!QFileInfo::exists(html));
#endif
}

// A name given in Latin-1 ("caf\xe9.swf") would become "caf\uFFFD.swf",
// another file's name: refused before anything is read or written.
void TestRobustFiles::toolRefusesNamesThatAreNotUtf8()
{
#ifndef Q_OS_UNIX
    QSKIP("the names are passed as raw bytes through a POSIX shell");
#else
    QTemporaryDir work;
    QVERIFY(QFile::copy(picture_, work.filePath("pic.jpg")));
    QVERIFY(writeFile(work.filePath("b.tnd"), testfiles::buttonFile("pic.jpg")));
    QVERIFY(writeFile(work.filePath(QStringLiteral("caf\uFFFD.swf")), "someone else's button"));
    // QProcess passes UTF-8 only; the shell passes the byte as it is.
    const Finished run = testfiles::runProgram(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QStringLiteral("exec \"$0\" b.tnd \"$(printf 'caf\\351.swf')\""),
         QStringLiteral(TOLLENDAR_MAKE)},
        work.path());
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err,
             QStringLiteral("tollendar-make: the name caf\\xe9.swf holds bytes that are not UTF-8, which would reach "
                            "another file; rename it\n"));
    QCOMPARE(readFile(work.filePath(QStringLiteral("caf\uFFFD.swf"))), QByteArray("someone else's button"));
    QCOMPARE(entries(work.path()).size(), 3);
#endif
}

QTEST_GUILESS_MAIN(TestRobustFiles)
#include "tst_robust_files.moc"
