#include "ui/picturebutton.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPen>

namespace tollendar {

PictureButton::PictureButton(const QString &text, const QPixmap &picture, QWidget *parent)
    : QPushButton(text, parent), picture_(picture)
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
        // The style's own mark is a faint grey line, lost on the orange.
        const QRect mark = rect().adjusted(3, 3, -4, -4);
        painter.setPen(QPen(Qt::black, 1));
        painter.drawRect(mark);
        painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
        painter.drawRect(mark);
    }
}

void PictureButton::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (!event->isAutoRepeat())
            animateClick();
        return;
    }
    QPushButton::keyPressEvent(event);
}

} // namespace tollendar
