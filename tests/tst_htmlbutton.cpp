// The HTML form button: where it goes, how its texts are written, that its
// picture is the SWF's picture, and what happens when it cannot be written.
// Chromium judges what a browser makes of it (tests/browser/htmlbutton.test.mjs).

#include "io/error.h"
#include "output/htmlbutton.h"
#include "settings/addresses.h"
#include "swf/picture.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "tests/testfiles.h"

Q_DECLARE_METATYPE(swf::Picture)

using namespace tollendar;
using testfiles::readFile;
using testfiles::writeFile;

using testfiles::entries;

namespace {

const QString DataDir = QStringLiteral(TOLLENDAR_TEST_DATA_DIR);

// The smallest JPEG stream: SOI, EOI. The snippet does not look inside it.
swf::Picture tinyJpeg(int width = 97, int height = 41)
{
    return swf::Picture{width, height, swf::JpegPicture{QByteArray("\xFF\xD8\xFF\xD9", 4)}};
}

// Settings whose only non-empty field besides the defaults is the product name.
ButtonSettings named(const QString &productname)
{
    ButtonSettings settings;
    settings.productname = productname;
    return settings;
}

QStringList lines(const QByteArray &html)
{
    return QString::fromUtf8(html).split(QLatin1Char('\n'));
}

// The bytes of the img's data: URL, decoded by Qt's base64 decoder.
QByteArray inlinedBytes(const QByteArray &html, QByteArray *mime)
{
    static const QRegularExpression src(QStringLiteral(R"~(<img src="data:([a-z/]+);base64,([A-Za-z0-9+/=]*)")~"));
    const auto match = src.match(QString::fromLatin1(html));
    if (!match.hasMatch())
        return QByteArray("no data: URL");
    *mime = match.captured(1).toLatin1();
    const auto decoded = QByteArray::fromBase64Encoding(match.captured(2).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray("not base64");
}

} // namespace

class TestHtmlButton : public QObject {
    Q_OBJECT

private slots:
    void path_data();
    void path();
    void goldenSnippet();
    void attributeText_data();
    void attributeText();
    void nulIsRefused();
    void fieldOrder_data();
    void fieldOrder();
    void inlinedPicture_data();
    void inlinedPicture();
    void writtenFileReadsBack();
    void unwritablePathIsAnError_data();
    void unwritablePathIsAnError();
};

void TestHtmlButton::path_data()
{
    QTest::addColumn<QString>("swf");
    QTest::addColumn<QString>("html");
    QTest::newRow("final .swf") << "button.swf" << "button.html";
    QTest::newRow("upper case") << "Shop.SWF" << "Shop.html";
    QTest::newRow("mixed case") << "sub/x.Swf" << "sub/x.html";
    QTest::newRow("no extension") << "button" << "button.html";
    QTest::newRow(".swf not at the end") << "a.swf.bak" << "a.swf.bak.html";
    QTest::newRow("two of them") << "a.swf.swf" << "a.swf.html";
    QTest::newRow("swf without the dot") << "myswf" << "myswf.html";
    QTest::newRow("longer extension") << "x.swfs" << "x.swfs.html";
    QTest::newRow("a folder named .swf") << "old.swf/button" << "old.swf/button.html";
    QTest::newRow("blanks and non-ASCII") << "Gold coin \u00e9.swf" << "Gold coin \u00e9.html";
    QTest::newRow("parent folder") << "../b.swf" << "../b.html";
}

void TestHtmlButton::path()
{
    QFETCH(QString, swf);
    QFETCH(QString, html);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sub/deeper")));
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.filePath(QStringLiteral("sub/deeper"))));
    const QString relative = htmlButtonPath(QDir::toNativeSeparators(swf));
    const QString absolute = htmlButtonPath(QDir::toNativeSeparators(QDir::current().absoluteFilePath(swf)));
    QDir::setCurrent(previous);
    const QString expected = QDir::toNativeSeparators(dir.filePath(QStringLiteral("sub/deeper/") + html));
    QCOMPARE(QDir::cleanPath(QDir::fromNativeSeparators(relative)), QDir::fromNativeSeparators(QDir::cleanPath(expected)));
    QCOMPARE(absolute, relative);
    QVERIFY2(QDir::isAbsolutePath(relative), qPrintable(relative));
    QCOMPARE(relative, QDir::toNativeSeparators(relative));
}

