// The SWF layer: bit fields, tag headers, actions, shapes, pictures and files,
// against bytes worked out by hand from the SWF file format.

#include "tests/swfreader.h"
#include "tests/testpictures.h"

#include "swf/actions.h"
#include "swf/bitwriter.h"
#include "swf/error.h"
#include "swf/picture.h"
#include "swf/deflate.h"
#include "swf/producer.h"
#include "swf/tags.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <random>

#include "tests/testfiles.h"

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace swftest;
using namespace testpictures;
using testfiles::entries;
using testfiles::readFile;
using testfiles::writeFile;

namespace {

swf::SWFMovie movieWithImage(const QString &picture, int width, int height,
                             const QString &payee = QStringLiteral("Gold Shop"), swf::Rgb background = {0x12, 0x34, 0x56})
{
    swf::SWFMovie movie(width, height, 1.0, background);
    swf::SWFFrame frame(movie);
    swf::SWFAction action(swf::EActionCondition::CondOverDownToOverUp);
    swf::SWFImage image(QPointF(0, 0), picture);
    action.PushString(QStringLiteral("https://pay.example/sci_asp/payments.asp?"));
    action.PushString(QStringLiteral("_blank"));
    action.SetVariable(QStringLiteral("PAYEE_NAME"), payee);
    action.SetTarget(QString());
    action.SingleAction(154);
    action.SingleAction(2);
    image.AddAction(action);
    frame.AddObject(image, 1);
    movie.AddFrame(frame);
    return movie;
}

// The smallest valid JPEG stream around a frame header of the given size and
// component count: SOI, SOF0, SOS, one byte of data, EOI. Enough for the
// marker walk, which never decodes the data.
QByteArray jpegHeaderOnly(int width, int height, int components = 3)
{
    QByteArray sof = bytes({0xFF, 0xC0, 0x00, 8 + 3 * components, 0x08, height >> 8, height & 0xFF, width >> 8,
                            width & 0xFF, components});
    for (int c = 1; c <= components; ++c)
        sof.append(bytes({c, 0x11, 0x00}));
    return bytes({0xFF, 0xD8}) + sof + bytes({0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00}) +
           bytes({0x12, 0xFF, 0xD9});
}

// What is wrong with the colour table at the start of a bitmap's inflated
// data, judged from the GIF's palette: count entries of RGB (3 bytes) or RGBA
// (4); the transparent index and any entry the palette lacks clear (players
// take the colours as premultiplied by alpha), the others the palette's
// colours, opaque. Empty when nothing is.
QString colourTableProblem(const QByteArray &raw, int entryBytes, int count, const std::vector<GifColorType> &palette,
                           int transparent)
{
    for (int i = 0; i < count; ++i) {
        const auto *entry = reinterpret_cast<const unsigned char *>(raw.constData()) + entryBytes * i;
        const bool clear = i == transparent || i >= int(palette.size());
        const int expected[4] = {clear ? 0 : palette[i].Red, clear ? 0 : palette[i].Green, clear ? 0 : palette[i].Blue,
                                 clear ? 0 : 255};
        for (int c = 0; c < entryBytes; ++c)
            if (entry[c] != expected[c])
                return QStringLiteral("entry %1, byte %2 is %3, not %4").arg(i).arg(c).arg(entry[c]).arg(expected[c]);
    }
    return {};
}

// GIF pictures that deflate shrinks, and ones it cannot.
enum class Pixels {
    Smooth,           // slow steps of colour, as a drawn button has
    Noise,            // every pixel a random colour
    NoiseAroundFlat,  // noise above and below a band of one colour across the middle third
    RepeatedNoisyRow, // the same random row on every row
};

std::vector<GifByteType> pixelIndices(Pixels kind, int width, int height, int colours)
{
    std::mt19937 random(20240607);
    std::vector<GifByteType> row(static_cast<std::size_t>(width));
    for (GifByteType &value : row)
        value = static_cast<GifByteType>(random() % unsigned(colours));
    std::vector<GifByteType> indices;
    indices.reserve(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            switch (kind) {
            case Pixels::Smooth: indices.push_back(static_cast<GifByteType>((x / 3 + y / 5) % colours)); break;
            case Pixels::Noise: indices.push_back(static_cast<GifByteType>(random() % unsigned(colours))); break;
            case Pixels::NoiseAroundFlat: {
                const bool band = y >= height / 3 && y < 2 * height / 3;
                indices.push_back(band ? 1 : static_cast<GifByteType>(random() % unsigned(colours)));
                break;
            }
            case Pixels::RepeatedNoisyRow: indices.push_back(row[std::size_t(x)]); break;
            }
        }
    }
    return indices;
}

// Whether a zlib stream holds its data in stored blocks only, as deflate
// writes data it does not compress: the header names deflate and the
// fastest level (FLEVEL 0), every block is of type 00 with LEN and NLEN
// agreeing, and the blocks hold rawSize bytes, followed by the Adler-32.
bool storedOnly(const QByteArray &zlib, qsizetype rawSize)
{
    const auto byteAt = [&zlib](qsizetype i) { return int(static_cast<unsigned char>(zlib.at(i))); };
    if (zlib.size() < 6 || (byteAt(0) & 0x0F) != 8 || ((byteAt(0) << 8) | byteAt(1)) % 31 != 0)
        return false;
    if (byteAt(1) >> 6 != 0)
        return false;
    qsizetype at = 2, held = 0;
    for (;;) {
        if (at + 5 > zlib.size())
            return false;
        // BFINAL in bit 0, BTYPE in bits 1-2; a stored block's length starts at the next byte.
        const int header = byteAt(at);
        const int length = byteAt(at + 1) | byteAt(at + 2) << 8;
        const int complement = byteAt(at + 3) | byteAt(at + 4) << 8;
        if (((header >> 1) & 3) != 0 || (length ^ complement) != 0xFFFF)
            return false;
        at += 5 + length;
        held += length;
        if (header & 1)
            break;
    }
    return held == rawSize && at + 4 == zlib.size();
}

// JPEG pictures for the choice between FWS and CWS.
enum class JpegKind {
    MinimalTablesNoiseScan,  // tables of random values, a scan of random bytes: nothing deflates
    StandardTablesNoiseScan, // an encoder's tables (which deflate) before a scan of random bytes
    PhotoScan,               // a photograph-like picture with the encoder's standard tables
};

// The offset just after the SOS segment of a JPEG: where its scan starts.
qsizetype scanStart(const QByteArray &jpeg)
{
    qsizetype at = 2;
    while (at + 4 <= jpeg.size()) {
        const int marker = static_cast<unsigned char>(jpeg[at + 1]);
        const qsizetype length = qsizetype(static_cast<unsigned char>(jpeg[at + 2])) << 8 |
                                 static_cast<unsigned char>(jpeg[at + 3]);
        at += 2 + length;
        if (marker == 0xDA)
            return at;
    }
    return -1;
}

// scanBytes random bytes as entropy-coded data: each 0xFF followed by the
// stuffed 0x00, as in a real scan.
QByteArray noiseScan(qsizetype scanBytes, std::mt19937 &random)
{
    QByteArray scan;
    scan.reserve(scanBytes + scanBytes / 128);
    while (scan.size() < scanBytes) {
        const char value = static_cast<char>(random() & 0xFF);
        scan.append(value);
        if (value == '\xFF')
            scan.append('\0');
    }
    return scan;
}

// Smooth colour fields with grain, as a photograph has.
QImage photoLike(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    std::mt19937 random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int grain = int(random() % 17) - 8;
            const auto channel = [grain](int v) { return std::clamp(v + grain, 0, 255); };
            image.setPixel(x, y, qRgb(channel(x * 255 / width), channel(y * 255 / height), channel((x + y) % 200)));
        }
    return image;
}

