/*
 * Turns the bytes of a JPEG or GIF file into picture data for a movie, telling the kind by the
 * leading bytes. loadPicture reads the file and hands the bytes to decodePicture, which takes one
 * of two paths. A JPEG is never decoded: its markers are walked in order, what a decoder needs is
 * checked, and metadata segments are cut out. A GIF is decoded with giflib up to its first image,
 * laid out as a colour table followed by padded rows of indices, and compressed. The JPEG helpers
 * that know no file name refuse with a reason alone, which readJpeg turns into an Error naming the
 * file.
 */
#include "swf/picture.h"

#include "swf/bytecursor.h"
#include "swf/deflate.h"
#include "swf/error.h"
#include "io/readfile.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace swf {
namespace {

// Never returns, so a check can call it without a return after it, and decodePicture can end on it
// with no value.
[[noreturn]] void fail(const QString &name, const QString &reason)
{
    throw Error::naming(Error::Doing::ReadPicture, name, reason);
}

void checkSize(const QString &name, int width, int height)
{
    if (width <= 0 || height <= 0)
        fail(name, QStringLiteral("the picture has no pixels (%1 x %2)").arg(width).arg(height));
    // The area limit binds apart from the side limit: 8191 x 2048 is 16,775,168 pixels and passes,
    // 8191 x 2049 is 16,783,359 and does not. The product is taken in 64 bits.
    if (width > MaxPictureSide || height > MaxPictureSide ||
        static_cast<std::int64_t>(width) * height > MaxPicturePixels)
        fail(name, QStringLiteral("the picture is %1 x %2 pixels, larger than Flash players show "
                                  "(at most %3 pixels on a side and %4 pixels in all)")
                       .arg(width)
                       .arg(height)
                       .arg(QString::number(MaxPictureSide), groupedDigits(MaxPicturePixels)));
}

bool isJpeg(const QByteArray &bytes)
{
    // The size test comes first so that short input is never indexed. The casts are needed where
    // char is signed: 0xFF would read as -1 and never match.
    return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF;
}

bool isGif(const QByteArray &bytes)
{
    return bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a");
}

QByteArray readWhole(const QString &path, const QString &name)
{
    tollendar::WholeFileRules rules;
    rules.doing = Error::Doing::ReadPicture;
    rules.maxBytes = MaxPictureFileBytes;
    rules.folderReason = QStringLiteral("it is a folder, not a picture file");
    rules.tooLargeReason =
        QStringLiteral("the file is larger than any button picture can be (%1 MiB)").arg(MaxPictureFileBytes >> 20);
    rules.keptForTheRun = true;
    return tollendar::readWholeFile(path, name, rules);
}

// ---- JPEG ------------------------------------------------------------------

constexpr unsigned char SOI = 0xD8, EOI = 0xD9, SOS = 0xDA, DHT = 0xC4, JPG = 0xC8, DAC = 0xCC, TEM = 0x01;
constexpr unsigned char APP0 = 0xE0, APP14 = 0xEE, APP15 = 0xEF, COM = 0xFE, DQT = 0xDB;

bool isSof(unsigned char marker)
{
    // Three codes within C0 to CF are no frame headers and are taken out. Codings that players do
    // not show still count as frames here, so that readFrame can refuse them with their own
    // reason.
    return marker >= 0xC0 && marker <= 0xCF && marker != DHT && marker != JPG && marker != DAC;
}

// Segments that only describe the picture (Exif, XMP, ICC, comments...);
// APP0 (JFIF) and APP14 (Adobe colour transform) are read by decoders.
bool isDroppable(unsigned char marker)
{
    // The bounds around APP0 and APP14 are exclusive: 0xE1 to 0xED are dropped, 0xE0 and 0xEE
    // stay.
    return (marker > APP0 && marker < APP14) || marker == APP15 || marker == COM;
}

// ---- GIF -------------------------------------------------------------------

struct MemoryReader {
    // Borrowed: the array must outlive the giflib handle that reads through it.
    const QByteArray *bytes;
    qsizetype position = 0;
};

// The read callback given to giflib. Near the end it hands over what is left: asked for 255 bytes
// with 10 remaining, it copies 10 and returns 10, and giflib takes the short count as a read
// error.
int readFromMemory(GifFileType *gif, GifByteType *buffer, int length)
{
    auto *reader = static_cast<MemoryReader *>(gif->UserData);
    const qsizetype available = reader->bytes->size() - reader->position;
    const int count = static_cast<int>(std::min<qsizetype>(length, available));
    std::memcpy(buffer, reader->bytes->constData() + reader->position, static_cast<std::size_t>(count));
    reader->position += count;
    return count;
}

// Closes the giflib handle on each way out of decodeGif, a thrown Error included. The close error
// is dropped, since a deleter has nobody to report it to.
struct GifCloser {
    void operator()(GifFileType *gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

[[noreturn]] void failGif(const QString &name, int error)
{
    // giflib gives null for a code it has no text for; the message then shows the number.
    const char *text = GifErrorString(error);
    fail(name, QStringLiteral("the GIF data is damaged or cut short (%1)")
                   .arg(text ? QString::fromLatin1(text) : QStringLiteral("error %1").arg(error)));
}

// raw is the colour table and the rows together; stride is the padded row length, which the choice
// of packing samples by. An empty result is how deflateWhereItPays reports failure.
QByteArray compressPixels(const QByteArray &raw, qsizetype stride, const QString &name)
{
    QByteArray out = deflateWhereItPays(raw, stride);
    if (out.isEmpty())
        fail(name, QStringLiteral("the picture could not be compressed"));
    return out;
}

Picture decodeGif(const QByteArray &bytes, const QString &name)
{
    // Declared before the handle and so destroyed after it: giflib keeps this address in UserData
    // until the file is closed.
    MemoryReader reader{&bytes};
    int error = 0;
    GifHandle gif(DGifOpen(&reader, readFromMemory, &error));
    if (!gif)
        failGif(name, error);
    const int width = gif->SWidth;
    const int height = gif->SHeight;
    // Checked before the pixel buffer is allocated, so a header that claims a huge area costs no
    // memory.
    checkSize(name, width, height);

    // Set by a graphics control extension, which comes before the image it applies to; the last
    // one read before the first image counts.
    int transparentIndex = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR)
            failGif(name, gif->Error);
        if (type == TERMINATE_RECORD_TYPE)
            fail(name, QStringLiteral("the GIF holds no image"));
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType *block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR)
                failGif(name, gif->Error);
            // block[0] is the length of the sub-block and its data start at block + 1. A control
            // block without the transparency flag sets the index back to NO_TRANSPARENT_COLOR.
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
                GraphicsControlBlock control;
                if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                    transparentIndex = control.TransparentColor;
            }
            // The remaining sub-blocks must be read until giflib sets block to null; otherwise the
            // next record type would be read from the middle of the extension.
            while (block) {
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR)
                    failGif(name, gif->Error);
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE)
            continue;

        if (DGifGetImageDesc(gif.get()) == GIF_ERROR)
            failGif(name, gif->Error);
        const GifImageDesc &desc = gif->Image;
        // The image's own table takes precedence over the one shared by the whole file.
        const ColorMapObject *map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        if (!map || map->ColorCount < 1)
            fail(name, QStringLiteral("the GIF has no colour table"));
        // This keeps the writes of readRow inside the buffer. The fields are 16 bits wide in the
        // file, so the sums cannot overflow an int.
        if (desc.Left < 0 || desc.Top < 0 || desc.Width <= 0 || desc.Height <= 0 ||
            desc.Left + desc.Width > width || desc.Top + desc.Height > height)
            fail(name, QStringLiteral("the GIF's first image lies outside its picture area"));

        int colorCount = std::min(map->ColorCount, 256);
        if (transparentIndex >= colorCount)
            transparentIndex = NO_TRANSPARENT_COLOR;
        // What the first image leaves uncovered shows the page, as in a browser.
        const bool covers = desc.Left == 0 && desc.Top == 0 && desc.Width == width && desc.Height == height;
        // The index for uncovered area and for pixels outside the table. It stays negative when
        // the image covers everything and has no transparent colour.
        int fillIndex = transparentIndex;
        if (!covers && fillIndex == NO_TRANSPARENT_COLOR) {
            // A table with room gets one more entry as its transparent colour: with 16 colours the
            // new index is 16 and the count becomes 17. A full table of 256 has no spare index, so
            // the GIF's background colour fills the area instead.
            if (colorCount < 256)
                fillIndex = transparentIndex = colorCount++;
            else
                fillIndex = std::min(gif->SBackGroundColor, colorCount - 1);
        }

        // Only a picture with a transparent colour needs alpha in its table.
        const bool transparent = transparentIndex != NO_TRANSPARENT_COLOR;
        const int entryBytes = transparent ? 4 : 3;
        // A width of 5 gives a stride of 8; a width of 8 stays 8.
        const qsizetype stride = (width + 3) / 4 * 4; // rows padded to 32 bits with zeros
        const qsizetype tableBytes = qsizetype(entryBytes) * colorCount;
        // The table comes first, the rows right after it. For 16 opaque colours and 100 x 50
        // pixels that is 48 + 5,000 bytes. Zero filling supplies the row padding.
        QByteArray raw(tableBytes + stride * height, '\0');
        auto *table = reinterpret_cast<unsigned char *>(raw.data());
        for (int i = 0; i < colorCount; ++i) {
            unsigned char *entry = table + entryBytes * i;
            // Tested before the map is read: an added transparent entry has index map->ColorCount,
            // one past the map's last colour.
            if (i == transparentIndex) {
                // Players take the colours as premultiplied by alpha.
                entry[0] = entry[1] = entry[2] = entry[3] = 0;
            } else if (i < map->ColorCount) {
                entry[0] = map->Colors[i].Red;
                entry[1] = map->Colors[i].Green;
                entry[2] = map->Colors[i].Blue;
                if (transparent)
                    entry[3] = 255;
            }
        }
        unsigned char *pixels = table + tableBytes;
        if (!covers) {
            // Only width bytes of each row are filled, so the padding stays zero.
            for (int y = 0; y < height; ++y)
                std::memset(pixels + y * stride, fillIndex, static_cast<std::size_t>(width));
        }

        // Each call decodes the next line in the order the file stores them; row only says where
        // it goes. The calls must therefore follow the stored order.
        auto readRow = [&](int row) {
            GifPixelType *line = pixels + (desc.Top + row) * stride + desc.Left;
            if (DGifGetLine(gif.get(), line, desc.Width) == GIF_ERROR)
                failGif(name, gif->Error);
            // An index past the table, such as 20 with 16 colours, would point players at no
            // entry; it becomes the fill index, or 0 when there is none.
            for (int x = 0; x < desc.Width; ++x) {
                if (line[x] >= colorCount)
                    line[x] = static_cast<GifPixelType>(fillIndex >= 0 ? fillIndex : 0);
            }
        };
        // Interlaced lines are stored in four passes. For a height of 10 they are rows 0 and 8,
        // then 4, then 2 and 6, then 1, 3, 5, 7 and 9.
        if (desc.Interlace) {
            static constexpr int start[] = {0, 4, 2, 1};
            static constexpr int step[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int row = start[pass]; row < desc.Height; row += step[pass])
                    readRow(row);
        } else {
            for (int row = 0; row < desc.Height; ++row)
                readRow(row);
        }
        // Returns after the first image, so later frames of an animation are not read. The empty
        // member is the GIF file itself, which decodePicture fills in.
        return Picture{width, height, ColorMappedPicture{colorCount, compressPixels(raw, stride, name), {}, transparent}};
    }
}

} // namespace

