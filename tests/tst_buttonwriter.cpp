// The payment button: which variables its click sends, in which order, and
// what happens to the file when the picture or the path is bad.

#include "tests/swfreader.h"
#include "tests/testpictures.h"

#include "output/buttonwriter.h"
#include "settings/addresses.h"
#include "io/error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "tests/testfiles.h"

using namespace swftest;
using namespace testpictures;
using testfiles::readFile;
using testfiles::writeFile;

namespace {

// Builds the expected push record by hand, independently of the writer: code 0x96, the payload
// length as two bytes with the low one first, then each string behind a type byte 0 and closed by
// a 0. For "_blank" the payload is 1 + 6 + 1 = 8 bytes, so the record starts 96 08 00.
QByteArray pushRecord(const QList<QByteArray> &strings)
{
    QByteArray payload;
    for (const QByteArray &s : strings)
        payload += '\0' + s + '\0';
    return bytes({0x96, int(payload.size() & 0xFF), int(payload.size() >> 8)}) + payload;
}

// If the movie cannot be read, or has no button with the expected action list, the other two
// members stay empty. Tests therefore look at movie.ok first, to get the real reason instead of a
// plain mismatch.
struct Sent {
    QStringList assignments; // "NAME=value", in the order the actions set them
    QByteArray actions;
    Movie movie;
};

// Reads the written button back: its release action list as assignments.
Sent readButton(const QString &path)
{
    Sent sent;
    sent.movie = readMovie(readFile(path));
    if (!sent.movie.ok)
        return sent;
    // Tag 34 is DefineButton2, the button kind that carries actions with conditions.
    const Tag *button = sent.movie.find(34);
    if (!button)
        return sent;
    const ButtonActions actions = buttonActions(*button);
    // The release of the mouse over the button must be the one and only condition. The comparison
    // is exact, so an additional condition bit also leaves the result empty.
    if (actions.conditions != 0x0008)
        return sent;
    sent.actions = actions.actions;
    const auto records = readActions(actions.actions);
    // Starts at 2 because the first two records push the address and the window name, which stay
    // on the stack for the closing GetURL2. Writing i + 1 < size() instead of subtracting from
    // size() keeps an empty list from wrapping the unsigned number.
    for (std::size_t i = 2; i + 1 < records.size(); ++i) {
        // 0x1D, SetVariable, takes a value and a name from the stack. Only a push directly
        // followed by it counts as an assignment, and it must hold both strings, the name first.
        if (records[i].code == 0x96 && records[i + 1].code == 0x1D) {
            const QStringList pair = pushStrings(records[i].payload);
            if (pair.size() == 2)
                sent.assignments.append(pair[0] + QLatin1Char('=') + pair[1]);
        }
    }
    return sent;
}

} // namespace

class TestButtonWriter : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void variables_data();
    void variables();
    void actionListBytes();
    void movieSizeBackgroundAndPlacement();
    void pictureErrors_data();
    void pictureErrors();
    void relativePictureNameUsesCurrentFolder();
    void existingFileIsReplaced();

private:
    // One folder for the whole class, removed with the test object. The tests write to different
    // file names in it and share the picture that initTestCase makes before any of them runs.
    QTemporaryDir dir_;
    QString jpeg_;
};

void TestButtonWriter::initTestCase()
{
    QVERIFY(dir_.isValid());
    jpeg_ = dir_.filePath(QStringLiteral("button.jpg"));
    // The same 96 x 47 is passed as the movie size in most tests below.
    QVERIFY(writeFile(jpeg_, jpegBytes(patternImage(96, 47))));
}