QByteArray jpegOfKind(JpegKind kind, int width, int height, qsizetype scanBytes)
{
    std::mt19937 random(20240607);
    if (kind == JpegKind::PhotoScan)
        return jpegBytes(photoLike(width, height), 85);
    QByteArray jpeg;
    if (kind == JpegKind::StandardTablesNoiseScan) {
        const QByteArray encoded = jpegBytes(patternImage(width, height));
        jpeg = encoded.left(scanStart(encoded));
    } else {
        // SOI; DQT of random steps; SOF0 of one component; DHT of one code; SOS
        jpeg = bytes({0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00});
        for (int i = 0; i < 64; ++i)
            jpeg.append(static_cast<char>(1 + random() % 255));
        jpeg += bytes({0xFF, 0xC0, 0x00, 0x0B, 0x08, height >> 8, height & 0xFF, width >> 8, width & 0xFF, 0x01,
                       0x01, 0x11, 0x00});
        jpeg += bytes({0xFF, 0xC4, 0x00, 0x14, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                       0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
        jpeg += bytes({0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00});
    }
    return jpeg + noiseScan(scanBytes, random) + bytes({0xFF, 0xD9});
}

// How a test expects a bitmap's pixels packed: zlib's strategies; where
// runs of one byte are as rare as in noise, Z_HUFFMAN_ONLY and Z_RLE come
// within a few bytes of each other, and either is right.
enum class Packed { Stored, EntropyOnly, RunLength, Level9 };

// raw as zlib packs it with the strategy at level 9, zlib's default window
// and memory level: what a bitmap of more than 32 KiB is given.
QByteArray deflatedWith(const QByteArray &raw, int strategy)
{
    z_stream stream{};
    if (deflateInit2(&stream, 9, Z_DEFLATED, 15, 8, strategy) != Z_OK)
        return {};
    QByteArray out(qsizetype(deflateBound(&stream, uLong(raw.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(raw.constData()));
    stream.avail_in = uInt(raw.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const bool finished = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return finished ? out : QByteArray();
}

// The size of a zlib stream of size bytes in stored blocks (at most 65,535
// bytes each, five bytes of header), with zlib's header and Adler-32.
qsizetype storedSize(qsizetype size)
{
    return 2 + size + 5 * ((size + 65534) / 65535) + 4;
}

QByteArray deflatedAtLevel9(const QByteArray &raw)
{
    uLongf size = compressBound(uLong(raw.size()));
    QByteArray out(qsizetype(size), '\0');
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(raw.constData()),
                  uLong(raw.size()), 9) != Z_OK)
        return {};
    out.truncate(qsizetype(size));
    return out;
}

} // namespace

Q_DECLARE_METATYPE(Pixels)
Q_DECLARE_METATYPE(Packed)
Q_DECLARE_METATYPE(JpegKind)

class TestSwf : public QObject {
    Q_OBJECT

private slots:
    void signedBitCount_data();
    void signedBitCount();
    void rect_data();
    void rect();
    void matrix_data();
    void matrix();
    void tagHeader_data();
    void tagHeader();
    void bitmapTagsTakeTheLongHeader();
    void actions_data();
    void actions();
    void actionListOfTheButton();
    void actionTextWithNulIsRefused();
    void actionRecordBound_data();
    void actionRecordBound();
    void tallMovieKeepsItsHeight();
    void smallNoiseStaysUncompressed();
    void getUrl2WithoutItsByteIsAProgrammersError();
    void edgesAreSplit_data();
    void edgesAreSplit();
    void writtenShapeCloses_data();
    void writtenShapeCloses();
    void pictureErrors_data();
    void pictureErrors();
    void onlyTheFirstPictureIsKept();
    void progressiveJpegIsAccepted();
    void jpegGoesInUnchanged();
    void fillBytesBeforeTheEndMarker();
    void gifIsStoredColourMapped_data();
    void gifIsStoredColourMapped();
    void gifBitmapForms_data();
    void gifBitmapForms();
    void movieStructure();
    void largeMovieIsStoredUncompressed();
    void jpegMovieForm_data();
    void jpegMovieForm();
    void sameInputSameBytes();
    void sharedStartGivesTheSameBytes_data();
    void sharedStartGivesTheSameBytes();
    void buttonsAfterOneAnotherAsAlone();
    void readOnlyTargetIsKept();
    void missingFolderIsReported();
    void readOnlyFolderIsReported();
    void existingFileIsReplaced();
    void permissionsOfTheTarget();
    void damagedPicturesAreErrors();
};

void TestSwf::signedBitCount_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("bits");
    QTest::newRow("zero needs none") << 0 << 0;
    QTest::newRow("1: 01") << 1 << 2;
    QTest::newRow("-1: 1") << -1 << 1;
    QTest::newRow("-2: 10") << -2 << 2;
    QTest::newRow("1920 = 0x780") << 1920 << 12;
    QTest::newRow("-1920") << -1920 << 12;
    QTest::newRow("65535, the longest edge") << 65535 << 17;
    QTest::newRow("-65535") << -65535 << 17;
    QTest::newRow("80000 = 4000 px") << 80000 << 18;
}

void TestSwf::signedBitCount()
{
    QFETCH(int, value);
    QFETCH(int, bits);
    QCOMPARE(swf::signedBitCount(value), bits);
}

void TestSwf::rect_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QByteArray>("expected");
    // Nbits 00000, then four empty fields, padded: 00000|000
    QTest::newRow("0 x 0") << 0 << 0 << bytes({0x00});
    // 96 x 47 px = 1920 x 940 twips, Nbits 12:
    // 01100 | xMin 000000000000 | xMax 011110000000 | yMin 000000000000 |
    // yMax 001110101100 | pad 000
    // = 01100000 00000000 00111100 00000000 00000000 00011101 01100000
    QTest::newRow("96 x 47") << 96 << 47 << bytes({0x60, 0x00, 0x3C, 0x00, 0x00, 0x1D, 0x60});
    // 4000 x 4000 px = 80000 twips, Nbits 18:
    // 10010 | 18 x 0 | 010011100010000000 | 18 x 0 | 010011100010000000 | pad 000
    QTest::newRow("4000 x 4000") << 4000 << 4000
                                 << bytes({0x90, 0x00, 0x00, 0x9C, 0x40, 0x00, 0x00, 0x09, 0xC4, 0x00});
    // Taller than wide: the bit count comes from the height.
    // 1 x 100 px = 20 x 2000 twips, Nbits 12 (2000 needs 11 bits and a sign):
    // 01100 | xMin 000000000000 | xMax 000000010100 | yMin 000000000000 |
    // yMax 011111010000 | pad 000
    // = 01100000 00000000 00000000 10100000 00000000 00111110 10000000
    QTest::newRow("1 x 100") << 1 << 100 << bytes({0x60, 0x00, 0x00, 0xA0, 0x00, 0x3E, 0x80});
    // The same turned: 01100 | 0 | 011111010000 | 0 | 000000010100 | pad 000
    QTest::newRow("100 x 1") << 100 << 1 << bytes({0x60, 0x00, 0x3E, 0x80, 0x00, 0x00, 0xA0});
}

void TestSwf::rect()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QByteArray, expected);
    QByteArray out;
    swf::writeRect(out, swf::Rect{{}, swf::Twips::fromPixels(width), {}, swf::Twips::fromPixels(height)});
    QCOMPARE(out.toHex(' '), expected.toHex(' '));
}

void TestSwf::matrix_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("expected");
    // HasScale 1 | NScaleBits 10110 (22) | ScaleX 20.0 = 0x140000 as
    // 0101000000000000000000 | ScaleY the same | HasRotate 0 | NTranslateBits 00000
    // = 11011001 01000000 00000000 00000101 00000000 00000000 00000000
    QTest::newRow("bitmap fill, scale 20") << 0 << bytes({0xD9, 0x40, 0x00, 0x05, 0x00, 0x00, 0x00});
    // HasScale 0 | HasRotate 0 | NTranslateBits 00000 | pad 0
    QTest::newRow("identity") << 1 << bytes({0x00});
    // (10, 5) px = (200, 100) twips: 0 | 0 | 01001 (9) | 011001000 | 001100100 | pad 0000
    // = 00010010 11001000 00110010 00000000
    QTest::newRow("translate 10, 5") << 2 << bytes({0x12, 0xC8, 0x32, 0x00});
}

void TestSwf::matrix()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, expected);
    const swf::Matrix m = kind == 0   ? swf::Matrix::bitmapFill()
                          : kind == 1 ? swf::Matrix::identity()
                                      : swf::Matrix::translation(swf::Twips::fromPixels(10), swf::Twips::fromPixels(5));
    QByteArray out;
    swf::writeMatrix(out, m);
    QCOMPARE(out.toHex(' '), expected.toHex(' '));
}

void TestSwf::tagHeader_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("forceLong");
    QTest::addColumn<QByteArray>("expected");
    // UI16 little-endian: code << 6 | length
    QTest::newRow("ShowFrame, empty") << 1 << 0 << false << bytes({0x40, 0x00});
    QTest::newRow("SetBackgroundColor, 3") << 9 << 3 << false << bytes({0x43, 0x02});
    // 2 << 6 | 62 = 0xBE
    QTest::newRow("62 bytes: short") << 2 << 62 << false << bytes({0xBE, 0x00});
    // 2 << 6 | 0x3F = 0xBF, then UI32 63
    QTest::newRow("63 bytes: long") << 2 << 63 << false << bytes({0xBF, 0x00, 0x3F, 0x00, 0x00, 0x00});
    // 21 << 6 | 0x3F = 0x57F, UI32 10
    QTest::newRow("bitmap, 10 bytes, long") << 21 << 10 << true << bytes({0x7F, 0x05, 0x0A, 0x00, 0x00, 0x00});
    QTest::newRow("70000 bytes") << 36 << 70000 << false << bytes({0x3F, 0x09, 0x70, 0x11, 0x01, 0x00});
}

