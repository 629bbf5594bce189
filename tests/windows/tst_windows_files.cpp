// Windows only: one file, one name. Names that Windows takes for another
// file (a final dot or blank, device names, a colon, short 8.3 names, hard
// links) neither reach nor replace the wrong file, a file another program
// holds open is waited for and then reported, and Windows' errors read in
// Windows' own words. Judged through the file layer and through
// tollendar-make.exe, as a merchant runs it.
#include "tests/testfiles.h"

#include "files/textfile.h"
#include "io/error.h"
#include "io/replacefile.h"
#include "swf/picture.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

#include <windows.h>

using testfiles::buttonFile;
using testfiles::entries;
using testfiles::Finished;
using testfiles::runTool;
using testfiles::readFile;
using testfiles::writeFile;
using tollendar::Error;

namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// What Windows itself says for the error, in the user's language.
QString windowsText(DWORD code)
{
    wchar_t *text = nullptr;
    const DWORD size =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    const QString reason = QString::fromWCharArray(text, int(size)).trimmed();
    LocalFree(text);
    return reason;
}

// The file's short (8.3) name as Windows gives it; the name itself when it has none.
QString shortName(const QString &path)
{
    const std::wstring name = native(path).toStdWString();
    std::wstring shortened(MAX_PATH * 4, L'\0');
    const DWORD size = GetShortPathNameW(name.c_str(), shortened.data(), DWORD(shortened.size()));
    if (size == 0 || size >= shortened.size())
        return native(path);
    return QString::fromWCharArray(shortened.c_str(), int(size));
}

bool hardLink(const QString &existing, const QString &link)
{
    return CreateHardLinkW(native(link).toStdWString().c_str(), native(existing).toStdWString().c_str(), nullptr);
}

// The file opened as a program that shares it with nobody does (share mode 0).
class HeldOpen {
public:
    explicit HeldOpen(const QString &path)
        : handle_(CreateFileW(native(path).toStdWString().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~HeldOpen() { release(); }
    HeldOpen(const HeldOpen &) = delete;
    HeldOpen &operator=(const HeldOpen &) = delete;

    [[nodiscard]] bool held() const { return handle_ != INVALID_HANDLE_VALUE; }
    void release()
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_;
};

// The error the call throws, or an empty text when it throws none.
template <typename Call>
QString failure(Call &&call)
{
    try {
        call();
    } catch (const Error &error) {
        return error.message();
    }
    return {};
}


} // namespace

class WindowsFiles : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString root_;    // native, no separator at the end
    QString picture_; // the button's picture, in a folder of a long name
    QByteArray pictureBytes_;
    int cases_ = 0;
    QString work_; // the case's own folder, native

    QString at(const QString &name) const { return root_ + u'\\' + name; }

private slots:
    void initTestCase();
    void init();

    void namesWindowsTakesForAnotherFile_data();
    void namesWindowsTakesForAnotherFile();
    void namesWindowsTakesAsTheyStand_data();
    void namesWindowsTakesAsTheyStand();
    void theToolRefusesThemToo();

    void everyOtherNameOfAFileIsThatFile_data();
    void everyOtherNameOfAFileIsThatFile();

    void aFileHeldOpenIsWaitedFor();
    void aFileHeldOpenToTheEndIsReported();
    void everyOutputIsCheckedBeforeTheFirstIsWritten();

    void windowsErrorsInWindowsWords();
};

void WindowsFiles::initTestCase()
{
    QVERIFY(dir_.isValid());
    root_ = native(QDir(dir_.path()).canonicalPath());
    QVERIFY(QDir(root_).mkpath(QStringLiteral("Picture Folder Of The Shop")));
    picture_ = at(QStringLiteral("Picture Folder Of The Shop\\Gold Button Picture.jpg"));
    pictureBytes_ = readFile(QStringLiteral(TOLLENDAR_BIN_DIR "/egold1.jpg"));
    QVERIFY(!pictureBytes_.isEmpty());
    QVERIFY(writeFile(picture_, pictureBytes_));
}

