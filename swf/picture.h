#pragma once

#include "swf/units.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <variant>

namespace swf {

// The largest picture players show.
inline constexpr int MaxPictureSide = 8191;
inline constexpr std::int64_t MaxPicturePixels = 16777215;
// A picture file above this is no button picture: more than a movie of the
// largest picture could need, and a bound on what is read.
inline constexpr qint64 MaxPictureFileBytes = 256 * 1024 * 1024;

// A JPEG stream as it goes into DefineBitsJpeg2: from SOI to EOI, with the
// metadata segments that decoders never read left out.
struct JpegPicture {
    QByteArray jpeg;
};

// A decoded GIF, 8-bit colour-mapped with the GIF's own palette: the zlib
// stream of DefineBitsLossless2 (an RGBA table) when the picture has a
// transparent colour, else of DefineBitsLossless (an RGB table).
struct ColorMappedPicture {
    int colorCount = 0;
    QByteArray zlibData;
    QByteArray gif; // the file as read, for a page that shows the picture itself
    // A transparent index, or area the GIF's image leaves uncovered: the table has alpha.
    bool transparent = false;
};

struct Picture {
    int width = 0;
    int height = 0;
    std::variant<JpegPicture, ColorMappedPicture> data;
};

// Reads a JPEG or GIF file, telling the kind from its bytes. Throws Error
// naming the file and the reason when it is missing, unreadable, of another
// kind, damaged or cut short, or larger than players show.
[[nodiscard]] Picture loadPicture(const QString &path);

// The same for bytes already in memory; `name` is the file named in errors.
[[nodiscard]] Picture decodePicture(const QByteArray &bytes, const QString &name);

struct JpegInfo {
    int width = 0;
    int height = 0;
    int components = 0;
    bool progressive = false;
    QByteArray stripped; // SOI to EOI without APP1-APP13, APP15 and COM segments
};
// Walks the JPEG's markers; throws Error when the stream is damaged, cut
// short or of a coding players cannot show.
[[nodiscard]] JpegInfo readJpeg(const QByteArray &bytes, const QString &name);

} // namespace swf