void TestSwf::tagHeader()
{
    QFETCH(int, code);
    QFETCH(int, length);
    QFETCH(bool, forceLong);
    QFETCH(QByteArray, expected);
    QByteArray out;
    swf::writeTagHeader(out, static_cast<swf::TagCode>(code), static_cast<std::uint32_t>(length),
                        forceLong ? swf::HeaderForm::Long : swf::HeaderForm::Shortest);
    QCOMPARE(out.toHex(' '), expected.toHex(' '));
}

void TestSwf::bitmapTagsTakeTheLongHeader()
{
    QByteArray out;
    swf::writeTag(out, swf::DefineBitsJpeg2{7, bytes({0xFF, 0xD8, 0xFF, 0xD9})});
    // 21 << 6 | 0x3F, length 6, id 7, the stream
    QCOMPARE(out.toHex(' '), bytes({0x7F, 0x05, 0x06, 0, 0, 0, 0x07, 0x00, 0xFF, 0xD8, 0xFF, 0xD9}).toHex(' '));

    out.clear();
    swf::writeTag(out, swf::DefineBitsLossless2{3, 2, 1, 2, bytes({0xAA})});
    // 36 << 6 | 0x3F = 0x93F, length 9, id 3, format 3, width 2, height 1, table size 2 - 1, data
    QCOMPARE(out.toHex(' '), bytes({0x3F, 0x09, 0x09, 0, 0, 0, 0x03, 0x00, 0x03, 0x02, 0x00, 0x01, 0x00, 0x01, 0xAA})
                                 .toHex(' '));

    out.clear();
    swf::writeTag(out, swf::DefineBitsLossless{4, 5, 6, 256, bytes({0xBB, 0xCC})});
    // 20 << 6 | 0x3F = 0x53F, length 10, id 4, format 3, width 5, height 6, table size 256 - 1, data
    QCOMPARE(out.toHex(' '),
             bytes({0x3F, 0x05, 0x0A, 0, 0, 0, 0x04, 0x00, 0x03, 0x05, 0x00, 0x06, 0x00, 0xFF, 0xBB, 0xCC}).toHex(' '));

    out.clear();
    swf::writeTag(out, swf::SetBackgroundColor{swf::Rgb{0x12, 0x34, 0x56}});
    QCOMPARE(out.toHex(' '), bytes({0x43, 0x02, 0x12, 0x34, 0x56}).toHex(' '));
}

void TestSwf::actions_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("expected");
    // ActionPush 0x96, UI16 length 4, type 0 (string), "ab", NUL
    QTest::newRow("PushString") << 0 << bytes({0x96, 0x04, 0x00, 0x00, 'a', 'b', 0x00});
    // UTF-8: U+00E9 is C3 A9
    QTest::newRow("PushString UTF-8") << 1 << bytes({0x96, 0x04, 0x00, 0x00, 0xC3, 0xA9, 0x00});
    // one push of name and value, then ActionSetVariable 0x1D
    QTest::newRow("SetVariable") << 2 << bytes({0x96, 0x06, 0x00, 0x00, 'n', 0x00, 0x00, 'v', 0x00, 0x1D});
    QTest::newRow("SetVariable to empty") << 3 << bytes({0x96, 0x05, 0x00, 0x00, 'n', 0x00, 0x00, 0x00, 0x1D});
    // ActionSetTarget 0x8B, length 1, the empty name's NUL
    QTest::newRow("SetTarget empty") << 4 << bytes({0x8B, 0x01, 0x00, 0x00});
    QTest::newRow("SetTarget named") << 5 << bytes({0x8B, 0x03, 0x00, '/', 'a', 0x00});
    // ActionGetURL2 0x9A, length 1, flags: players read the method from the
    // two low bits, so 0x02 is POST to a window, variables sent
    QTest::newRow("SingleAction 154, 2") << 6 << bytes({0x9A, 0x01, 0x00, 0x02});
    // ActionStop 0x07 has no body
    QTest::newRow("SingleAction 7") << 7 << bytes({0x07});
}

void TestSwf::actions()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, expected);
    swf::SWFAction action(swf::EActionCondition::CondOverDownToOverUp);
    switch (kind) {
    case 0: action.PushString(QStringLiteral("ab")); break;
    case 1: action.PushString(QStringLiteral("\u00e9")); break;
    case 2: action.SetVariable(QStringLiteral("n"), QStringLiteral("v")); break;
    case 3: action.SetVariable(QStringLiteral("n"), QString()); break;
    case 4: action.SetTarget(QString()); break;
    case 5: action.SetTarget(QStringLiteral("/a")); break;
    case 6: action.SingleAction(154); action.SingleAction(2); break;
    case 7: action.SingleAction(7); break;
    }
    // ActionEndFlag closes every list
    QCOMPARE(action.encoded().toHex(' '), (expected + bytes({0x00})).toHex(' '));
}

void TestSwf::actionListOfTheButton()
{
    QCOMPARE(swf::GetUrl2::postToWindow().flags(), std::uint8_t(0x02));
    QCOMPARE(swf::GetUrl2::fromFlags(0x02).method, swf::GetUrl2::Method::Post);
    QCOMPARE(swf::GetUrl2::fromFlags(0x01).method, swf::GetUrl2::Method::Get);
    QVERIFY(swf::GetUrl2::fromFlags(0x40).loadTarget);
    QVERIFY(swf::GetUrl2::fromFlags(0x80).loadVariables);
    // Release of a click: bit 3 of the 16-bit condition field (OverDownToOverUp).
    QCOMPARE(static_cast<int>(swf::EActionCondition::CondOverDownToOverUp), 7);
    QCOMPARE(swf::conditionBits(swf::EActionCondition::CondOverDownToOverUp), std::uint16_t(0x0008));
    QCOMPARE(swf::conditionBits(swf::EActionCondition::CondIdleToOverUp), std::uint16_t(0x0001));
    QCOMPARE(swf::conditionBits(swf::EActionCondition::CondOverDownToIdle), std::uint16_t(0x0100));
}

void TestSwf::actionTextWithNulIsRefused()
{
    swf::SWFAction action(swf::EActionCondition::CondOverDownToOverUp);
    action.SetVariable(QStringLiteral("a"), QStringLiteral("b") + QChar(0) + QStringLiteral("c"));
    QVERIFY_THROWS_EXCEPTION(swf::Error, (void)action.encoded());
}

void TestSwf::actionRecordBound_data()
{
    // A Push of one string: type byte 0, the string, its NUL.
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("written");
    QTest::newRow("a body of 65,535 bytes") << 65533 << true;
    QTest::newRow("a body of 65,536 bytes") << 65534 << false;
}

void TestSwf::actionRecordBound()
{
    QFETCH(int, length);
    QFETCH(bool, written);
    swf::SWFAction action(swf::EActionCondition::CondOverDownToOverUp);
    action.PushString(QString(length, u'p'));
    try {
        const QByteArray bytes = action.encoded();
        QVERIFY2(written, "a record over 65,535 bytes was written");
        // 0x96, UI16 length 0xFFFF, type 0, the string, NUL, then ActionEnd.
        QCOMPARE(bytes.size(), 3 + 65535 + 1);
        QCOMPARE(bytes.left(4).toHex(), QByteArray("96ffff00"));
        QCOMPARE(bytes.right(2).toHex(), QByteArray("0000"));
    } catch (const swf::Error &error) {
        QVERIFY2(!written, error.what());
        QCOMPARE(QString::fromUtf8(error.what()),
                 QStringLiteral("An action of the button is 65536 bytes long; the SWF format allows at most 65,535"));
    }
}

// A picture taller than wide: the stage and the shape keep its height.
void TestSwf::tallMovieKeepsItsHeight()
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("tall.jpg"));
    QVERIFY(writeFile(picture, jpegBytes(patternImage(1, 100))));
    const QString output = dir.filePath(QStringLiteral("tall.swf"));
    movieWithImage(picture, 1, 100).CreateMovie(output);
    const Movie movie = readMovie(readFile(output));
    QVERIFY2(movie.ok, qPrintable(movie.problem));
    // The 1 x 100 RECT of the table above, after the eight bytes of signature, version and length.
    const QByteArray tall = bytes({0x60, 0x00, 0x00, 0xA0, 0x00, 0x3E, 0x80});
    QCOMPARE(movie.plain.mid(8, tall.size()).toHex(' '), tall.toHex(' '));
    const Tag *shape = movie.find(2); // DefineShape: its id, then its bounds
    QVERIFY(shape);
    QCOMPARE(shape->body.mid(2, tall.size()).toHex(' '), tall.toHex(' '));
}