namespace {

constexpr char JpegDamaged[] = "the JPEG data is damaged or cut short";

bool isRestart(unsigned char marker)
{
    // Restart markers have no length after them, so they must not reach readSegment.
    return marker >= 0xD0 && marker <= 0xD7;
}

// The code of the marker at the cursor, after its 0xFF and any fill bytes.
std::uint8_t readMarker(ByteCursor &in)
{
    if (in.u8() != 0xFF)
        refuse(JpegDamaged);
    std::uint8_t marker = in.u8();
    // Fill bytes may repeat: FF FF FF DA yields DA.
    while (marker == 0xFF)
        marker = in.u8();
    return marker;
}

// A segment's contents after its marker: a 16-bit length that counts itself.
ByteCursor readSegment(ByteCursor &in)
{
    const int length = in.u16BigEndian();
    // A length of 2 is an empty segment; anything less would make the count passed to take
    // negative.
    if (length < 2)
        refuse(JpegDamaged);
    return in.take(length - 2, JpegDamaged);
}

// From the first scan's data on: the entropy-coded data (0xFF only as FF 00
// or a restart marker) and, in a progressive JPEG, the segments and scans
// that follow, up to the first end marker; the cursor stops after it. A
// stream without one is cut short; one whose scans hold less than a bit for
// each 8 x 8 block of the frame it claims lies about its size.
void passScans(ByteCursor &in, const JpegInfo &info)
{
    // Adds up the entropy-coded bytes of all scans; the segments between scans are not counted.
    qint64 scanBytes = 0;
    for (;;) {
        scanBytes += in.skipTo(0xFF);
        const std::uint8_t marker = readMarker(in);
        // FF 00 in the file stands for one data byte, so the pair counts as one.
        if (marker == 0x00) { // a data byte 0xFF
            ++scanBytes;
        } else if (isRestart(marker)) {
            continue;
        } else if (marker == EOI) {
            // Blocks are rounded up on each side: 100 x 50 gives 13 x 7 = 91 blocks, so 12 bytes
            // of scan data (96 bits) pass and 11 (88 bits) are refused.
            const qint64 blocks = (qint64(info.width) + 7) / 8 * ((qint64(info.height) + 7) / 8);
            if (scanBytes * 8 < blocks)
                refuse(JpegDamaged);
            return;
        } else {
            // A table or the next scan of a progressive JPEG; a second frame is damage.
            if (marker == SOI || isSof(marker))
                refuse(JpegDamaged);
            (void)readSegment(in);
        }
    }
}

// The frame header: checked here, since the stream is only ever decoded by players.
void readFrame(ByteCursor segment, unsigned char marker, const QString &name, JpegInfo &info)
{
    // The fields are read in the order of the frame header, height before width. The cursor is a
    // copy, so the caller's position does not move.
    const int precision = segment.u8();
    info.height = segment.u16BigEndian();
    info.width = segment.u16BigEndian();
    info.components = segment.u8();
    info.progressive = marker == 0xC2;
    // JPEG allows a height of 0 here, to be given after the first scan; it is refused as a picture
    // without pixels.
    checkSize(name, info.width, info.height);
    if (precision != 8)
        fail(name, QStringLiteral("the JPEG has %1-bit samples; Flash players show only 8-bit JPEG").arg(precision));
    if (marker != 0xC0 && marker != 0xC1 && marker != 0xC2)
        fail(name, QStringLiteral("the JPEG uses a coding that Flash players do not show "
                                  "(only baseline and progressive JPEG are shown)"));
    // Four components get a message of their own; 2, or more than 4, counts as damage below.
    if (info.components == 4)
        fail(name, QStringLiteral("the JPEG is in CMYK colours, which Flash players do not show"));
    if (info.components != 1 && info.components != 3)
        refuse(JpegDamaged);
}

// Walks segment by segment up to the first scan, noting the byte ranges to keep, then leaves the
// rest to passScans. The loop ends only at a scan or by throwing, so a result always has a frame,
// both kinds of table and an end marker.
JpegInfo walkJpeg(const QByteArray &bytes, const QString &name)
{
    JpegInfo info;
    // Byte ranges kept, in order; the original is shared when all is kept.
    std::vector<std::pair<qsizetype, qsizetype>> kept{{0, 2}}; // SOI
    bool droppedSome = false;

    ByteCursor in(bytes, JpegDamaged);
    // Skipped without a look, so whoever calls readJpeg must have tested the start of the bytes.
    in.skip(2); // SOI, seen by isJpeg
    bool haveFrame = false;
    bool haveQuantisation = false;
    bool haveHuffman = false;
    for (;;) {
        // Taken before the 0xFF and any fill bytes, so that a kept range holds the whole marker
        // and a dropped one leaves nothing behind.
        const qsizetype markerStart = in.position();
        const std::uint8_t marker = readMarker(in);
        if (marker == SOI || marker == EOI || marker == TEM || isRestart(marker))
            refuse(JpegDamaged); // no image data before this marker
        const ByteCursor segment = readSegment(in);

        if (isSof(marker)) {
            if (haveFrame)
                refuse(JpegDamaged);
            haveFrame = true;
            readFrame(segment, marker, name, info);
        }
        if (marker == DQT)
            haveQuantisation = true;
        if (marker == DHT)
            haveHuffman = true;
        if (marker == SOS) {
            // What a decoder needs before it can read a scan.
            if (!haveFrame || !haveQuantisation || !haveHuffman)
                refuse(JpegDamaged);
            // Everything from this scan header to the end marker becomes one range, so a comment
            // between the scans of a progressive JPEG stays in.
            passScans(in, info);
            // Data after the first end marker (often a second picture) is never decoded; it is left out.
            kept.emplace_back(markerStart, in.position() - markerStart);
            droppedSome = droppedSome || !in.atEnd();
            break;
        }
        if (isDroppable(marker))
            droppedSome = true;
        else
            kept.emplace_back(markerStart, in.position() - markerStart);
    }

    if (!droppedSome) {
        // QByteArray shares its data, so this copies no bytes.
        info.stripped = bytes;
    } else {
        qsizetype total = 0;
        for (const auto &range : kept)
            total += range.second;
        // The exact size is reserved, so the appends below do not reallocate.
        info.stripped.reserve(total);
        for (const auto &range : kept)
            info.stripped.append(bytes.constData() + range.first, range.second);
    }
    return info;
}

} // namespace