// Each case in a work folder of its own, empty.
void WindowsFiles::init()
{
    // Never the last case's folder again: under Wine a folder just removed
    // can stand in the way of a new one of its name.
    work_ = at(QStringLiteral("work%1").arg(++cases_));
    QVERIFY(QDir(root_).mkdir(QFileInfo(work_).fileName()));
    QVERIFY(writeFile(work_ + QStringLiteral("\\shop.tnd"), buttonFile(picture_)));
    QVERIFY(writeFile(work_ + QStringLiteral("\\b.swf"), "old"));
    QVERIFY(QDir(work_).mkdir(QStringLiteral("sub")));
    // A case that replaced the picture leaves the next one its own.
    QVERIFY(writeFile(picture_, pictureBytes_));
}

void WindowsFiles::namesWindowsTakesForAnotherFile_data()
{
    QTest::addColumn<QString>("name"); // in the work folder
    QTest::addColumn<QString>("reason");
    const QString dot = QStringLiteral("the name \"%1\" ends in a dot, which Windows drops, so it would name another file");
    const QString blank =
        QStringLiteral("the name \"%1\" ends in a blank, which Windows drops, so it would name another file");
    const QString device = QStringLiteral("\"%1\" is a device name on Windows");
    const QString colon =
        QStringLiteral("the name \"%1\" holds a colon, which on Windows names a hidden stream inside another file");
    QTest::newRow("final dot of an existing file") << "b.swf." << dot.arg("b.swf.");
    QTest::newRow("final dot of a new file") << "new.swf." << dot.arg("new.swf.");
    QTest::newRow("two final dots") << "b.swf.." << dot.arg("b.swf..");
    QTest::newRow("final blank") << "b.swf " << blank.arg("b.swf ");
    QTest::newRow("a folder's final dot") << "sub.\\c.swf" << dot.arg("sub.");
    QTest::newRow("a folder's final blank") << "sub \\c.swf" << blank.arg("sub ");
    QTest::newRow("nul.swf") << "nul.swf" << device.arg("nul");
    QTest::newRow("con.htm") << "con.htm" << device.arg("con");
    QTest::newRow("lpt1.html") << "lpt1.html" << device.arg("lpt1");
    QTest::newRow("NUL") << "NUL" << device.arg("NUL");
    QTest::newRow("aux.swf") << "aux.swf" << device.arg("aux");
    QTest::newRow("com1.swf") << "com1.swf" << device.arg("com1");
    QTest::newRow("Prn.Swf") << "Prn.Swf" << device.arg("Prn");
    QTest::newRow("COM9.js") << "COM9.js" << device.arg("COM9");
    QTest::newRow("two extensions") << "nul.tar.gz" << device.arg("nul");
    QTest::newRow("blank before the extension") << "aux .swf" << device.arg("aux");
    QTest::newRow("superscript one") << QStringLiteral("com\u00B9.swf") << device.arg(QStringLiteral("com\u00B9"));
    QTest::newRow("superscript three") << QStringLiteral("LPT\u00B3") << device.arg(QStringLiteral("LPT\u00B3"));
    QTest::newRow("device as a folder") << "con\\c.swf" << device.arg("con");
    QTest::newRow("stream of an existing file") << "b.swf:evil" << colon.arg("b.swf:evil");
    QTest::newRow("stream of a new file") << "new.swf:evil" << colon.arg("new.swf:evil");
    QTest::newRow("stream of a folder") << "sub:x\\c.swf" << colon.arg("sub:x");
    QTest::newRow("final dot in the long form") << "\\\\?\\@\\b.swf." << dot.arg("b.swf.");
    QTest::newRow("device in the long form") << "\\\\?\\@\\aux" << device.arg("aux");
}

// Written or read, such a name is refused and nothing in the folder changes.
void WindowsFiles::namesWindowsTakesForAnotherFile()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    const QString &work = work_;
    const QString path = name.contains(u'@') ? QString(name).replace(u'@', work) : work + u'\\' + name;
    const QStringList before = entries(work);

    QCOMPARE(failure([&] { tollendar::replaceFile(path, {"new"}); }),
             QStringLiteral("Could not write %1: %2").arg(tollendar::shownPath(path), reason));
    QCOMPARE(failure([&] { tollendar::checkReplaceable(path); }),
             QStringLiteral("Could not write %1: %2").arg(tollendar::shownPath(path), reason));
    QCOMPARE(failure([&] { (void)tollendar::readTextLines(path, 13); }),
             QStringLiteral("Could not read %1: %2").arg(tollendar::shownPath(path), reason));
    QCOMPARE(entries(work), before);
    QCOMPARE(readFile(work + QStringLiteral("\\b.swf")), QByteArray("old"));
    QCOMPARE(entries(work + QStringLiteral("\\sub")), QStringList());
}