// Deflating a small movie of noise saves nothing: it stays FWS, no larger
// than its uncompressed form. The noise is a GIF's: random colours, random
// pixels, whose zlib stream deflating cannot shrink; the movie has no actions.
void TestSwf::smallNoiseStaysUncompressed()
{
    std::uint32_t seed = 7;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<GifByteType>(seed >> 24);
    };
    std::vector<GifColorType> palette(256);
    for (GifColorType &colour : palette)
        colour = {next(), next(), next()};
    const int side = 150;
    std::vector<GifByteType> indices(side * side);
    for (GifByteType &index : indices)
        index = next();
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("noise.gif"));
    QVERIFY(writeGif(picture, side, side, palette, indices));

    swf::SWFMovie movie(side, side, 1.0, swf::Rgb{});
    swf::SWFFrame frame(movie);
    const swf::SWFImage image(QPointF(0, 0), picture);
    frame.AddObject(image, 1);
    movie.AddFrame(frame);
    const QByteArray plain = movie.uncompressedBytes();
    QVERIFY(plain.size() < swf::CompressionTrialLimit); // so deflating is tried
    QVERIFY(8 + swf::deflateBest(plain.mid(8)).size() >= plain.size()); // so deflating saves nothing
    const QByteArray file = movie.bytes();
    QVERIFY2(file.startsWith("FWS"), file.left(3).constData());
    QCOMPARE(file.size(), plain.size());
    QVERIFY(file == plain);
}

void TestSwf::getUrl2WithoutItsByteIsAProgrammersError()
{
    swf::SWFAction action(swf::EActionCondition::CondOverDownToOverUp);
    action.SingleAction(154);
    QVERIFY_THROWS_EXCEPTION(std::logic_error, (void)action.actions());
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, action.SingleAction(2), action.SingleAction(0x96));
}

void TestSwf::edgesAreSplit_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("edgeCount");
    QTest::newRow("96 x 47: four edges") << 96 << 47 << 4;
    QTest::newRow("3276 px = 65520 twips: still four") << 3276 << 3276 << 4;
    QTest::newRow("3277 px = 65540 twips: split") << 3277 << 10 << 6;
    QTest::newRow("4000 x 4000: two pieces a side") << 4000 << 4000 << 8;
    QTest::newRow("8191 x 1: three pieces across") << 8191 << 1 << 8;
}

void TestSwf::edgesAreSplit()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, edgeCount);
    const auto edges = swf::rectangleEdges(swf::Twips::fromPixels(width), swf::Twips::fromPixels(height));
    QCOMPARE(int(edges.size()), edgeCount);
    std::int64_t x = 0, y = 0, maxX = 0, maxY = 0;
    for (const auto &edge : edges) {
        QVERIFY(std::abs(edge.dx) <= swf::MaxEdgeTwips && std::abs(edge.dy) <= swf::MaxEdgeTwips);
        QVERIFY(edge.dx == 0 || edge.dy == 0);
        x += edge.dx;
        y += edge.dy;
        QVERIFY(x >= 0 && y >= 0);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    QCOMPARE(x, 0); // the outline closes
    QCOMPARE(y, 0);
    QCOMPARE(maxX, std::int64_t(width) * 20);
    QCOMPARE(maxY, std::int64_t(height) * 20);
}

void TestSwf::writtenShapeCloses_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("96 x 47") << 96 << 47;
    QTest::newRow("4000 x 4000") << 4000 << 4000;
    QTest::newRow("8191 x 2048") << 8191 << 2048;
}

void TestSwf::writtenShapeCloses()
{
    QFETCH(int, width);
    QFETCH(int, height);
    const swf::Twips w = swf::Twips::fromPixels(width), h = swf::Twips::fromPixels(height);
    QByteArray out;
    swf::writeTag(out, swf::DefineShape{2, swf::Rect{{}, w, {}, h}, 1, swf::Matrix::bitmapFill(),
                                        swf::rectangleEdges(w, h)});
    const std::uint16_t header = u16(out, 0);
    QCOMPARE(header >> 6, 2);
    const qsizetype headerLength = (header & 0x3F) == 0x3F ? 6 : 2;
    const QByteArray body = out.mid(headerLength);
    QCOMPARE(qsizetype((header & 0x3F) == 0x3F ? u32(out, 2) : (header & 0x3F)), body.size());
    bool ended = false;
    const std::vector<Edge> edges = shapeEdges(body, &ended);
    QVERIFY(ended);
    std::int64_t x = 0, y = 0, perimeter = 0;
    for (const Edge &edge : edges) {
        QVERIFY(std::abs(edge.dx) <= 65535 && std::abs(edge.dy) <= 65535);
        x += edge.dx;
        y += edge.dy;
        perimeter += std::abs(edge.dx) + std::abs(edge.dy);
    }
    QCOMPARE(x, 0);
    QCOMPARE(y, 0);
    QCOMPARE(perimeter, 2 * (std::int64_t(w.value) + h.value));
}

namespace {

// The JPEG with every segment of one kind before its first scan taken out.
QByteArray withoutSegments(const QByteArray &jpeg, unsigned char marker)
{
    QByteArray out = jpeg.left(2);
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[at + 1]) != 0xDA) {
        const qsizetype length = (static_cast<unsigned char>(jpeg[at + 2]) << 8) | static_cast<unsigned char>(jpeg[at + 3]);
        if (static_cast<unsigned char>(jpeg[at + 1]) != marker)
            out += jpeg.mid(at, 2 + length);
        at += 2 + length;
    }
    return out + jpeg.mid(at);
}

// Where the entropy-coded data of the first scan begins.
qsizetype firstScanData(const QByteArray &jpeg)
{
    const qsizetype sos = jpeg.indexOf("\xFF\xDA");
    return sos + 2 + ((static_cast<unsigned char>(jpeg[sos + 2]) << 8) | static_cast<unsigned char>(jpeg[sos + 3]));
}

} // namespace

void TestSwf::pictureErrors_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content"); // "<dir>": a folder of that name; "<none>": no file
    QTest::addColumn<QString>("reason");

    const QByteArray jpeg = jpegBytes(patternImage(40, 30));
    QTest::newRow("missing file") << "missing.jpg" << QByteArray("<none>") << "does not exist";
    QTest::newRow("text file named .jpg") << "notes.jpg" << QByteArray("Hello, this is text.\r\n")
                                          << "not a JPEG or GIF";
    QTest::newRow("PNG named .gif") << "p.gif" << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                                    << "not a JPEG or GIF";
    QTest::newRow("zero-byte file") << "empty.jpg" << QByteArray() << "empty";
    QTest::newRow("JPEG cut in half") << "half.jpg" << jpeg.left(jpeg.size() / 2) << "damaged or cut short";
    QTest::newRow("JPEG cut in its header") << "head.jpg" << jpeg.left(40) << "damaged or cut short";
    QTest::newRow("JPEG without EOI") << "noeoi.jpg" << jpeg.left(jpeg.size() - 2) << "damaged or cut short";
    // What a decoder needs, checked without decoding: a frame no larger than
    // its scans can fill (at least a bit for each 8 x 8 block), the tables,
    // a scan that reaches its end marker.
    QByteArray lying = jpeg;
    const qsizetype sof = lying.indexOf("\xFF\xC0");
    lying[sof + 5] = char(4000 >> 8); // height
    lying[sof + 6] = char(4000 & 0xFF);
    lying[sof + 7] = char(4000 >> 8); // width
    lying[sof + 8] = char(4000 & 0xFF);
    QTest::newRow("JPEG claiming 4000 x 4000") << "lying.jpg" << lying << "damaged or cut short";
    QTest::newRow("JPEG scan cut, end marker put back")
        << "cutscan.jpg" << jpeg.left(firstScanData(jpeg) + 1) + QByteArray("\xFF\xD9") << "damaged or cut short";
    QTest::newRow("JPEG without quantisation tables") << "nodqt.jpg" << withoutSegments(jpeg, 0xDB)
                                                      << "damaged or cut short";
    QTest::newRow("JPEG without Huffman tables") << "nodht.jpg" << withoutSegments(jpeg, 0xC4)
                                                 << "damaged or cut short";
    QTest::newRow("JPEG 6000 x 4000") << "big.jpg" << jpegHeaderOnly(6000, 4000) << "larger than Flash players show";
    QTest::newRow("JPEG 8192 x 1") << "wide.jpg" << jpegHeaderOnly(8192, 1)
                                   << "the picture is 8192 x 1 pixels, larger than Flash players show "
                                      "(at most 8191 pixels on a side and 16,777,215 pixels in all)";
    QTest::newRow("CMYK JPEG") << "cmyk.jpg" << jpegHeaderOnly(10, 10, 4) << "CMYK";
    QByteArray twelveBit = jpegHeaderOnly(10, 10);
    twelveBit[6] = 12; // SOF0 sample precision
    QTest::newRow("12-bit JPEG") << "deep.jpg" << twelveBit << "12-bit samples";
    QByteArray arithmetic = jpegHeaderOnly(10, 10);
    arithmetic[3] = char(0xC9); // SOF9: arithmetic coding
    QTest::newRow("arithmetic-coded JPEG") << "arith.jpg" << arithmetic << "coding that Flash players do not show";
    QTest::newRow("JPEG of zero height") << "zero.jpg" << jpegHeaderOnly(10, 0) << "no pixels";
    // GIF89a, screen 9000 (0x2328) x 10, no colour table, trailer
    QTest::newRow("GIF 9000 x 10") << "big.gif"
                                   << (QByteArray("GIF89a") + bytes({0x28, 0x23, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x3B}))
                                   << "larger than Flash players show";
    // GIF89a, 2 x 2, a two-colour table, then nothing
    QTest::newRow("GIF cut after its table")
        << "cut.gif" << (QByteArray("GIF89a") + bytes({0x02, 0x00, 0x02, 0x00, 0x80, 0x00, 0x00, 0, 0, 0, 255, 255, 255}))
        << "damaged or cut short";
    QTest::newRow("folder named x.jpg") << "x.jpg" << QByteArray("<dir>") << "folder";
    QTest::newRow("no name") << "" << QByteArray("<none>") << "no file name";
}

