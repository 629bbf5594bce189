// Reading a picture from arbitrary bytes and writing the button from it: a
// clear error, or a movie whose stage is the picture's size.

#include "fuzzcheck.h"

#include "output/buttonwriter.h"
#include "io/error.h"
#include "swf/error.h"
#include "swf/picture.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

namespace {

// Reads the stage RECT of an uncompressed SWF header: Nbits, then Xmin Xmax Ymin Ymax.
bool stageSize(const QByteArray &swf, std::int64_t &width, std::int64_t &height)
{
    // Nine bytes are the 8-byte header and the first RECT byte, which is read below for nbits.
    if (swf.size() < 9 || !swf.startsWith("FWS"))
        return false;
    // Bits count from the top of byte 8, highest first: index 5 is bit 2 of byte 8, and index 8 is
    // the top bit of byte 9.
    const auto bit = [&swf](int index) {
        return (static_cast<unsigned char>(swf.at(8 + index / 8)) >> (7 - index % 8)) & 1;
    };
    const int nbits = static_cast<int>((static_cast<unsigned char>(swf.at(8)) >> 3) & 0x1F);
    // The 5 + 4 * nbits bits are rounded up to whole bytes: nbits 15 gives 65 bits, so 9 bytes,
    // and the file needs at least 17.
    if (swf.size() < 8 + (5 + 4 * nbits + 7) / 8)
        return false;
    std::int64_t values[4];
    for (int v = 0; v < 4; ++v) {
        std::int64_t value = 0;
        for (int b = 0; b < nbits; ++b)
            value = (value << 1) | bit(5 + v * nbits + b);
        // A set top bit means a negative number: with nbits 5, the bits 11111 read as 31 and
        // become 31 - 32 = -1. The test for zero keeps the shift count from being negative.
        if (nbits > 0 && (value >> (nbits - 1)) & 1)
            value -= std::int64_t(1) << nbits; // signed
        values[v] = value;
    }
    width = values[1] - values[0];
    height = values[3] - values[2];
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    // One folder serves all inputs of the process, so each run overwrites the files of the one
    // before.
    static QTemporaryDir dir;
    const QString picturePath = dir.filePath(size % 2 ? QStringLiteral("in.gif") : QStringLiteral("in.jpg"));
    const QString swfPath = dir.filePath(QStringLiteral("out.swf"));
    {
        // The block closes the file, and so flushes it, before the writer opens it by name.
        QFile file(picturePath);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(bytes) == bytes.size());
    }
    // Without this, an output left by an earlier input could be taken for this one's.
    QFile::remove(swfPath);

    swf::Picture picture;
    try {
        picture = swf::decodePicture(bytes, picturePath);
    } catch (const swf::Error &error) {
        FUZZ_CHECK(!error.message().isEmpty());
        return 0;
    }
    FUZZ_CHECK(picture.width >= 1 && picture.height >= 1);
    FUZZ_CHECK(picture.width <= swf::MaxPictureSide && picture.height <= swf::MaxPictureSide);
    FUZZ_CHECK(std::int64_t(picture.width) * picture.height <= swf::MaxPicturePixels);

    tollendar::ButtonSettings settings;
    settings.But_Name = picturePath;
    try {
        tollendar::writePaymentButton(settings, QSize(picture.width, picture.height), swfPath);
    } catch (const tollendar::Error &) {
        FUZZ_CHECK(false); // the picture decoded, so writing must not fail
    }
    QFile out(swfPath);
    FUZZ_CHECK(out.open(QIODevice::ReadOnly));
    QByteArray swf = out.readAll();
    if (swf.startsWith("CWS")) {
        // Players inflate everything after the 8-byte header.
        const QByteArray length = swf.mid(4, 4);
        QByteArray packed = swf.mid(8);
        QByteArray sizePrefix(4, '\0');
        // The header holds the whole uncompressed length, low byte first, while qUncompress wants
        // the body's length in front of the data, high byte first. Bytes 08 01 00 00 are 264, so
        // the body is 256 and the prefix 00 00 01 00.
        const quint32 total = quint32(static_cast<unsigned char>(length[0])) |
                              quint32(static_cast<unsigned char>(length[1])) << 8 |
                              quint32(static_cast<unsigned char>(length[2])) << 16 |
                              quint32(static_cast<unsigned char>(length[3])) << 24;
        // A smaller total would wrap round in the unsigned subtraction.
        FUZZ_CHECK(total >= 8);
        const quint32 body = total - 8;
        sizePrefix[0] = char(body >> 24);
        sizePrefix[1] = char(body >> 16);
        sizePrefix[2] = char(body >> 8);
        sizePrefix[3] = char(body);
        const QByteArray inflated = qUncompress(sizePrefix + packed);
        FUZZ_CHECK(quint32(inflated.size()) == body);
        // Version and length are kept from the old header, so the RECT again starts at byte 8,
        // where stageSize looks for it.
        swf = "FWS" + swf.mid(3, 5) + inflated;
    }
    std::int64_t width = 0, height = 0;
    FUZZ_CHECK(stageSize(swf, width, height));
    // The stage is in twips, 20 to a pixel: a picture 100 pixels wide gives 2000.
    FUZZ_CHECK(width == std::int64_t(picture.width) * 20);
    FUZZ_CHECK(height == std::int64_t(picture.height) * 20);
    return 0;
}