void WindowsFiles::namesWindowsTakesAsTheyStand_data()
{
    QTest::addColumn<QString>("name");  // in the work folder; "@" stands for the work folder
    QTest::addColumn<QString>("wrote"); // the file that holds the bytes after it
    QTest::newRow("a device's name inside a longer one") << "console.swf" << "console.swf";
    QTest::newRow("COM10") << "com10.swf" << "com10.swf";
    QTest::newRow("a device's name after a dot") << "shop.nul" << "shop.nul";
    QTest::newRow("dots inside") << "a.b.swf" << "a.b.swf";
    QTest::newRow("a blank inside") << "my button.swf" << "my button.swf";
    QTest::newRow("drive and folder") << "@\\sub\\c.swf" << "sub\\c.swf";
    QTest::newRow("the long form") << "\\\\?\\@\\b.swf" << "b.swf";
    QTest::newRow("forward slashes") << "sub/d.swf" << "sub\\d.swf";
}

void WindowsFiles::namesWindowsTakesAsTheyStand()
{
    QFETCH(QString, name);
    QFETCH(QString, wrote);
    const QString &work = work_;
    const QString path = name.contains(u'@') ? QString(name).replace(u'@', work) : work + u'\\' + name;
    QCOMPARE(failure([&] { tollendar::replaceFile(path, {"new"}); }), QString());
    QCOMPARE(readFile(work + u'\\' + wrote), QByteArray("new"));
}

// tollendar-make.exe shop.tnd "shop.tnd." wrote the SWF over the button file.
void WindowsFiles::theToolRefusesThemToo()
{
    const QString &work = work_;
    const QByteArray button = readFile(work + QStringLiteral("\\shop.tnd"));
    Finished run = runTool({QStringLiteral("shop.tnd"), QStringLiteral("shop.tnd.")}, work);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith(QStringLiteral("tollendar-make: Could not write %1\\shop.tnd.: ").arg(work)),
             qPrintable(run.err));
    QCOMPARE(readFile(work + QStringLiteral("\\shop.tnd")), button);

    run = runTool({QStringLiteral("shop.tnd"), QStringLiteral("new.swf.")}, work);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, QStringLiteral("tollendar-make: Could not write %1\\new.swf.: the name \"new.swf.\" ends in a "
                                     "dot, which Windows drops, so it would name another file\n")
                          .arg(work));
    QVERIFY(!QFileInfo::exists(work + QStringLiteral("\\new.swf")));

    run = runTool({QStringLiteral("shop.tnd"), QStringLiteral("b.swf:evil")}, work);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, QStringLiteral("tollendar-make: Could not write %1\\b.swf:evil: the name \"b.swf:evil\" holds a "
                                     "colon, which on Windows names a hidden stream inside another file\n")
                          .arg(work));

    run = runTool({QStringLiteral("shop.tnd"), QStringLiteral("nul.swf")}, work);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err,
             QStringLiteral("tollendar-make: Could not write %1\\nul.swf: \"nul\" is a device name on Windows\n").arg(work));
    QCOMPARE(readFile(work + QStringLiteral("\\b.swf")), QByteArray("old"));

    // A picture named by a device: never read from the device.
    QVERIFY(writeFile(work + QStringLiteral("\\device.tnd"), buttonFile(QStringLiteral("con.jpg"))));
    run = runTool({QStringLiteral("device.tnd"), QStringLiteral("c.swf")}, work);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith(QStringLiteral("tollendar-make: Could not read the picture ")), qPrintable(run.err));
    QVERIFY2(run.err.endsWith(QStringLiteral("con.jpg: \"con\" is a device name on Windows\n")), qPrintable(run.err));
    QVERIFY(!QFileInfo::exists(work + QStringLiteral("\\c.swf")));
}