void TestSwf::pictureErrors()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = fileName.isEmpty() ? QString() : dir.filePath(fileName);
    if (content == "<dir>")
        QVERIFY(QDir().mkdir(path));
    else if (content != "<none>")
        QVERIFY(writeFile(path, content));
    const QString output = dir.filePath(QStringLiteral("out.swf"));

    try {
        const swf::SWFMovie movie = movieWithImage(path, 40, 30);
        movie.CreateMovie(output);
        QFAIL("no error for a picture that cannot be shown");
    } catch (const swf::Error &error) {
        const QString message = error.message();
        QVERIFY2(message.contains(reason), qPrintable(message));
        if (!fileName.isEmpty())
            QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
    }
    QVERIFY(!QFile::exists(output));
}

// A camera file that carries a second picture after the first one's end
// marker: only the first goes into the movie.
void TestSwf::onlyTheFirstPictureIsKept()
{
    const QByteArray first = jpegBytes(patternImage(40, 30));
    const QByteArray second = jpegBytes(patternImage(16, 16));
    const swf::JpegInfo info = swf::readJpeg(first + second, QStringLiteral("camera.jpg"));
    QCOMPARE(info.width, 40);
    QVERIFY(info.stripped == first);
    const QByteArray progressive = jpegBytes(patternImage(64, 32), 80, true);
    QVERIFY(swf::readJpeg(progressive + first, QStringLiteral("camera.jpg")).stripped == progressive);
}

void TestSwf::progressiveJpegIsAccepted()
{
    const QByteArray jpeg = jpegBytes(patternImage(64, 32), 80, true);
    const swf::Picture picture = swf::decodePicture(jpeg, QStringLiteral("p.jpg"));
    QCOMPARE(picture.width, 64);
    QCOMPARE(picture.height, 32);
    QVERIFY(swf::readJpeg(jpeg, QStringLiteral("p.jpg")).progressive);
}

void TestSwf::jpegGoesInUnchanged()
{
    const QByteArray plain = jpegBytes(patternImage(96, 47));
    // Metadata that decoders never read (Exif in APP1, a comment, XMP in
    // APP1, APP15) is left out; APP14 (Adobe) stays. A byte after EOI too.
    const QByteArray adobe = bytes({'A', 'd', 'o', 'b', 'e', 0x00, 0x64, 0, 0, 0, 0, 0x01});
    QByteArray decorated = withSegment(plain, 0xEE, adobe);
    decorated = withSegment(decorated, 0xFE, "made by a test");
    decorated = withSegment(decorated, 0xE1, QByteArray("Exif\0\0MM", 8) + QByteArray(300, 'x'));
    decorated = withSegment(decorated, 0xEF, "x");
    decorated += bytes({0x00});
    const QByteArray expected = withSegment(plain, 0xEE, adobe);

    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("b.jpg"));
    QVERIFY(writeFile(picture, decorated));
    const QString output = dir.filePath(QStringLiteral("b.swf"));
    movieWithImage(picture, 96, 47).CreateMovie(output);

    const Movie movie = readMovie(readFile(output));
    QVERIFY2(movie.ok, qPrintable(movie.problem));
    const Tag *bits = movie.find(21);
    QVERIFY(bits);
    QVERIFY(bits->longHeader);
    QCOMPARE(u16(bits->body, 0), std::uint16_t(1));
    QVERIFY(bits->body.mid(2) == expected);

    // Without metadata the stream is taken byte for byte.
    QVERIFY(swf::readJpeg(plain, QStringLiteral("b.jpg")).stripped == plain);
}

// Any marker may follow fill bytes (0xFF); those before the end marker stay
// with it, and what follows it is left out.
void TestSwf::fillBytesBeforeTheEndMarker()
{
    const QByteArray plain = jpegBytes(patternImage(40, 30));
    QVERIFY(plain.endsWith("\xFF\xD9"));
    const QByteArray filled = plain.chopped(2) + "\xFF\xFF\xFF\xD9";
    QVERIFY(swf::readJpeg(filled, QStringLiteral("f.jpg")).stripped == filled);
    QVERIFY(swf::readJpeg(filled + "\x00\x01", QStringLiteral("f.jpg")).stripped == filled);
}

void TestSwf::gifIsStoredColourMapped_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("transparent");
    QTest::addColumn<bool>("interlace");
    QTest::newRow("5 x 3, transparent 2") << 5 << 3 << 2 << false;
    QTest::newRow("8 x 4, opaque") << 8 << 4 << -1 << false;
    QTest::newRow("7 x 13 interlaced") << 7 << 13 << 0 << true;
}

void TestSwf::gifIsStoredColourMapped()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, transparent);
    QFETCH(bool, interlace);
    const std::vector<GifColorType> palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 30}};
    std::vector<GifByteType> indices;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            indices.push_back(static_cast<GifByteType>((x + 2 * y) % 4));
    QTemporaryDir dir;
    const QString gif = dir.filePath(QStringLiteral("p.gif"));
    QVERIFY(writeGif(gif, width, height, palette, indices, transparent < 0 ? NO_TRANSPARENT_COLOR : transparent,
                     interlace));
    const QString output = dir.filePath(QStringLiteral("p.swf"));
    movieWithImage(gif, width, height).CreateMovie(output);

    const Movie movie = readMovie(readFile(output));
    QVERIFY2(movie.ok, qPrintable(movie.problem));
    QVERIFY(!movie.find(21));
    // With a transparent colour DefineBitsLossless2 (RGBA table), else DefineBitsLossless (RGB).
    QVERIFY(!movie.find(transparent >= 0 ? 20 : 36));
    const Tag *bits = movie.find(transparent >= 0 ? 36 : 20);
    QVERIFY(bits);
    QVERIFY(bits->longHeader);
    const QByteArray &b = bits->body;
    QCOMPARE(static_cast<int>(b.at(2)), 3); // 8-bit colour-mapped
    QCOMPARE(int(u16(b, 3)), width);
    QCOMPARE(int(u16(b, 5)), height);
    QCOMPARE(static_cast<unsigned char>(b.at(7)) + 1, 4); // the GIF's own four colours

    const int entryBytes = transparent >= 0 ? 4 : 3;
    const int stride = (width + 3) / 4 * 4;
    const QByteArray raw = inflate(b.mid(8), entryBytes * 4 + stride * height);
    QVERIFY(!raw.isEmpty());
    const QString tableProblem = colourTableProblem(raw, entryBytes, 4, palette, transparent);
    QVERIFY2(tableProblem.isEmpty(), qPrintable(tableProblem));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < stride; ++x) {
            const int value = static_cast<unsigned char>(raw.at(entryBytes * 4 + y * stride + x));
            QCOMPARE(value, x < width ? int(indices[y * width + x]) : 0); // padding is zero
        }
    }
}