void TestButtonWriter::variables_data()
{
    QTest::addColumn<QStringList>("texts"); // the twelve fields before But_Name
    QTest::addColumn<QStringList>("expected");

    const QStringList all = {"Gold Shop", "12.50", "1", "1", "1234567", "https://shop.example/thanks",
                             "https://shop.example/cancel", "Madden 06 for Xbox 360", "Thank you!",
                             "https://shop.example/ipn", "POST", "LINK"};
    QTest::newRow("all twelve, in table order")
        << all
        << QStringList{"PAYEE_NAME=Gold Shop", "PAYMENT_AMOUNT=12.50", "PAYMENT_UNITS=1", "PAYMENT_METAL_ID=1",
                       "PAYEE_ACCOUNT=1234567", "PAYMENT_URL=https://shop.example/thanks",
                       "NOPAYMENT_URL=https://shop.example/cancel", "PAYMENT_ID=Madden 06 for Xbox 360",
                       "SUGGESTED_MEMO=Thank you!", "STATUS_URL=https://shop.example/ipn", "PAYMENT_URL_METHOD=POST",
                       "NOPAYMENT_URL_METHOD=LINK", "BAGGAGE_FIELDS="};
    // Fields without text are left out altogether, but BAGGAGE_FIELDS is sent even then, with an
    // empty value.
    QTest::newRow("all empty") << QStringList(12, QString()) << QStringList{"BAGGAGE_FIELDS="};
    QTest::newRow("initial record")
        << QStringList{"", "", "1", "0", "", "", "", "", "", "", "LINK", "LINK"}
        << QStringList{"PAYMENT_UNITS=1", "PAYMENT_METAL_ID=0", "PAYMENT_URL_METHOD=LINK", "NOPAYMENT_URL_METHOD=LINK",
                       "BAGGAGE_FIELDS="};
    // Only a truly empty field is left out: a blank is not trimmed and counts as a text.
    QTest::newRow("a blank is sent")
        << QStringList{" ", "", "", "", "", "", "", "", "", "", "", ""}
        << QStringList{"PAYEE_NAME= ", "BAGGAGE_FIELDS="};
    QStringList noMethods = all;
    noMethods[10].clear();
    noMethods[11].clear();
    QTest::newRow("methods emptied")
        << noMethods
        << QStringList{"PAYEE_NAME=Gold Shop", "PAYMENT_AMOUNT=12.50", "PAYMENT_UNITS=1", "PAYMENT_METAL_ID=1",
                       "PAYEE_ACCOUNT=1234567", "PAYMENT_URL=https://shop.example/thanks",
                       "NOPAYMENT_URL=https://shop.example/cancel", "PAYMENT_ID=Madden 06 for Xbox 360",
                       "SUGGESTED_MEMO=Thank you!", "STATUS_URL=https://shop.example/ipn", "BAGGAGE_FIELDS="};
    // Nothing is escaped or corrected on the way: umlauts, markup, quotes and a lower-case method
    // arrive as they were typed.
    QTest::newRow("free text kept as typed")
        << QStringList{"Grüße & <b>\"1\"</b>", "", "", "", "", "", "", "", "", "", "post", ""}
        << QStringList{"PAYEE_NAME=Grüße & <b>\"1\"</b>", "PAYMENT_URL_METHOD=post", "BAGGAGE_FIELDS="};
}

void TestButtonWriter::variables()
{
    QFETCH(QStringList, texts);
    QFETCH(QStringList, expected);
    tollendar::ButtonSettings settings;
    // Twelve texts and the picture path make the thirteen that the record holds.
    settings.setTexts(texts + QStringList{jpeg_});
    const QString output = dir_.filePath(QStringLiteral("variables.swf"));
    tollendar::writePaymentButton(settings, QSize(96, 47), output);
    const Sent sent = readButton(output);
    QVERIFY2(sent.movie.ok, qPrintable(sent.movie.problem));
    QCOMPARE(sent.assignments, expected);

    const auto records = readActions(sent.actions);
    // Guards the fixed indices below, both from the front and from the end.
    QVERIFY(records.size() >= 6);
    // address, then "_blank" on top of it
    QCOMPARE(pushStrings(records[0].payload), QStringList{QString::fromUtf8(tollendar::SciEndpointUrl)});
    QCOMPARE(pushStrings(records[1].payload), QStringList{"_blank"});
    // ends with SetTarget "", GetURL2 POST, end
    const std::size_t n = records.size();
    QCOMPARE(records[n - 3].code, 0x8B);
    // The payload of SetTarget is a string, and an empty one is just its closing 0.
    QCOMPARE(records[n - 3].payload, bytes({0x00}));
    QCOMPARE(records[n - 2].code, 0x9A);
    QCOMPARE(records[n - 2].payload, bytes({0x02}));
    QCOMPARE(records[n - 1].code, 0x00);
    // Two opening pushes, a push and a SetVariable for each variable, three closing records. All
    // twelve fields and BAGGAGE_FIELDS give 2 + 26 + 3 = 31; with all fields empty it is 2 + 2 + 3
    // = 7.
    QCOMPARE(n, std::size_t(2 + 2 * expected.size() + 3));
}