void WindowsFiles::everyOtherNameOfAFileIsThatFile_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("output");   // the SWF as given, in the work folder; "~picture" its short name
    QTest::addColumn<QStringList>("links"); // existing, link: made before the run
    QTest::addColumn<QString>("refused");  // the file refused, in the work folder or "~picture"
    QTest::addColumn<QString>("also");     // what it is also

    QTest::newRow("the button file, hard-linked")
        << QStringList() << "copy.swf" << QStringList{"shop.tnd", "copy.swf"} << "copy.swf" << "the button file";
    QTest::newRow("the button file, in another case") << QStringList() << "SHOP.TND" << QStringList() << "SHOP.TND"
                                                      << "the button file";
    QTest::newRow("the button file, in the long form")
        << QStringList() << "\\\\?\\@\\shop.tnd" << QStringList() << "\\\\?\\@\\shop.tnd" << "the button file";
    QTest::newRow("the picture, by its short name") << QStringList() << "~picture" << QStringList() << "~picture"
                                                    << "the picture";
    QTest::newRow("the picture, hard-linked")
        << QStringList() << "pic.swf" << QStringList{"~long picture", "pic.swf"} << "pic.swf" << "the picture";
    QTest::newRow("the SWF as the embed file")
        << QStringList{"--javascript"} << "out.swf" << QStringList{"b.swf", "out.swf", "b.swf", "out.js"} << "out.js"
        << "the button SWF";
    QTest::newRow("the SWF as the page") << QStringList{"--page"} << "out.swf"
                                         << QStringList{"b.swf", "out.swf", "b.swf", "demobutton.htm"}
                                         << "demobutton.htm" << "the button SWF";
    QTest::newRow("the SWF as the HTML button") << QStringList{"--html"} << "out.swf"
                                                << QStringList{"b.swf", "out.swf", "b.swf", "out.html"} << "out.html"
                                                << "the button SWF";
    QTest::newRow("the embed file as the HTML button")
        << QStringList{"--javascript", "--html"} << "out.swf" << QStringList{"b.swf", "out.js", "b.swf", "out.html"}
        << "out.html" << "the embed file";
    QTest::newRow("the page as the HTML button")
        << QStringList{"--page", "--html"} << "out.swf" << QStringList{"b.swf", "demobutton.htm", "b.swf", "out.html"}
        << "out.html" << "the demo page";
    QTest::newRow("the batch list, hard-linked")
        << QStringList{"--batch", "list.txt"} << "" << QStringList{"list.txt", "listed.swf"} << "listed.swf"
        << "the batch list";
}

// Whichever name reaches a file the run reads or writes, the run refuses
// to write it a second time, and no file changes.
void WindowsFiles::everyOtherNameOfAFileIsThatFile()
{
    QFETCH(QStringList, options);
    QFETCH(QString, output);
    QFETCH(QStringList, links);
    QFETCH(QString, refused);
    QFETCH(QString, also);
    const QString &work = work_;
    QVERIFY(writeFile(work + QStringLiteral("\\list.txt"), "shop.tnd\tlisted.swf\r\n"));
    const QString pictureShort = shortName(picture_);
    if (output == QLatin1String("~picture") && pictureShort == picture_)
        QSKIP("Wine gives this drive no short names");
    const auto resolve = [&](QString name) {
        if (name == QLatin1String("~picture"))
            return pictureShort;
        if (name == QLatin1String("~long picture"))
            return picture_;
        if (name.contains(u'@'))
            return name.replace(u'@', work);
        return work + u'\\' + name;
    };
    for (qsizetype i = 0; i + 1 < links.size(); i += 2)
        QVERIFY2(hardLink(resolve(links[i]), resolve(links[i + 1])), qPrintable(links[i + 1]));

    QMap<QString, QByteArray> before;
    for (const QString &name : entries(work))
        before.insert(name, readFile(work + u'\\' + name));

    QStringList arguments = options;
    if (!output.isEmpty())
        arguments << QStringLiteral("shop.tnd") << resolve(output);
    const Finished run = runTool(arguments, work);
    QCOMPARE(run.exitCode, 1);
    const QString line =
        QStringLiteral("Could not write %1: it is also %2\n").arg(tollendar::shownPath(resolve(refused)), also);
    const QString expected =
        options.contains(QStringLiteral("--batch")) ? QStringLiteral("list.txt:1: ") + line : QStringLiteral("tollendar-make: ") + line;
    QCOMPARE(run.err, expected);
    for (auto file = before.cbegin(); file != before.cend(); ++file)
        QCOMPARE(readFile(work + u'\\' + file.key()), file.value());
    QCOMPARE(entries(work), before.keys());
    QCOMPARE(readFile(picture_), pictureBytes_);
}