// The bitmap tag follows the GIF: DefineBitsLossless (RGB table) without a
// transparent colour, DefineBitsLossless2 (RGBA) with one. Its pixels are
// deflated at level 9 where matches pay for the time, by entropy coding
// alone (or with runs of one colour) where that saves as much for less, and
// stored where nothing gains; never larger than stored.
void TestSwf::gifBitmapForms_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("screenWidth"); // the GIF's picture area; its image covers the top-left part
    QTest::addColumn<int>("screenHeight");
    QTest::addColumn<int>("colours");
    QTest::addColumn<int>("transparent");
    QTest::addColumn<Pixels>("pixels");
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("tableColours");
    QTest::addColumn<Packed>("packed");

    QTest::newRow("opaque, smooth") << 400 << 300 << 400 << 300 << 256 << -1 << Pixels::Smooth << 20 << 256
                                    << Packed::Level9;
    QTest::newRow("transparent, smooth") << 400 << 300 << 400 << 300 << 256 << 5 << Pixels::Smooth << 36 << 256
                                         << Packed::Level9;
    QTest::newRow("opaque, noise") << 500 << 400 << 500 << 400 << 256 << -1 << Pixels::Noise << 20 << 256
                                   << Packed::Stored;
    QTest::newRow("transparent, noise") << 500 << 400 << 500 << 400 << 256 << 0 << Pixels::Noise << 36 << 256
                                        << Packed::Stored;
    // Sixteen colours in random order: half of each byte is entropy coded
    // away, and matches add next to nothing.
    QTest::newRow("opaque, noise of 16 colours") << 500 << 400 << 500 << 400 << 16 << -1 << Pixels::Noise << 20 << 16
                                                 << Packed::EntropyOnly;
    // 240 colours (a table of 256): deflate saves under 1/64, all of it by
    // entropy coding.
    QTest::newRow("opaque, noise of 240 colours, 1000 x 1000")
        << 1000 << 1000 << 1000 << 1000 << 240 << -1 << Pixels::Noise << 20 << 256 << Packed::EntropyOnly;
    // The band is one run of one colour; the noise is incompressible.
    QTest::newRow("opaque, noise around a flat band") << 500 << 400 << 500 << 400 << 256 << -1 << Pixels::NoiseAroundFlat
                                                      << 20 << 256 << Packed::RunLength;
    // Rows longer than a small sample of the picture: only whole rows show the repeat.
    QTest::newRow("opaque, a noisy row repeated, 5000 wide")
        << 5000 << 30 << 5000 << 30 << 256 << -1 << Pixels::RepeatedNoisyRow << 20 << 256 << Packed::Level9;
    // What the image leaves uncovered shows the page: a transparent colour
    // added after the GIF's own, or the background colour when 256 are taken.
    QTest::newRow("image smaller than the picture, 16 colours")
        << 300 << 250 << 320 << 260 << 16 << -1 << Pixels::Smooth << 36 << 17 << Packed::Level9;
    QTest::newRow("image smaller than the picture, 256 colours")
        << 300 << 250 << 320 << 260 << 256 << -1 << Pixels::Smooth << 20 << 256 << Packed::Level9;
}

void TestSwf::gifBitmapForms()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, screenWidth);
    QFETCH(int, screenHeight);
    QFETCH(int, colours);
    QFETCH(int, transparent);
    QFETCH(Pixels, pixels);
    QFETCH(int, tag);
    QFETCH(int, tableColours);
    QFETCH(Packed, packed);

    std::vector<GifColorType> palette;
    for (int i = 0; i < colours; ++i)
        palette.push_back({GifByteType(i), GifByteType(255 - i), GifByteType(i * 7)});
    const std::vector<GifByteType> indices = pixelIndices(pixels, width, height, colours);
    QTemporaryDir dir;
    const QString gif = dir.filePath(QStringLiteral("p.gif"));
    QVERIFY(writeGif(gif, width, height, palette, indices, transparent < 0 ? NO_TRANSPARENT_COLOR : transparent));
    if (screenWidth != width || screenHeight != height) {
        // The logical screen's size, after "GIF89a"; the image stays at (0, 0).
        QByteArray file = readFile(gif);
        file.replace(6, 4, bytes({screenWidth & 0xFF, screenWidth >> 8, screenHeight & 0xFF, screenHeight >> 8}));
        QVERIFY(writeFile(gif, file));
    }
    const QString output = dir.filePath(QStringLiteral("p.swf"));
    movieWithImage(gif, screenWidth, screenHeight).CreateMovie(output);

    const Movie movie = readMovie(readFile(output));
    QVERIFY2(movie.ok, qPrintable(movie.problem));
    QVERIFY(!movie.find(tag == 20 ? 36 : 20));
    const Tag *bits = movie.find(tag);
    QVERIFY(bits);
    const QByteArray &b = bits->body;
    QCOMPARE(static_cast<int>(b.at(2)), 3); // 8-bit colour-mapped
    QCOMPARE(int(u16(b, 3)), screenWidth);
    QCOMPARE(int(u16(b, 5)), screenHeight);
    QCOMPARE(static_cast<unsigned char>(b.at(7)) + 1, tableColours);

    // The colour table (RGB or RGBA), then rows padded to 4 bytes with zeros.
    const int entryBytes = tag == 20 ? 3 : 4;
    const qsizetype stride = (screenWidth + 3) / 4 * 4;
    const qsizetype tableBytes = qsizetype(entryBytes) * tableColours;
    const QByteArray zlib = b.mid(8);
    const QByteArray raw = inflate(zlib, tableBytes + stride * screenHeight);
    QVERIFY(!raw.isEmpty());
    const QString tableProblem = colourTableProblem(raw, entryBytes, tableColours, palette, transparent);
    QVERIFY2(tableProblem.isEmpty(), qPrintable(tableProblem));
    const auto *data = reinterpret_cast<const unsigned char *>(raw.constData());
    const int uncovered = tableColours > colours ? colours : 0; // the added colour, else the background (0)
    for (int y = 0; y < screenHeight; ++y) {
        for (int x = 0; x < stride; ++x) {
            const int expected = x >= screenWidth                 ? 0
                                 : x < width && y < height ? int(indices[std::size_t(y) * width + x])
                                                           : uncovered;
            const int value = data[tableBytes + y * stride + x];
            if (value != expected)
                QFAIL(qPrintable(QStringLiteral("pixel %1, %2 is %3, not %4").arg(x).arg(y).arg(value).arg(expected)));
        }
    }

    QVERIFY2(zlib.size() <= storedSize(raw.size()), qPrintable(QString::number(zlib.size())));
    switch (packed) {
    case Packed::Stored: QVERIFY2(storedOnly(zlib, raw.size()), qPrintable(zlib.left(8).toHex(' '))); break;
    case Packed::EntropyOnly:
        QVERIFY(zlib == deflatedWith(raw, Z_HUFFMAN_ONLY) || zlib == deflatedWith(raw, Z_RLE));
        break;
    case Packed::RunLength: QVERIFY(zlib == deflatedWith(raw, Z_RLE)); break;
    case Packed::Level9: QVERIFY(zlib == deflatedAtLevel9(raw)); break;
    }
    if (packed != Packed::Stored)
        QVERIFY(zlib.size() < storedSize(raw.size()));
}

void TestSwf::movieStructure()
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("b.jpg"));
    QVERIFY(writeFile(picture, jpegBytes(patternImage(96, 47))));
    const QString output = dir.filePath(QStringLiteral("b.swf"));
    movieWithImage(picture, 96, 47).CreateMovie(output);
    const QByteArray file = readFile(output);
    const Movie movie = readMovie(file);
    QVERIFY2(movie.ok, qPrintable(movie.problem));
    QVERIFY(movie.compressed); // a small movie is smaller deflated
    QCOMPARE(movie.version, 8);
    const QByteArray &p = movie.plain;
    QCOMPARE(p.mid(8, 7).toHex(' '), bytes({0x60, 0x00, 0x3C, 0x00, 0x00, 0x1D, 0x60}).toHex(' ')); // 96 x 47
    QCOMPARE(p.mid(15, 4).toHex(' '), bytes({0x00, 0x01, 0x01, 0x00}).toHex(' ')); // 1.0 fps, one frame
    // The same header as the tests' reader takes it apart.
    QCOMPARE(movie.widthTwips(), 96 * 20);
    QCOMPARE(movie.heightTwips(), 47 * 20);
    QCOMPARE(movie.frameRate, std::uint16_t(0x0100));
    QCOMPARE(movie.frameCount, std::uint16_t(1));

    QList<int> codes;
    for (const Tag &tag : movie.tags)
        codes.append(tag.code);
    // FileAttributes, SetBackgroundColor, DefineBitsJPEG2, DefineShape,
    // DefineButton2, PlaceObject2, ShowFrame, End
    QCOMPARE(codes, (QList<int>{69, 9, 21, 2, 34, 26, 1, 0}));
    QCOMPARE(movie.tags[0].body.toHex(' '), bytes({0x01, 0, 0, 0}).toHex(' ')); // UseNetwork
    QCOMPARE(movie.tags[1].body.toHex(' '), bytes({0x12, 0x34, 0x56}).toHex(' '));

    const Tag &button = movie.tags[4];
    QCOMPARE(u16(button.body, 0), std::uint16_t(3));
    QCOMPARE(static_cast<int>(button.body.at(2)), 0); // not a menu
    // ActionOffset 2 + record (states, id, depth, matrix, colour transform) + end flag
    QCOMPARE(u16(button.body, 3), std::uint16_t(2 + 7 + 1));
    // all four states 0x0F, shape 2, depth 1, identity matrix, no colour transform
    QCOMPARE(button.body.mid(5, 7).toHex(' '), bytes({0x0F, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00}).toHex(' '));
    QCOMPARE(static_cast<int>(button.body.at(12)), 0); // CharacterEndFlag
    QCOMPARE(u16(button.body, 13), std::uint16_t(0)); // the last condition record
    const ButtonActions actions = buttonActions(button);
    QCOMPARE(actions.conditions, std::uint16_t(0x0008)); // release
    const auto records = readActions(actions.actions);
    QCOMPARE(int(records.size()), 7);
    QCOMPARE(pushStrings(records[0].payload), QStringList{"https://pay.example/sci_asp/payments.asp?"});
    QCOMPARE(pushStrings(records[1].payload), QStringList{"_blank"});
    QCOMPARE(pushStrings(records[2].payload), (QStringList{"PAYEE_NAME", "Gold Shop"}));
    QCOMPARE(records[3].code, 0x1D);
    QCOMPARE(records[4].code, 0x8B);
    QCOMPARE(records[5].code, 0x9A);
    QCOMPARE(records[5].payload, bytes({0x02}));
    QCOMPARE(records[6].code, 0x00);
    // nothing after ActionEndFlag: the tag ends with the action list
    QCOMPARE(records[0].payload.size() + records[1].payload.size() + records[2].payload.size() + 3 * 3 + 1 +
                 4 + 4 + 1,
             actions.actions.size());

    // PlaceObject2: HasMatrix | HasCharacter, depth 1, the button, identity
    QCOMPARE(movie.tags[5].body.toHex(' '), bytes({0x06, 0x01, 0x00, 0x03, 0x00, 0x00}).toHex(' '));
}