// Checks the bytes themselves, which variables() sees only after they have been parsed. One filled
// field, the amount, keeps the expected list short.
void TestButtonWriter::actionListBytes()
{
    tollendar::ButtonSettings settings;
    settings.setTexts(QStringList{"", "9", "", "", "", "", "", "", "", "", "", "", jpeg_});
    const QString output = dir_.filePath(QStringLiteral("bytes.swf"));
    tollendar::writePaymentButton(settings, QSize(96, 47), output);
    // Action codes from 0x80 up carry a two-byte length, lower ones are a single byte: hence 9A 01
    // 00 02, but a bare 1D and a bare 00 at the end. The amount's push holds (1 + 14 + 1) + (1 + 1
    // + 1) = 19 bytes and so starts 96 13 00.
    const QByteArray expected = pushRecord({tollendar::SciEndpointUrl}) + pushRecord({"_blank"}) +
                                pushRecord({"PAYMENT_AMOUNT", "9"}) + bytes({0x1D}) +
                                pushRecord({"BAGGAGE_FIELDS", ""}) + bytes({0x1D}) +
                                bytes({0x8B, 0x01, 0x00, 0x00}) // SetTarget ""
                                + bytes({0x9A, 0x01, 0x00, 0x02}) // GetURL2, POST
                                + bytes({0x00});
    QCOMPARE(readButton(output).actions.toHex(' '), expected.toHex(' '));
}

void TestButtonWriter::movieSizeBackgroundAndPlacement()
{
    tollendar::ButtonSettings settings;
    settings.But_Name = jpeg_;
    const QString output = dir_.filePath(QStringLiteral("size.swf"));
    // The movie takes the size it is given, which is the preview's.
    settings.PanelSWFBackColor = swf::Rgb{0x12, 0x34, 0x56};
    // The picture is 96 x 47, so a movie that took its size from the picture would fail here.
    tollendar::writePaymentButton(settings, QSize(125, 65), output);
    // The frame rectangle begins after 8 header bytes. 2500 needs 12 bits and a sign bit, so it
    // takes 5 + 4 x 13 = 57 bits, padded to 8 bytes, and the frame rate follows at 8 + 8.
    const Movie movie = readMovie(readFile(output));
    QVERIFY2(movie.ok, qPrintable(movie.problem));
    // 125 x 65 px = 2500 x 1300 twips, Nbits 13:
    // 01101 | 0000000000000 | 0100111000100 | 0000000000000 | 0010100010100 | pad 0000000
    // = 01101000 00000000 00010011 10001000 00000000 00000010 10001010 00000000
    QCOMPARE(movie.plain.mid(8, 8).toHex(' '), bytes({0x68, 0x00, 0x13, 0x88, 0x00, 0x02, 0x8A, 0x00}).toHex(' '));
    // Tag 9 sets the background colour as three bytes: red, green, blue.
    const Tag *background = movie.find(9);
    QVERIFY(background);
    QCOMPARE(background->body, bytes({0x12, 0x34, 0x56}));
    // frame rate 1.0 in 8.8, one frame
    QCOMPARE(movie.plain.mid(8 + 8, 4).toHex(' '), bytes({0x00, 0x01, 0x01, 0x00}).toHex(' '));
    // placed at depth 1 with no offset: identity matrix
    const Tag *place = movie.find(26);
    QVERIFY(place);
    // Flags 06 announce a character and a matrix. Then come depth 1 and character 3, each as two
    // bytes with the low one first, and a matrix of a single zero byte.
    QCOMPARE(place->body.toHex(' '), bytes({0x06, 0x01, 0x00, 0x03, 0x00, 0x00}).toHex(' '));
    const Tag *bits = movie.find(21);
    QVERIFY(bits);
    // The first two bytes of the tag are the character number. The rest must equal the file on
    // disk byte for byte, which shows that the JPEG goes in without being encoded again.
    QVERIFY(bits->body.mid(2) == readFile(jpeg_));
}