// The whole snippet for one button, byte for byte, written out by hand.
void TestHtmlButton::goldenSnippet()
{
    ButtonSettings settings = named(QStringLiteral("Bob's \"Gold\" <Shop> & Caf\u00e9 \u2603 \u91d1"));
    settings.price = QStringLiteral("12.50");
    settings.transaction = QStringLiteral(" ");
    QByteArray golden = readFile(DataDir + QStringLiteral("/html-button.html"));
    QVERIFY(!golden.isEmpty());
    // The golden file has the default address; a build may be configured with another.
    golden.replace("https://www.e-gold.com/sci_asp/payments.asp?", SciEndpointUrl);
    const QByteArray html = htmlFormButton(settings, tinyJpeg());
    QCOMPARE(html, golden);
    for (const char c : html)
        QVERIFY2(static_cast<unsigned char>(c) < 0x80, "the snippet is not plain ASCII");
}

// How one value reads between the double quotes of its value attribute.
void TestHtmlButton::attributeText_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("plain") << "Gold Shop 12.50" << QByteArray("Gold Shop 12.50");
    QTest::newRow("the five") << "& < > \" '" << QByteArray("&amp; &lt; &gt; &quot; &#39;");
    QTest::newRow("a tag cannot start") << "\"><script>alert(1)</script>"
                                        << QByteArray("&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;");
    QTest::newRow("a reference stays text") << "&amp; &#39;" << QByteArray("&amp;amp; &amp;#39;");
    QTest::newRow("query string") << "https://shop.example/ok?a=1&b=2"
                                  << QByteArray("https://shop.example/ok?a=1&amp;b=2");
    // One reference per code point; a pair of surrogate references would read as two U+FFFD.
    QTest::newRow("non-ASCII") << "Caf\u00e9 \u2603 \u91d1 \U0001F600" << QByteArray("Caf&#233; &#9731; &#37329; &#128512;");
    QTest::newRow("no-break space, euro") << "\u00a0\u20ac" << QByteArray("&#160;&#8364;");
    // A literal CR would reach the form as LF.
    QTest::newRow("line feed") << "a\nb" << QByteArray("a&#10;b");
    QTest::newRow("carriage return") << "a\rb" << QByteArray("a&#13;b");
    QTest::newRow("CR LF") << "a\r\nb" << QByteArray("a&#13;&#10;b");
    QTest::newRow("tab and DEL") << "a\tb\x7f" << QByteArray("a&#9;b&#127;");
    // &#133; would mean windows-1252's ellipsis.
    QTest::newRow("C1 control as UTF-8") << "a\u0085b" << QByteArray("a\xC2\x85" "b");
    QTest::newRow("blanks") << "  " << QByteArray("  ");
    QTest::newRow("half a surrogate pair") << QString(QChar(0xD800)) + QLatin1Char('x') << QByteArray("&#65533;x");
}

void TestHtmlButton::attributeText()
{
    QFETCH(QString, value);
    QFETCH(QByteArray, written);
    const QStringList shown = lines(htmlFormButton(named(value), tinyJpeg()));
    // Every value stays on its own line: one element per line, 7 + 4 of them, and the last line end.
    QCOMPARE(shown.size(), 12);
    QCOMPARE(shown[1].toUtf8(), "<input type=\"hidden\" name=\"PAYEE_NAME\" value=\"" + written + "\">");
}