void TestSwf::largeMovieIsStoredUncompressed()
{
    // A scan of random bytes keeps the JPEG above the trial limit, and
    // nothing in it deflates.
    const QByteArray jpeg = jpegOfKind(JpegKind::MinimalTablesNoiseScan, 400, 400, 200'000);
    QVERIFY(jpeg.size() > swf::CompressionTrialLimit);
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("n.jpg"));
    QVERIFY(writeFile(picture, jpeg));
    const QString output = dir.filePath(QStringLiteral("n.swf"));
    movieWithImage(picture, 400, 400).CreateMovie(output);
    const Movie movie = readMovie(readFile(output));
    QVERIFY2(movie.ok, qPrintable(movie.problem));
    QVERIFY(!movie.compressed);
    const Tag *bits = movie.find(21);
    QVERIFY(bits);
    QVERIFY(bits->body.mid(2) == jpeg);

    // The picture's bytes are written as they are held, not copied into
    // one buffer: header pieces, the stream, the remaining tags.
    swf::SWFMovie pieced(400, 400, 1.0, swf::Rgb{});
    swf::SWFFrame frame(pieced);
    const swf::SWFImage object(QPointF(0, 0), picture);
    frame.AddObject(object, 1);
    pieced.AddFrame(frame);
    const std::vector<QByteArray> pieces = pieced.filePieces();
    const QByteArray &held = std::get<swf::JpegPicture>(object.picture()->data).jpeg;
    QCOMPARE(int(pieces.size()), 3);
    QCOMPARE(pieces[1].constData(), held.constData());
    QCOMPARE(pieces[0] + pieces[1] + pieces[2], pieced.bytes());
    QCOMPARE(pieced.bytes(), pieced.uncompressedBytes());
}

// A JPEG movie is CWS only where that is smaller: deflated at level 9 when
// small; when large, the picture's scan packed as a sample of it shows pays
// (stored where it is noise, the rest of the movie still deflated), and
// never larger than the movie deflated whole at level 9.
void TestSwf::jpegMovieForm_data()
{
    QTest::addColumn<JpegKind>("kind");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("scanBytes");
    QTest::addColumn<bool>("withActions");
    QTest::addColumn<bool>("compressed");
    QTest::addColumn<bool>("scanStored"); // its bytes stand in the zlib stream as they are

    QTest::newRow("small, noise-like") << JpegKind::MinimalTablesNoiseScan << 96 << 47 << 6000 << false << false
                                       << false;
    QTest::newRow("large, noise-like") << JpegKind::MinimalTablesNoiseScan << 400 << 400 << 200'000 << false << false
                                       << false;
    // What the players read around the scan deflates well: the button's
    // actions and the encoder's Huffman tables.
    QTest::newRow("large, noise-like scan, standard tables, button")
        << JpegKind::StandardTablesNoiseScan << 400 << 400 << 200'000 << true << true << true;
    QTest::newRow("large, photograph-like, button") << JpegKind::PhotoScan << 800 << 600 << 0 << true << true << false;
}

void TestSwf::jpegMovieForm()
{
    QFETCH(JpegKind, kind);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, scanBytes);
    QFETCH(bool, withActions);
    QFETCH(bool, compressed);
    QFETCH(bool, scanStored);

    const QByteArray jpeg = jpegOfKind(kind, width, height, scanBytes);
    QVERIFY((jpeg.size() > swf::CompressionTrialLimit) == (width > 100));
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("p.jpg"));
    QVERIFY(writeFile(picture, jpeg));
    swf::SWFMovie movie = withActions ? movieWithImage(picture, width, height) : swf::SWFMovie(width, height, 1.0, {});
    if (!withActions) {
        swf::SWFFrame frame(movie);
        frame.AddObject(swf::SWFImage(QPointF(0, 0), picture), 1);
        movie.AddFrame(frame);
    }
    const QByteArray file = movie.bytes();
    const QByteArray plain = movie.uncompressedBytes();

    const Movie read = readMovie(file);
    QVERIFY2(read.ok, qPrintable(read.problem));
    QCOMPARE(read.compressed, compressed);
    QVERIFY(read.plain == plain); // CWS inflates to the very same movie
    const Tag *bits = read.find(21);
    QVERIFY(bits);
    QVERIFY(bits->body.mid(2) == jpeg);
    if (!compressed) {
        QVERIFY(file == plain);
        return;
    }
    QVERIFY(file.size() < plain.size());
    // The peer's rule, level 9 over the whole movie, does no better.
    QVERIFY2(file.size() <= 8 + deflatedAtLevel9(plain.mid(8)).size(),
             qPrintable(QStringLiteral("%1 against %2").arg(file.size()).arg(8 + deflatedAtLevel9(plain.mid(8)).size())));
    const QByteArray scan = jpeg.mid(scanStart(jpeg) + 4096, 16 * 1024);
    QCOMPARE(file.contains(scan), scanStored);
}

void TestSwf::sameInputSameBytes()
{
    QTemporaryDir dir;
    const QString jpeg = dir.filePath(QStringLiteral("b.jpg"));
    QVERIFY(writeFile(jpeg, jpegBytes(patternImage(30, 20))));
    const QString gif = dir.filePath(QStringLiteral("b.gif"));
    std::vector<GifByteType> indices(33 * 9);
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<GifByteType>(i * 7 % 3);
    QVERIFY(writeGif(gif, 33, 9, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, indices, 1));
    for (const QString &picture : {jpeg, gif}) {
        const QString a = dir.filePath(QStringLiteral("a.swf"));
        const QString b = dir.filePath(QStringLiteral("b.swf"));
        movieWithImage(picture, 30, 20).CreateMovie(a);
        movieWithImage(picture, 30, 20).CreateMovie(b);
        QVERIFY(!readFile(a).isEmpty());
        QVERIFY(readFile(a) == readFile(b));
        QVERIFY(movieWithImage(picture, 30, 20).uncompressedBytes() ==
                movieWithImage(picture, 30, 20).uncompressedBytes());
    }
}

// Inputs deflated one after another, each sharing its first bytes with the
// one before or not: each must come out as deflating it alone does, since a
// batch writes the same button the window writes.
void TestSwf::sharedStartGivesTheSameBytes_data()
{
    QTest::addColumn<QList<QByteArray>>("inputs");
    QTest::addColumn<qsizetype>("shared");

    std::mt19937 random(7);
    const auto noise = [&](qsizetype size) {
        QByteArray out(size, Qt::Uninitialized);
        for (char &byte : out)
            byte = static_cast<char>(random() & 0xFF);
        return out;
    };
    const auto text = [](const char *words, int times) { return QByteArray(words).repeated(times); };
    const QByteArray picture = noise(2000) + text("a row that repeats ", 40);
    const QByteArray tail1 = text("PAYEE_NAME Gold Shop ", 3);
    const QByteArray tail2 = text("PAYEE_NAME Silver Shop and more ", 5);

    QTest::newRow("one start, three tails")
        << QList<QByteArray>{picture + tail1, picture + tail2, picture + tail1 + tail2} << picture.size();
    QByteArray changed = picture;
    changed[1000] = static_cast<char>(changed[1000] ^ 1);
    QTest::newRow("a start that differs in one byte, then the first again")
        << QList<QByteArray>{picture + tail1, changed + tail1, picture + tail1} << picture.size();
    // 3,200 bytes take a window of 4 KiB, 4,200 one of 8 KiB.
    const QByteArray start = noise(3000);
    QTest::newRow("a tail that needs a larger window")
        << QList<QByteArray>{start + noise(200), start + noise(1200), start + noise(200)} << start.size();
    QTest::newRow("nothing after the start") << QList<QByteArray>{picture, picture + tail1, picture}
                                             << picture.size();
    QTest::newRow("the start is the whole of a small input")
        << QList<QByteArray>{tail1, tail1 + tail2, tail1} << tail1.size();
    const QByteArray large = noise(70000) + text("end of a large picture ", 100);
    QTest::newRow("past a window of 32 KiB")
        << QList<QByteArray>{large + tail1, large + tail2, large + tail1} << large.size();
}

