/*
 * Tests the making of a demo page for a Flash button, of the optional script file beside the
 * movie, and of the panel packed into one line of the page. Names run from the movie's path
 * through swfNameFromPath() and embedFileNames() into a DemoPageInput, from which demoPageLines()
 * makes twenty lines and writeDemoPage() the file. Whole files are compared byte for byte with
 * stored ones, so line ends and encoding count too. The closing tests make writing fail and check
 * that an Error comes out and that older content survives.
 */
#include "files/textfile.h"
#include "output/demopage.h"
#include "io/error.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "tests/testfiles.h"

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

// Lets a whole input record be a column of a test table; the macro has to stand outside any
// namespace, hence the full name.
Q_DECLARE_METATYPE(tollendar::DemoPageInput)

using namespace tollendar;

using testfiles::entries;

namespace {

const QString DemoUrl = QStringLiteral("https://tollendar.example/demobutton.htm");

// Stops the program on failure, because QVERIFY cannot be used in a function that returns a value.
// The file is opened without text mode, so CR LF arrives unchanged on Windows too.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// Replaces whatever the file held. Without text mode "\r\n" is written as it stands; text mode on
// Windows would turn it into CR CR LF.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray golden(const char *name)
{
    // The folder macro has to be a string literal, since it is joined with "/" at compile time.
    return readAll(QStringLiteral(TOLLENDAR_TEST_DATA_DIR "/") + QLatin1String(name));
}

// Tables are written with "/"; the program splits at this platform's separator.
QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

bool runningAsRoot()
{
#ifdef Q_OS_UNIX
    // The effective user, not the real one, decides about file access, so a program raised to root
    // counts as root here.
    return geteuid() == 0;
#else
    return false;
#endif
}

// The inputs of the two golden pages in tests/data.
DemoPageInput plainInput()
{
    DemoPageInput in;
    in.swfName = QStringLiteral("Gold coin.swf");
    in.swfPath = QStringLiteral("/home/merchant/shop/Gold coin.swf");
    in.demoSiteUrl = DemoUrl;
    return in;
}

// The name holds an apostrophe, which matters inside the script's quotes, an ampersand, which
// matters in HTML, and a letter that takes two bytes in UTF-8. The paths keep "/" on every
// platform because the page repeats them exactly, and the stored page must match everywhere.
DemoPageInput javascriptInput()
{
    DemoPageInput in;
    in.swfName = QStringLiteral("Bob's M\u00fcnze & Co.swf");
    in.swfPath = QStringLiteral("/home/j\u00fcrgen/buttons/Bob's M\u00fcnze & Co.swf");
    in.javascript = true;
    in.jfile = QStringLiteral("/home/j\u00fcrgen/buttons/Bob's M\u00fcnze & Co.js");
    in.jfileshort = QStringLiteral("Bob's M\u00fcnze & Co.js");
    in.demoSiteUrl = DemoUrl;
    return in;
}

} // namespace

class TestDemoPage : public QObject {
    Q_OBJECT

private slots:
    void goldenPage_data();
    void goldenPage();
    void pageLinesFollowTheOption();
    void names_data();
    void names();
    void goldenEmbedFile();
    void embedFileLiesBesideSwf_data();
    void embedFileLiesBesideSwf();
    void escape_data();
    void escape();
    void panelDecodesBackToItsSource();
    void panelHoldsItsTexts_data();
    void panelHoldsItsTexts();
    void pageReplacesOldPageCompletely();
    void readOnlyPageIsAnError();
    void readOnlyEmbedFileIsAnError();
    void missingFolderIsAnError();
    void unwritableFolderIsAnError();
};

void TestDemoPage::goldenPage_data()
{
    QTest::addColumn<DemoPageInput>("input");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("javascript off") << plainInput() << golden("demo-page-plain.htm");
    QTest::newRow("javascript on, apostrophe, ampersand, non-ASCII")
        << javascriptInput() << golden("demo-page-javascript.htm");
}