void TestHtmlButton::nulIsRefused()
{
    // SWF strings cannot hold it either: the page and the movie never differ.
    ButtonSettings settings = named(QStringLiteral("Gold"));
    settings.vendor = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    try {
        (void)htmlFormButton(settings, tinyJpeg());
        QFAIL("no error");
    } catch (const Error &error) {
        QVERIFY2(error.message().contains(QLatin1String("NUL")), qPrintable(error.message()));
    }
    QTemporaryDir dir; // not "nul.html": NUL names a device on Windows
    const QString path = dir.filePath(QStringLiteral("with-nul.html"));
    QVERIFY(writeFile(path, "earlier"));
    try {
        writeHtmlButton(path, settings, tinyJpeg());
        QFAIL("no error");
    } catch (const Error &error) {
        QCOMPARE(error.file(), QDir::toNativeSeparators(path));
        QVERIFY2(error.message().contains(QLatin1String("NUL")), qPrintable(error.message()));
    }
    QCOMPARE(readFile(path), QByteArray("earlier"));
    QCOMPARE(entries(dir.path()), QStringList{"with-nul.html"});
}

// The hidden inputs as the SWF sets its variables: the non-empty fields in
// their fixed order, then an empty BAGGAGE_FIELDS.
void TestHtmlButton::fieldOrder_data()
{
    QTest::addColumn<QStringList>("texts"); // the twelve fields before But_Name
    QTest::addColumn<QStringList>("inputs");
    QTest::newRow("all twelve")
        << QStringList{"Shop", "1.5", "2", "1", "1234567", "https://s.example/ok", "https://s.example/no", "T-1",
                       "Memo", "https://s.example/ipn", "POST", "GET"}
        << QStringList{"PAYEE_NAME=Shop", "PAYMENT_AMOUNT=1.5", "PAYMENT_UNITS=2", "PAYMENT_METAL_ID=1",
                       "PAYEE_ACCOUNT=1234567", "PAYMENT_URL=https://s.example/ok", "NOPAYMENT_URL=https://s.example/no",
                       "PAYMENT_ID=T-1", "SUGGESTED_MEMO=Memo", "STATUS_URL=https://s.example/ipn",
                       "PAYMENT_URL_METHOD=POST", "NOPAYMENT_URL_METHOD=GET", "BAGGAGE_FIELDS="};
    QTest::newRow("all empty") << QStringList(12, QString()) << QStringList{"BAGGAGE_FIELDS="};
    QTest::newRow("gaps")
        << QStringList{"", "9", "", "", "42", "", "", "", " ", "", "", "LINK"}
        << QStringList{"PAYMENT_AMOUNT=9", "PAYEE_ACCOUNT=42", "SUGGESTED_MEMO= ", "NOPAYMENT_URL_METHOD=LINK",
                       "BAGGAGE_FIELDS="};
}

void TestHtmlButton::fieldOrder()
{
    QFETCH(QStringList, texts);
    QFETCH(QStringList, inputs);
    ButtonSettings settings;
    settings.setTexts(texts + QStringList{QStringLiteral("button.jpg")});
    static const QRegularExpression input(QStringLiteral(R"~(^<input type="hidden" name="([^"]*)" value="([^"]*)">$)~"));
    QStringList seen;
    for (const QString &line : lines(htmlFormButton(settings, tinyJpeg()))) {
        const auto match = input.match(line);
        if (match.hasMatch())
            seen << match.captured(1) + QLatin1Char('=') + match.captured(2);
    }
    QCOMPARE(seen, inputs);
}

