#include "ui/tiledbackground.h"

#include "ui/layoutscale.h"

#include <QPainter>

namespace tollendar {

void paintTiledBackground(QWidget *widget, const QWidget *origin)
{
    static const QPixmap tile = loadArtwork(QStringLiteral(":/assets/background.gif"), "gif");
    QPainter painter(widget);
    painter.fillRect(widget->rect(), widget->palette().color(QPalette::Window));
    if (!tile.isNull())
        painter.drawTiledPixmap(widget->rect(), tile, widget->mapTo(widget->window(), QPoint()) -
                                                          origin->mapTo(origin->window(), QPoint()));
}

void TiledGroupBox::paintEvent(QPaintEvent *event)
{
    paintTiledBackground(this, tileOrigin_ ? tileOrigin_ : this);
    QGroupBox::paintEvent(event);
}

} // namespace tollendar
