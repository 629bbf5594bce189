#pragma once

#include <QImage>
#include <QPixmap>

namespace tollendar {

// One of the window's pictures, decoded from assets/ when the program is
// built (tools/pack-artwork): the window starts without reading an image file.
struct PackedPicture {
    int width;
    int height;
    // RGB32, or ARGB32_Premultiplied for a picture with transparent pixels:
    // what QPixmap keeps, so that making the pixmap converts nothing.
    QImage::Format format;
    const quint32 *pixels; // width * height, row by row
};

namespace artwork {
extern const PackedPicture background;  // assets/background.gif
extern const PackedPicture largeButton; // assets/button-large.gif
extern const PackedPicture smallButton; // assets/button-small.gif
extern const PackedPicture icon;        // assets/icon.png
} // namespace artwork

// The picture as the window draws it.
[[nodiscard]] QPixmap artworkPixmap(const PackedPicture &picture);

} // namespace tollendar
