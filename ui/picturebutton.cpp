#include "ui/picturebutton.h"

#include "ui/layoutscale.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace tollendar {

PictureButton::PictureButton(const QString &text, const QString &picturePath, QWidget *parent)
    : QPushButton(text, parent), picture_(loadArtwork(picturePath, "gif"))
{
    setFlat(true);
}

void PictureButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), picture_);
    // A pressed button's caption moves down by one pixel, as a sunken face would.
    const QRect textRect = isDown() ? rect().translated(1, 1) : rect();
    painter.setPen(Qt::white);
    painter.setFont(font());
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextShowMnemonic, text());
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(3, 3, -3, -3);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

} // namespace tollendar
