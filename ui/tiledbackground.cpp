#include "ui/tiledbackground.h"

#include "ui/artwork.h"

#include <QPainter>

#include <algorithm>

namespace tollendar {

namespace {

// Qt's raster engine hands a fill of 96 lines or more to a pool of threads,
// started on its first use: for a few tiles that costs the first frame more
// than the fill, and the window keeps to its one thread. Bands this high stay
// on the calling thread.
constexpr int BandHeight = 64;

} // namespace

void paintTiledBackground(QWidget *widget, const QWidget *origin)
{
    static const QPixmap tile = artworkPixmap(artwork::background);
    QPainter painter(widget);
    painter.fillRect(widget->rect(), widget->palette().color(QPalette::Window));
    if (tile.isNull())
        return;
    const QRect area = widget->rect();
    const QPoint offset = widget->mapTo(widget->window(), QPoint()) - origin->mapTo(origin->window(), QPoint());
    for (int top = area.top(); top <= area.bottom(); top += BandHeight) {
        const QRect band(area.left(), top, area.width(), std::min(BandHeight, area.bottom() + 1 - top));
        painter.drawTiledPixmap(band, tile, offset + QPoint(0, top - area.top()));
    }
}

void TiledGroupBox::paintEvent(QPaintEvent *event)
{
    paintTiledBackground(this, tileOrigin_ ? tileOrigin_ : this);
    QGroupBox::paintEvent(event);
}

} // namespace tollendar