// The walk's helpers throw Refusal with only a reason; here the file's name is added and it
// becomes the Error that callers expect.
JpegInfo readJpeg(const QByteArray &bytes, const QString &name)
{
    try {
        return walkJpeg(bytes, name);
    } catch (const Refusal &refusal) {
        fail(name, refusal.reason);
    }
}

Picture decodePicture(const QByteArray &bytes, const QString &name)
{
    if (bytes.isEmpty())
        fail(name, QStringLiteral("the file is empty"));
    if (isJpeg(bytes)) {
        JpegInfo info = readJpeg(bytes, name);
        return Picture{info.width, info.height, JpegPicture{std::move(info.stripped)}};
    }
    if (isGif(bytes)) {
        Picture picture = decodeGif(bytes, name);
        // decodeGif returns a ColorMappedPicture whenever it returns, so the get cannot throw. The
        // file's bytes are shared, not copied.
        std::get<ColorMappedPicture>(picture.data).gif = bytes;
        return picture;
    }
    fail(name, QStringLiteral("it is not a JPEG or GIF picture"));
}

Picture loadPicture(const QString &path)
{
    // Made outside the try block because the handler needs it for its message.
    const QString name = tollendar::shownPath(path);
    try {
        QByteArray bytes = readWhole(path, name);
        return decodePicture(bytes, name);
    } catch (const std::bad_alloc &) {
        // Covers decoding as well as reading. Code that calls decodePicture directly gets
        // std::bad_alloc as it is.
        fail(name, QStringLiteral("not enough memory to read it"));
    }
}

} // namespace swf