void TestButtonWriter::pictureErrors_data()
{
    // An empty picture stands for an empty But_Name; other names are placed in the test's own
    // folder. The reason is a part of the message, not the whole of it.
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("reason");
    QTest::newRow("empty But_Name") << "" << "no file name";
    QTest::newRow("missing picture") << "nowhere/egold99.jpg" << "does not exist";
    QTest::newRow("the button file itself") << "notes.txt" << "not a JPEG or GIF";
    // the preview may show what players cannot: the picture is the error
    QTest::newRow("9000 px wide") << "wide.gif" << "larger than Flash players show";
}

void TestButtonWriter::pictureErrors()
{
    QFETCH(QString, picture);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    // An empty name has to stay empty: filePath() would turn it into the path of the folder, which
    // is another error.
    const QString path = picture.isEmpty() ? picture : dir.filePath(picture);
    if (picture == QLatin1String("notes.txt"))
        QVERIFY(writeFile(path, "Gold Shop\r\n"));
    QSize size(96, 47);
    if (picture == QLatin1String("wide.gif")) {
        std::vector<GifByteType> indices(9000 * 2, 1);
        QVERIFY(writeGif(path, 9000, 2, {{0, 0, 0}, {255, 255, 255}}, indices));
        // Passes the picture's own size, as a preview of it would.
        size = QSize(9000, 2);
    }
    const QString output = dir.filePath(QStringLiteral("b.swf"));
    const QByteArray earlier("earlier");
    // Something must already be at the output path to show that a failed write leaves it alone.
    QVERIFY(writeFile(output, earlier));
    tollendar::ButtonSettings settings;
    settings.But_Name = path;
    // Caught by hand because the text of the message is checked as well as the type.
    try {
        tollendar::writePaymentButton(settings, size, output);
        QFAIL("no error");
    } catch (const tollendar::Error &error) {
        QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
        // The message must name the picture, with the separators of the platform. Without a file
        // name there is no path to look for.
        if (!path.isEmpty())
            QVERIFY2(error.message().contains(QDir::toNativeSeparators(path)), qPrintable(error.message()));
    }
    QCOMPARE(readFile(output), earlier);
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    // The output file is there in every row, and the two rows that create a picture file add one.
    // A larger count would mean that a temporary file was left behind.
    QCOMPARE(left.size(), picture == QLatin1String("notes.txt") || picture == QLatin1String("wide.gif") ? 2 : 1);
}

void TestButtonWriter::relativePictureNameUsesCurrentFolder()
{
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir_.path()));
    tollendar::ButtonSettings settings;
    settings.But_Name = QStringLiteral("button.jpg");
    const QString output = dir_.filePath(QStringLiteral("relative.swf"));
    tollendar::writePaymentButton(settings, QSize(96, 47), output);
    // The current folder belongs to the whole process. It is put back before the checks, since a
    // failing QVERIFY leaves the function at once and later tests would run in the wrong folder.
    // The output path is absolute, so only the picture depends on the folder.
    QDir::setCurrent(previous);
    const Movie movie = readMovie(readFile(output));
    QVERIFY2(movie.ok, qPrintable(movie.problem));
    const Tag *bits = movie.find(21);
    QVERIFY(bits);
    QVERIFY(bits->body.mid(2) == readFile(jpeg_));
}

void TestButtonWriter::existingFileIsReplaced()
{
    const QString output = dir_.filePath(QStringLiteral("replace.swf"));
    // The old content is no Flash movie, so reading one back shows that the file was replaced, not
    // added to.
    QVERIFY(writeFile(output, QByteArray(5000, 'x')));
    tollendar::ButtonSettings settings;
    settings.But_Name = jpeg_;
    tollendar::writePaymentButton(settings, QSize(96, 47), output);
    const Movie movie = readMovie(readFile(output));
    QVERIFY2(movie.ok, qPrintable(movie.problem));
    // Only But_Name was set, so these four values are the ones a new ButtonSettings starts with.
    // The parentheses keep the commas inside the braces from splitting the macro's arguments.
    QCOMPARE(readButton(output).assignments,
             (QStringList{"PAYMENT_UNITS=1", "PAYMENT_METAL_ID=0", "PAYMENT_URL_METHOD=LINK",
                          "NOPAYMENT_URL_METHOD=LINK", "BAGGAGE_FIELDS="}));
}

QTEST_GUILESS_MAIN(TestButtonWriter)
#include "tst_buttonwriter.moc"
