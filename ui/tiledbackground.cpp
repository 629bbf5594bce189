#include "ui/tiledbackground.h"

#include "ui/artwork.h"

#include <QPaintEvent>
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

void paintTiledBackground(QWidget *widget, const QWidget *origin, const QRegion &where)
{
    static const QPixmap tile = artworkPixmap(artwork::background);
    const QRect area = where.boundingRect().intersected(widget->rect());
    if (area.isEmpty())
        return;
    QPainter painter(widget);
    if (where != QRegion(area))
        painter.setClipRegion(where);
    // An opaque tile covers the face colour everywhere.
    if (tile.isNull() || tile.hasAlphaChannel())
        painter.fillRect(area, widget->palette().color(QPalette::Window));
    if (tile.isNull())
        return;
    const QPoint offset = widget->mapTo(widget->window(), QPoint()) - origin->mapTo(origin->window(), QPoint());
    for (int top = area.top(); top <= area.bottom(); top += BandHeight) {
        const QRect band(area.left(), top, area.width(), std::min(BandHeight, area.bottom() + 1 - top));
        painter.drawTiledPixmap(band, tile, offset + band.topLeft());
    }
}

// Behind a transparent box lie the origin's tiles, drawn already, and the
// siblings stacked below it: only where one of those reaches in does the box
// draw the tiles again, over it.
QRegion TiledGroupBox::coveringRegion(const QRegion &exposed) const
{
    if (!tileOrigin_)
        return exposed;
    QRegion behind;
    if (const QWidget *parent = parentWidget()) {
        for (const QObject *object : parent->children()) {
            if (object == this)
                break; // the rest lie in front
            const auto *sibling = qobject_cast<const QWidget *>(object);
            if (sibling && !sibling->isHidden() && !sibling->isWindow())
                behind += sibling->geometry().intersected(geometry()).translated(-pos());
        }
        // A container between the box and the origin that fills its own face
        // would lie behind it too.
        for (const QWidget *above = parent; above && above != tileOrigin_; above = above->parentWidget()) {
            if (above->autoFillBackground())
                return exposed;
        }
    }
    return behind.intersected(exposed);
}

void TiledGroupBox::paintEvent(QPaintEvent *event)
{
    const QRegion covering = coveringRegion(event->region());
    if (!covering.isEmpty())
        paintTiledBackground(this, tileOrigin_ ? tileOrigin_ : this, covering);
    QGroupBox::paintEvent(event);
}

} // namespace tollendar