void TestDemoPage::goldenPage()
{
    QFETCH(DemoPageInput, input);
    QFETCH(QByteArray, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString page = dir.filePath(QString::fromLatin1(DemoPageFileName));
    writeDemoPage(page, input);
    const QByteArray written = readAll(page);
    QCOMPARE(written, expected);

    // Twenty lines, each with CR LF, no byte-order mark, no bare LF or CR.
    QVERIFY(written.endsWith("\r\n"));
    QVERIFY(!written.startsWith("\xEF\xBB\xBF"));
    // Equal counts prove the pairing: a single LF outside a pair would make the next count 21
    // while this one stayed at 20.
    QCOMPARE(written.count("\r\n"), 20);
    QCOMPARE(written.count('\n'), 20);
    QCOMPARE(written.count('\r'), 20);
    QCOMPARE(demoPageLines(input).size(), 20);
    // The page must be the only entry, so a helper file left behind by the writer would fail here.
    QCOMPARE(entries(dir.path()), QStringList{QString::fromLatin1(DemoPageFileName)});
}

void TestDemoPage::pageLinesFollowTheOption()
{
    // The same button with and without the option: only lines 11, 13 and 15 differ.
    DemoPageInput off = javascriptInput();
    // Only the switch changes; jfile and jfileshort stay filled, so the comparison shows the
    // effect of the option alone.
    off.javascript = false;
    const QStringList withOption = demoPageLines(javascriptInput());
    const QStringList without = demoPageLines(off);
    for (int i = 0; i < 20; ++i) {
        if (i == 10 || i == 12 || i == 14)
            QVERIFY2(withOption[i] != without[i], qPrintable(QString::number(i + 1)));
        else
            QVERIFY2(withOption[i] == without[i], qPrintable(QString::number(i + 1)));
    }
    // Without the option jfile and jfileshort are never looked at.
    off.jfile = QStringLiteral("/elsewhere/stale.js");
    off.jfileshort = QStringLiteral("stale.js");
    QCOMPARE(demoPageLines(off), without);
    // Joins all twenty lines, the encoded panel included, so a script name anywhere in the page
    // would be found.
    QVERIFY(!without.join(QString()).contains(QLatin1String(".js")));
}

void TestDemoPage::names_data()
{
    QTest::addColumn<QString>("swfPath");
    QTest::addColumn<QString>("swfName");
    QTest::addColumn<QString>("jfile");
    QTest::addColumn<QString>("jfileshort");
    QTest::addColumn<QByteArray>("srcInScript"); // the name as the embed file's script spells it

    QTest::newRow("plain") << native("/srv/shop/button.swf") << "button.swf"
                           << native("/srv/shop/button.js") << "button.js" << QByteArray("button.swf");
    QTest::newRow("ampersand") << native("/srv/shop/Tom & Jerry.swf") << "Tom & Jerry.swf"
                               << native("/srv/shop/Tom & Jerry.js") << "Tom & Jerry.js"
                               << QByteArray("Tom & Jerry.swf");
    // The script puts the name between single quotes, so the apostrophe needs a backslash there:
    // Bob's becomes Bob\'s. File names and page keep the plain form.
    QTest::newRow("apostrophe") << native("/srv/shop/Bob's button.swf") << "Bob's button.swf"
                                << native("/srv/shop/Bob's button.js") << "Bob's button.js"
                                << QByteArray("Bob\\'s button.swf");
    QTest::newRow("no folder") << "button.swf" << "button.swf" << "button.js" << "button.js"
                               << QByteArray("button.swf");
    QTest::newRow("non-ASCII") << native(QStringLiteral("/home/j\u00fcrgen/M\u00fcnze \u20ac.swf"))
                               << QStringLiteral("M\u00fcnze \u20ac.swf")
                               << native(QStringLiteral("/home/j\u00fcrgen/M\u00fcnze \u20ac.js"))
                               << QStringLiteral("M\u00fcnze \u20ac.js")
                               << QByteArray("M\xC3\xBCnze \xE2\x82\xAC.swf");
    // Each ".swf" in the file name is replaced, not just the last one, so "a.swf.swf" gives
    // "a.js.js".
    QTest::newRow(".swf twice") << native("/srv/shop/a.swf.swf") << "a.swf.swf"
                                << native("/srv/shop/a.js.js") << "a.js.js" << QByteArray("a.swf.swf");
    // The replacement does not ask for the end of a word: the "y" after the first ".swf" simply
    // stays, giving "x.jsy.js".
    QTest::newRow(".swf inside a word") << native("/srv/x.swfy.swf") << "x.swfy.swf"
                                        << native("/srv/x.jsy.js") << "x.jsy.js" << QByteArray("x.swfy.swf");
    // The folder part is left alone. Replacing there as well would point to a folder "old.js" that
    // need not exist.
    QTest::newRow(".swf in a folder name") << native("/srv/old.swf/b.swf") << "b.swf"
                                           << native("/srv/old.swf/b.js") << "b.js" << QByteArray("b.swf");
    // Only lower-case ".swf" is replaced. Where there is none, ".js" is added at the end;
    // otherwise the script would get the movie's own path.
    QTest::newRow("upper-case .SWF") << native("/srv/shop/BUTTON.SWF") << "BUTTON.SWF"
                                     << native("/srv/shop/BUTTON.SWF.js") << "BUTTON.SWF.js"
                                     << QByteArray("BUTTON.SWF");
    // The lower-case ending is found and replaced, so nothing is added and the capital ".SWF"
    // remains.
    QTest::newRow("mixed case") << native("/srv/shop/b.SWF.swf") << "b.SWF.swf"
                                << native("/srv/shop/b.SWF.js") << "b.SWF.js" << QByteArray("b.SWF.swf");
    QTest::newRow("no extension") << native("/srv/shop/button") << "button"
                                  << native("/srv/shop/button.js") << "button.js" << QByteArray("button");
#ifndef Q_OS_WIN
    // Elsewhere a backslash is part of the name, and the script must keep it.
    QTest::newRow("backslash in the name") << "/srv/shop/a\\b.swf" << "a\\b.swf"
                                           << "/srv/shop/a\\b.js" << "a\\b.js" << QByteArray("a\\\\b.swf");
#else
    // Only the backslash splits a path here, so "shop/" stays in the movie's name and in the
    // script's short name.
    QTest::newRow("forward slash is no separator here") << "C:\\shop/b.swf" << "shop/b.swf"
                                                        << "C:\\shop/b.js" << "shop/b.js"
                                                        << QByteArray("shop/b.swf");
#endif
}

void TestDemoPage::names()
{
    QFETCH(QString, swfPath);
    QFETCH(QString, swfName);
    QFETCH(QString, jfile);
    QFETCH(QString, jfileshort);
    QFETCH(QByteArray, srcInScript);

    QCOMPARE(swfNameFromPath(swfPath), swfName);
    const EmbedFileNames names = embedFileNames(swfPath);
    QCOMPARE(names.jfile, jfile);
    QCOMPARE(names.jfileshort, jfileshort);
    // If the two were equal, writeEmbedFile() would overwrite the movie itself.
    QVERIFY(names.jfile != swfPath);

    // The tag's double quotes need no backslash, as the script's string is delimited by single
    // quotes.
    QCOMPARE(embedFileLine(swfName).toUtf8(),
             QByteArray("document.write('<embed width=\"96\" height=\"47\" src=\"") + srcInScript
                 + QByteArray("\">')"));

    // The page takes every name exactly as it is, without escaping.
    DemoPageInput in;
    in.swfName = swfName;
    in.swfPath = swfPath;
    in.javascript = true;
    in.jfile = names.jfile;
    in.jfileshort = names.jfileshort;
    in.demoSiteUrl = DemoUrl;
    const QStringList lines = demoPageLines(in);
    QCOMPARE(lines[6], QStringLiteral(R"(<a href="http://" target="paypal"> <embed width="96" height="47" src=")")
                           + swfName + QStringLiteral(R"("></a>)"));
    QCOMPARE(lines[8], QStringLiteral(R"(<a href="http://" target="_blank"> <embed width="125" height="65" src=")")
                           + swfName + QStringLiteral(R"("></a>)"));
    QVERIFY(lines[10].contains(QStringLiteral("<B>") + swfPath + QStringLiteral("<br>") + jfile
                               + QStringLiteral(" </b><bR><BR>to your domain's server.")));
    // The tag is written with &lt; and &gt; so that the browser shows it as text to copy instead
    // of running it.
    QCOMPARE(lines[12], QStringLiteral(R"(&lt;script src=")") + jfileshort + QStringLiteral(R"("&gt;&lt;/script&gt;)"));
}

void TestDemoPage::goldenEmbedFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString swfPath = QDir::toNativeSeparators(dir.filePath(QStringLiteral("Bob's M\u00fcnze & Co.swf")));
    const EmbedFileNames names = embedFileNames(swfPath);
    QCOMPARE(names.jfileshort, QStringLiteral("Bob's M\u00fcnze & Co.js"));
    // The full path says where the script goes, but only the bare movie name goes into it, so the
    // two files can be moved together.
    writeEmbedFile(names.jfile, swfNameFromPath(swfPath));
    QCOMPARE(readAll(names.jfile), golden("demo-embed-apostrophe.js"));
    QCOMPARE(entries(dir.path()), QStringList{names.jfileshort});
}

void TestDemoPage::embedFileLiesBesideSwf_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("swfName");
    QTest::addColumn<QString>("embedName");
    QTest::newRow("plain") << "shop" << "button.swf" << "button.js";
    QTest::newRow(".swf in the folder name") << "old.swf" << "button.swf" << "button.js";
    QTest::newRow("upper-case .SWF") << "shop" << "BUTTON.SWF" << "BUTTON.SWF.js";
}

// Writes the script next to an existing movie and checks both files, since a wrong name could land
// in another folder or on the movie.
void TestDemoPage::embedFileLiesBesideSwf()
{
    QFETCH(QString, folder);
    QFETCH(QString, swfName);
    QFETCH(QString, embedName);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(folder));
    const QString swfFolder = dir.filePath(folder);
    const QString swfPath = QDir::toNativeSeparators(swfFolder + u'/' + swfName);
    // Known content, so that the comparison after writeEmbedFile() shows whether the movie was
    // touched.
    const QByteArray swfBytes("FWS\x08 not really a movie");
    writeAll(swfPath, swfBytes);

    const EmbedFileNames names = embedFileNames(swfPath);
    writeEmbedFile(names.jfile, swfNameFromPath(swfPath));

    QCOMPARE(readAll(swfPath), swfBytes);
    QStringList expected{swfName, embedName};
    // Which name comes first depends on the row: "button.js" sorts before "button.swf", but
    // "BUTTON.SWF" before "BUTTON.SWF.js".
    expected.sort();
    QCOMPARE(entries(swfFolder), expected);
    QCOMPARE(readAll(swfFolder + u'/' + embedName),
             QByteArray("document.write('<embed width=\"96\" height=\"47\" src=\"") + swfName.toUtf8()
                 + QByteArray("\">')\r\n"));
}

void TestDemoPage::escape_data()
{
    // Expected values as JavaScript's escape() gives them (checked in node).
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("letters and digits") << "AZaz09Mm5" << "AZaz09Mm5";
    QTest::newRow("the seven kept") << "@*_+-./" << "@*_+-./";
    QTest::newRow("blank") << " " << "%20";
    QTest::newRow("line feed") << "\n" << "%0A";
    QTest::newRow("carriage return") << "\r" << "%0D";
    QTest::newRow("tab") << "\t" << "%09";
    // Built from a QChar because a literal "\0" would end at once and give an empty text.
    QTest::newRow("nul") << QString(QChar(0)) << "%00";
    QTest::newRow("percent") << "%" << "%25";
    QTest::newRow("tilde") << "~" << "%7E";
    QTest::newRow("delete") << "\x7F" << "%7F";
    QTest::newRow("punctuation") << "!\"#$&'(),:;<=>?[\\]^`{|}"
                                 << "%21%22%23%24%26%27%28%29%2C%3A%3B%3C%3D%3E%3F%5B%5C%5D%5E%60%7B%7C%7D";
    QTest::newRow("Latin-1") << QStringLiteral("\u00e9\u00ff\u00a0") << "%E9%FF%A0";
    QTest::newRow("beyond Latin-1") << QStringLiteral("\u20ac\u0100") << "%u20AC%u0100";
    // The function works on UTF-16 units, so this one character gives two groups. 1F600 less 10000
    // is F600; its upper ten bits, 3D, give D83D and its lower ten, 200, give DE00.
    QTest::newRow("outside the BMP") << QStringLiteral("\U0001F600") << "%uD83D%uDE00";
    QTest::newRow("tag") << "<a href=\"x.swf\">" << "%3Ca%20href%3D%22x.swf%22%3E";
    QTest::newRow("empty") << "" << "";
}

void TestDemoPage::escape()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(escapeLikeJavaScript(text), expected);
}

void TestDemoPage::panelDecodesBackToItsSource()
{
    // Compares the panel held by the program with the file in the source tree, so the two cannot
    // drift apart.
    const QByteArray source = readAll(QStringLiteral(TOLLENDAR_SOURCE_DIR "/output/encrypt-panel.html"));
    QCOMPARE(encryptPanelSource(), source);
    QVERIFY(!source.contains('\r'));
    // With ASCII alone, escaping yields nothing but plain characters and %XX. A character above
    // U+00FF would give the %uXXXX form, which the decoding at the end of this test does not
    // understand.
    for (const char c : source)
        QVERIFY2(static_cast<unsigned char>(c) < 0x80, "the panel must be plain ASCII");

    const QString line18 = demoPageLines(plainInput()).at(17);
    const QString prefix = QStringLiteral("document.write(unescape(\"");
    const QString suffix = QStringLiteral("\"));");
    QVERIFY(line18.startsWith(prefix));
    QVERIFY(line18.endsWith(suffix));
    const QString encoded = line18.mid(prefix.size(), line18.size() - prefix.size() - suffix.size());
    QCOMPARE(encoded, encodedEncryptPanel());
    // The pattern allows no quote, backslash or line break, any of which could end or break the
    // JavaScript string around the panel. Hex digits must be capitals.
    static const QRegularExpression onlyEscapeOutput(QStringLiteral("^([A-Za-z0-9@*_+\\-./]|%[0-9A-F]{2})*$"));
    QVERIFY(onlyEscapeOutput.match(encoded).hasMatch());
    QVERIFY(encoded.contains(QLatin1String("%0A")));
    // For ASCII, percent decoding undoes the escaping exactly; a "+" stays a plus sign and does
    // not become a blank.
    QCOMPARE(QByteArray::fromPercentEncoding(encoded.toLatin1()), source);
}

void TestDemoPage::panelHoldsItsTexts_data()
{
    QTest::addColumn<QByteArray>("text");
    // The texts are searched byte for byte, so spacing, quotes and even unusual wording have to
    // stay as they are. Each text is also its row's name, so a failure shows which one is gone.
    for (const char *text : {
             "\"First enter something to compile and then press CompileIt\"",
             "\"Compiling...Please wait!\"",
             "\"Page compiled 1 time!\"",
             "\"Page compiled \" + compileCount + \" times!\"",
             "}, 1000);",
             "\"Nothing for be selected!\"",
             "\"Nothing for be previewed!\"",
             "\"You need compiled code to uncompile it!\"",
             "window.open(\"\", \"Preview\", \"scrollbars=1,menubar=1,status=1,width=700,height=320,left=50,top=110\")",
             "var compileCount = 0;",
             "<form name=\"pad\" method=\"post\"",
             "<textarea name=\"text\" rows=\"11\" cols=\"58\" style=\"background-color: #EBEBEB; width: 95%\">",
             "<table border=\"0\" width=\"100%\" cellspacing=\"0\" cellpadding=\"0\">",
             "<body bgcolor=\"white\" topmargin=\"0\" leftmargin=\"0\" marginheight=\"0\" marginwidth=\"0\" "
             "onload=\"styleButtons()\">",
         })
        QTest::newRow(text) << QByteArray(text);
}

void TestDemoPage::panelHoldsItsTexts()
{
    // What the panel does is judged in Chromium; here only the exact texts.
    QFETCH(QByteArray, text);
    QVERIFY(encryptPanelSource().contains(text));
}

void TestDemoPage::pageReplacesOldPageCompletely()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString page = dir.filePath(QString::fromLatin1(DemoPageFileName));
    // If the file were not cut on opening, whatever part of these 20000 bytes reached beyond the
    // new page would remain as a tail.
    writeAll(page, QByteArray(20000, 'x'));
    writeDemoPage(page, plainInput());
    QCOMPARE(readAll(page), golden("demo-page-plain.htm"));
    // The second write goes over a real page, so switching the option must leave nothing of the
    // earlier variant.
    writeDemoPage(page, javascriptInput());
    QCOMPARE(readAll(page), golden("demo-page-javascript.htm"));
    QCOMPARE(entries(dir.path()), QStringList{QString::fromLatin1(DemoPageFileName)});
}