void TestSwf::sharedStartGivesTheSameBytes()
{
    QFETCH(QList<QByteArray>, inputs);
    QFETCH(qsizetype, shared);
    for (const QByteArray &input : inputs) {
        const QByteArray alone = swf::deflateBest(input);
        QVERIFY(!alone.isEmpty());
        QCOMPARE(swf::deflateBestSharing(input, shared), alone);
    }
}

// Buttons made one after another with one picture, as a batch makes them:
// each is byte for byte the button made alone, right after a button of
// another picture whose start it cannot share; the movies differ only in
// their actions or background, and one has a picture of its own.
void TestSwf::buttonsAfterOneAnotherAsAlone()
{
    QTemporaryDir dir;
    const QString jpeg = dir.filePath(QStringLiteral("b.jpg"));
    QVERIFY(writeFile(jpeg, jpegBytes(patternImage(30, 20))));
    const QString other = dir.filePath(QStringLiteral("c.jpg"));
    QVERIFY(writeFile(other, jpegBytes(patternImage(31, 20))));
    const QString unrelated = dir.filePath(QStringLiteral("d.jpg"));
    QVERIFY(writeFile(unrelated, jpegBytes(patternImage(17, 13))));
    struct Button {
        QString picture;
        QString payee;
        swf::Rgb background;
    };
    const std::vector<Button> buttons = {
        {jpeg, QStringLiteral("Gold Shop"), {1, 2, 3}},
        {jpeg, QStringLiteral("Silver Shop, a longer name than the first"), {1, 2, 3}},
        {jpeg, QStringLiteral("Gold Shop"), {1, 2, 3}},
        {jpeg, QStringLiteral("Gold Shop"), {9, 9, 9}},
        {other, QStringLiteral("Gold Shop"), {9, 9, 9}},
        {jpeg, QStringLiteral("Gold Shop"), {9, 9, 9}},
    };
    const auto movie = [](const Button &button) {
        return movieWithImage(button.picture, 30, 20, button.payee, button.background);
    };
    QList<QByteArray> made;
    for (const Button &button : buttons)
        made << movie(button).bytes();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        (void)movieWithImage(unrelated, 17, 13).bytes();
        const QByteArray alone = movie(buttons[i]).bytes();
        QVERIFY(made[qsizetype(i)].startsWith("CWS"));
        QCOMPARE(made[qsizetype(i)], alone);
        QCOMPARE(swftest::readMovie(alone).plain, movie(buttons[i]).uncompressedBytes());
    }
}

void TestSwf::readOnlyTargetIsKept()
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("b.jpg"));
    QVERIFY(writeFile(picture, jpegBytes(patternImage(30, 20))));
    const QString output = dir.filePath(QStringLiteral("old.swf"));
    const QByteArray earlier("an earlier file");
    QVERIFY(writeFile(output, earlier));
    QVERIFY(QFile::setPermissions(output, QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup | QFile::ReadOther));
    const QStringList before = entries(dir.path());

    try {
        movieWithImage(picture, 30, 20).CreateMovie(output);
        QFAIL("a read-only file was replaced");
    } catch (const swf::Error &error) {
        QVERIFY2(error.message().contains(QDir::toNativeSeparators(output)), qPrintable(error.message()));
        QVERIFY2(error.message().contains(QStringLiteral("read-only")), qPrintable(error.message()));
    }
    QCOMPARE(readFile(output), earlier);
    QCOMPARE(entries(dir.path()), before);
}

void TestSwf::missingFolderIsReported()
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("b.jpg"));
    QVERIFY(writeFile(picture, jpegBytes(patternImage(30, 20))));
    const QString output = dir.filePath(QStringLiteral("no/such/folder/b.swf"));
    QVERIFY_THROWS_EXCEPTION(swf::Error, movieWithImage(picture, 30, 20).CreateMovie(output));
    QCOMPARE(entries(dir.path()), QStringList{"b.jpg"});
}

void TestSwf::readOnlyFolderIsReported()
{
#ifdef Q_OS_UNIX
    if (geteuid() == 0)
        QSKIP("the superuser writes into read-only folders");
#else
    QSKIP("folder permissions are POSIX ones here");
#endif
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("b.jpg"));
    QVERIFY(writeFile(picture, jpegBytes(patternImage(30, 20))));
    const QString folder = dir.filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkdir(folder));
    const QString output = folder + QStringLiteral("/b.swf");
    const swf::SWFMovie movie = movieWithImage(picture, 30, 20);
    const auto createLocked = [&] {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        bool thrown = false;
        try {
            movie.CreateMovie(output);
        } catch (const swf::Error &error) {
            thrown = error.message().contains(QDir::toNativeSeparators(output));
        }
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return thrown;
    };
    // No new movie can be made there.
    QVERIFY(createLocked());
    QVERIFY(entries(folder).isEmpty());
    // An earlier one that may be written is rewritten in place.
    QVERIFY(writeFile(output, "earlier"));
    QVERIFY(!createLocked());
    QCOMPARE(readFile(output), movie.bytes());
    QCOMPARE(entries(folder), QStringList{"b.swf"});
}

void TestSwf::existingFileIsReplaced()
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("b.jpg"));
    QVERIFY(writeFile(picture, jpegBytes(patternImage(30, 20))));
    const QString output = dir.filePath(QStringLiteral("b.swf"));
    QVERIFY(writeFile(output, QByteArray(100000, 'x')));
    const swf::SWFMovie movie = movieWithImage(picture, 30, 20);
    movie.CreateMovie(output);
    QCOMPARE(readFile(output), movie.bytes());
    QCOMPARE(entries(dir.path()), (QStringList{"b.jpg", "b.swf"}));
}

void TestSwf::permissionsOfTheTarget()
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("b.jpg"));
    QVERIFY(writeFile(picture, jpegBytes(patternImage(30, 20))));
    // A new file gets what any new file of this process gets.
    const QString plain = dir.filePath(QStringLiteral("plain.bin"));
    QVERIFY(writeFile(plain, "x"));
    const QString fresh = dir.filePath(QStringLiteral("new.swf"));
    movieWithImage(picture, 30, 20).CreateMovie(fresh);
    QCOMPARE(QFile::permissions(fresh), QFile::permissions(plain));
#ifdef Q_OS_WIN
    QSKIP("Windows files have no owner, group and other modes; a read-only file is refused");
#endif
    // A replaced file keeps its own.
    const QString kept = dir.filePath(QStringLiteral("kept.swf"));
    QVERIFY(writeFile(kept, "old"));
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    QVERIFY(QFile::setPermissions(kept, ownerOnly));
    movieWithImage(picture, 30, 20).CreateMovie(kept);
    QCOMPARE(QFile::permissions(kept), ownerOnly);
    QVERIFY(readFile(kept).startsWith("CWS"));
}

// Every cut and many flipped bytes of a small JPEG and GIF: each either
// decodes to a picture of a sane size or is reported as an error, never a
// crash or a read out of bounds (run under the sanitizers too).
void TestSwf::damagedPicturesAreErrors()
{
    QTemporaryDir dir;
    const QString gifPath = dir.filePath(QStringLiteral("d.gif"));
    std::vector<GifByteType> indices(13 * 7);
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<GifByteType>(i % 5);
    QVERIFY(writeGif(gifPath, 13, 7, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {5, 5, 5}}, indices, 3, true));
    const QByteArray gif = readFile(gifPath);
    const QByteArray jpeg = jpegBytes(patternImage(13, 7));

    int decoded = 0, refused = 0;
    auto attempt = [&](const QByteArray &data) {
        try {
            const swf::Picture picture = swf::decodePicture(data, QStringLiteral("d"));
            QVERIFY(picture.width >= 1 && picture.width <= swf::MaxPictureSide);
            QVERIFY(picture.height >= 1 && picture.height <= swf::MaxPictureSide);
            ++decoded;
        } catch (const swf::Error &error) {
            QVERIFY(error.message().startsWith(QStringLiteral("Could not read the picture d: ")));
            ++refused;
        }
    };
    for (const QByteArray &original : {gif, jpeg}) {
        for (qsizetype length = 0; length < original.size(); ++length)
            attempt(original.left(length));
        std::uint32_t seed = 7;
        for (int round = 0; round < 400; ++round) {
            QByteArray data = original;
            for (int flips = 0; flips < 3; ++flips) {
                seed = seed * 1664525u + 1013904223u;
                data[qsizetype((seed >> 8) % std::uint32_t(data.size()))] = char(seed >> 24);
            }
            attempt(data);
        }
    }
    QVERIFY(decoded > 0);
    QVERIFY(refused > gif.size() + jpeg.size() - 10); // nearly every cut is refused
}

QTEST_GUILESS_MAIN(TestSwf)
#include "tst_swf.moc"
