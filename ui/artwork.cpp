#include "ui/artwork.h"

namespace tollendar {

QPixmap artworkPixmap(const PackedPicture &picture)
{
    // The pixels are the program's own constants: the image only looks at them.
    const QImage image(reinterpret_cast<const uchar *>(picture.pixels), picture.width, picture.height,
                       picture.width * qsizetype(sizeof(quint32)), picture.format);
    return QPixmap::fromImage(image);
}

} // namespace tollendar