void TestDemoPage::readOnlyPageIsAnError()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString page = dir.filePath(QString::fromLatin1(DemoPageFileName));
    const QByteArray old("an older page\r\n");
    writeAll(page, old);
    QVERIFY(QFile::setPermissions(page, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    // Written as try and catch because the message is checked too: it has to name the page, so
    // that the user learns which file could not be written.
    try {
        writeDemoPage(page, plainInput());
        QFAIL("writing over a read-only page succeeded");
    } catch (const Error &e) {
        QVERIFY2(e.message().contains(QLatin1String(DemoPageFileName)), qPrintable(e.message()));
    }
    // Write permission comes back before the checks, which return on failure; Windows would not
    // let the temporary folder delete a read-only file.
    QFile::setPermissions(page, QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(readAll(page), old);
    QCOMPARE(entries(dir.path()), QStringList{QString::fromLatin1(DemoPageFileName)});
}

void TestDemoPage::readOnlyEmbedFileIsAnError()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString swfPath = QDir::toNativeSeparators(dir.filePath(QStringLiteral("button.swf")));
    const EmbedFileNames names = embedFileNames(swfPath);
    const QByteArray old("// someone else's script\r\n");
    writeAll(names.jfile, old);
    QVERIFY(QFile::setPermissions(names.jfile, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    // Only the type of the exception is checked here. The older script must then still hold its
    // bytes, with nothing new beside it.
    QVERIFY_THROWS_EXCEPTION(Error, writeEmbedFile(names.jfile, QStringLiteral("button.swf")));
    QFile::setPermissions(names.jfile, QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(readAll(names.jfile), old);
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("button.js")});
}

void TestDemoPage::missingFolderIsAnError()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // This folder is deliberately never created; only its path is used.
    const QString missing = dir.filePath(QStringLiteral("gone"));
    const QString page = missing + u'/' + QLatin1String(DemoPageFileName);
    try {
        writeDemoPage(page, plainInput());
        QFAIL("writing into a missing folder succeeded");
    } catch (const Error &e) {
        QVERIFY2(e.message().contains(QLatin1String(DemoPageFileName)), qPrintable(e.message()));
    }
    QVERIFY_THROWS_EXCEPTION(Error, writeEmbedFile(missing + QStringLiteral("/button.js"), QStringLiteral("button.swf")));
    // The writers must not create the folder themselves, nor leave anything in its parent.
    QVERIFY(entries(dir.path()).isEmpty());
}

void TestDemoPage::unwritableFolderIsAnError()
{
#ifdef Q_OS_WIN
    QSKIP("a Windows folder cannot be made read-only: its read-only attribute does not stop writes into it");
#endif
    if (runningAsRoot())
        QSKIP("the superuser may write into any folder, whatever its mode");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString page = dir.filePath(QString::fromLatin1(DemoPageFileName));
    // Locks the folder, tries to write and unlocks it again whether or not an Error came. Read and
    // execute without write lets the folder be listed and entered, but no entry be added. The
    // result is true only if the Error's message names the page.
    const auto writeLocked = [&] {
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        bool threw = false;
        try {
            writeDemoPage(page, plainInput());
        } catch (const Error &e) {
            threw = e.message().contains(QLatin1String(DemoPageFileName));
        }
        // Unlocked before returning, so that the caller can add the older page and the temporary
        // folder can be cleared at the end.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return threw;
    };
    // No new page can be made there.
    QVERIFY(writeLocked());
    QVERIFY(entries(dir.path()).isEmpty());
    // An older page that may be written is rewritten in place.
    writeAll(page, "an older page\r\n");
    // Changing a file's content needs permission on the file, not on its folder. A writer that
    // made a new file and renamed it over the old one would fail here.
    QVERIFY(!writeLocked());
    QCOMPARE(readAll(page), golden("demo-page-plain.htm"));
    QCOMPARE(entries(dir.path()), QStringList{QString::fromLatin1(DemoPageFileName)});
}

QTEST_GUILESS_MAIN(TestDemoPage)
#include "tst_demopage.moc"