// An indexer or a scanner that holds the file for a moment: the replacement waits for it.
void WindowsFiles::aFileHeldOpenIsWaitedFor()
{
    const QString path = work_ + QStringLiteral("\\b.swf");
    HeldOpen holder(path);
    QVERIFY(holder.held());
    std::thread releaser([&holder] {
        Sleep(300);
        holder.release();
    });
    const QString error = failure([&] { tollendar::replaceFile(path, {"new"}); });
    releaser.join();
    QCOMPARE(error, QString());
    QCOMPARE(readFile(path), QByteArray("new"));
}

// A viewer that keeps the file open: after the wait, a reason the merchant can act on.
void WindowsFiles::aFileHeldOpenToTheEndIsReported()
{
    const QString &work = work_;
    const QString path = work + QStringLiteral("\\b.swf");
    const QString held = QStringLiteral("Could not write %1: another program has the file open; close it and try again")
                             .arg(path);
    {
        HeldOpen holder(path);
        QVERIFY(holder.held());
        QCOMPARE(failure([&] { tollendar::replaceFile(path, {"new"}); }), held);
        QCOMPARE(failure([&] { tollendar::checkReplaceable(path); }), held);
    }
    QCOMPARE(readFile(path), QByteArray("old"));
    QCOMPARE(entries(work), (QStringList{"b.swf", "shop.tnd", "sub"})); // no temporary left behind
}

// A page the browser holds open: the SWF and the embed file were written
// before the page failed. Now nothing is written.
void WindowsFiles::everyOutputIsCheckedBeforeTheFirstIsWritten()
{
    const QString &work = work_;
    const QString page = work + QStringLiteral("\\demobutton.htm");
    QVERIFY(writeFile(page, "old page"));
    HeldOpen holder(page);
    QVERIFY(holder.held());
    const Finished run = runTool({QStringLiteral("--javascript"), QStringLiteral("--page"), QStringLiteral("shop.tnd"),
                             QStringLiteral("out.swf")},
                            work);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, QStringLiteral("tollendar-make: Could not write %1: another program has the file open; close it "
                                     "and try again\n")
                          .arg(page));
    QCOMPARE(run.out, QString());
    holder.release();
    QCOMPARE(entries(work), (QStringList{"b.swf", "demobutton.htm", "shop.tnd", "sub"}));
    QCOMPARE(readFile(page), QByteArray("old page"));
}

// The file layer's failures in Windows' own texts, not the C library's.
void WindowsFiles::windowsErrorsInWindowsWords()
{
    const QString &work = work_;
    const QString missing = work + QStringLiteral("\\none.tnd");
    // A missing file is told as every missing file is.
    QCOMPARE(failure([&] { (void)tollendar::readTextLines(missing, 13); }),
             QStringLiteral("Could not read %1: the file does not exist").arg(missing));
    const Finished run = runTool({QStringLiteral("none.tnd"), QStringLiteral("out.swf")}, work);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, QStringLiteral("tollendar-make: Could not read %1: the file does not exist\n").arg(missing));

    // A name Windows does not take: the rename says so.
    const QString wildcard = work + QStringLiteral("\\a?b.swf");
    QCOMPARE(failure([&] { tollendar::replaceFile(wildcard, {"new"}); }),
             QStringLiteral("Could not write %1: %2").arg(wildcard, windowsText(ERROR_INVALID_NAME)));
    QCOMPARE(entries(work), (QStringList{"b.swf", "shop.tnd", "sub"}));

    // A button file another program holds without sharing it.
    const QString button = work + QStringLiteral("\\shop.tnd");
    HeldOpen holder(button);
    QVERIFY(holder.held());
    QCOMPARE(failure([&] { (void)tollendar::readTextLines(button, 13); }),
             QStringLiteral("Could not read %1: %2").arg(button, windowsText(ERROR_SHARING_VIOLATION)));
    // And a picture: the whole-file read.
    HeldOpen pictureHolder(picture_);
    QVERIFY(pictureHolder.held());
    QCOMPARE(failure([&] { (void)swf::loadPicture(picture_); }),
             QStringLiteral("Could not read the picture %1: %2").arg(picture_, windowsText(ERROR_SHARING_VIOLATION)));
}

QTEST_GUILESS_MAIN(WindowsFiles)
#include "tst_windows_files.moc"