void TestHtmlButton::inlinedPicture_data()
{
    QTest::addColumn<swf::Picture>("picture");
    QTest::addColumn<QByteArray>("bytes"); // what the data: URL must hold
    QTest::addColumn<QByteArray>("mime");
    QTest::addColumn<QSize>("size");

    const QString progressive = DataDir + QStringLiteral("/robust-progressive.jpg");
    const QString withProfile = DataDir + QStringLiteral("/browser-button.jpg");
    const QString gif = DataDir + QStringLiteral("/browser-transparent.gif");
    // This file holds nothing the SWF leaves out, so the picture is the file.
    QTest::newRow("JPEG file") << swf::loadPicture(progressive) << readFile(progressive) << QByteArray("image/jpeg")
                               << QSize(64, 32);
    // The SWF's JPEG, without the colour profile the SWF leaves out.
    const swf::Picture stripped = swf::loadPicture(withProfile);
    QTest::newRow("JPEG as the SWF holds it") << stripped << std::get<swf::JpegPicture>(stripped.data).jpeg
                                              << QByteArray("image/jpeg") << QSize(97, 41);
    QTest::newRow("GIF file") << swf::loadPicture(gif) << readFile(gif) << QByteArray("image/gif") << QSize(60, 36);

    // Every byte value, at each length modulo 3 (base64 with two, one and no padding).
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(255 - i);
    for (const int length : {256, 257, 258}) {
        const QByteArray data = (all + all).left(length);
        QTest::addRow("%d bytes as JPEG", length) << swf::Picture{3, 5, swf::JpegPicture{data}} << data
                                                  << QByteArray("image/jpeg") << QSize(3, 5);
    }
    swf::ColorMappedPicture mapped;
    mapped.gif = all.left(100);
    mapped.zlibData = QByteArray(10, 'z'); // the SWF's pixels, not shown by the page
    QTest::newRow("GIF bytes") << swf::Picture{8191, 1, mapped} << all.left(100) << QByteArray("image/gif")
                               << QSize(8191, 1);
}

void TestHtmlButton::inlinedPicture()
{
    QFETCH(swf::Picture, picture);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, mime);
    QFETCH(QSize, size);
    const QByteArray html = htmlFormButton(ButtonSettings(), picture);
    QByteArray seenMime;
    QVERIFY(inlinedBytes(html, &seenMime) == bytes);
    QCOMPARE(seenMime, mime);
    const QString expectedSize = QStringLiteral(R"(" width="%1" height="%2" alt="Pay with e-gold")")
                                     .arg(size.width())
                                     .arg(size.height());
    QVERIFY2(QString::fromLatin1(html).contains(expectedSize), html.right(120).constData());
}

void TestHtmlButton::writtenFileReadsBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Bob's button.html"));
    QVERIFY(writeFile(path, QByteArray(100000, 'x'))); // longer than the snippet: nothing of it may stay
    ButtonSettings settings = named(QStringLiteral("Caf\u00e9 & <Co>"));
    const swf::Picture picture = swf::loadPicture(DataDir + QStringLiteral("/browser-transparent.gif"));
    writeHtmlButton(path, settings, picture);
    const QByteArray written = readFile(path);
    QCOMPARE(written, htmlFormButton(settings, picture));
    QVERIFY(written.startsWith("<form "));
    QVERIFY(written.endsWith("</form>\n"));
    QVERIFY(!written.contains('\r'));
    QCOMPARE(entries(dir.path()), QStringList{"Bob's button.html"});
}

void TestHtmlButton::unwritablePathIsAnError_data()
{
    QTest::addColumn<QString>("name"); // inside a fresh folder
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing folder") << "nowhere/b.html" << "does not exist";
    QTest::newRow("a folder at the name") << "taken.html" << "folder";
}

void TestHtmlButton::unwritablePathIsAnError()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    if (name == QLatin1String("taken.html"))
        QVERIFY(QDir(dir.path()).mkdir(name));
    const QStringList before = entries(dir.path());
    const QString path = dir.filePath(name);
    try {
        writeHtmlButton(path, named(QStringLiteral("Gold")), tinyJpeg());
        QFAIL("no error");
    } catch (const Error &error) {
        QCOMPARE(error.file(), QDir::toNativeSeparators(path));
        QVERIFY2(error.reason().contains(reason), qPrintable(error.message()));
    }
    QCOMPARE(entries(dir.path()), before);
    if (name == QLatin1String("taken.html"))
        QVERIFY(entries(path).isEmpty());
}

QTEST_GUILESS_MAIN(TestHtmlButton)
#include "tst_htmlbutton.moc"
