#pragma once

#include <QGroupBox>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>

namespace tollendar {

// The face colour with the window's background picture tiled over it, the
// tiles starting at origin's top-left corner; only over where.
void paintTiledBackground(QWidget *widget, const QWidget *origin, const QRegion &where);

// The client area: everything lies on it and shows its tiles through.
class TiledCanvas : public QWidget {
public:
    // It covers every pixel of itself, so nothing behind it is drawn first.
    explicit TiledCanvas(QWidget *parent = nullptr) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent *event) override { paintTiledBackground(this, this, event->region()); }
};

// A group box over the tiled background. A transparent one shows the client
// area's background, not the siblings behind it (groupBox4 hides groupBox1);
// one without a tile origin has a tiled background of its own.
class TiledGroupBox : public QGroupBox {
public:
    TiledGroupBox(const QString &title, QWidget *parent, const QWidget *tileOrigin)
        : QGroupBox(title, parent), tileOrigin_(tileOrigin)
    {
    }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    [[nodiscard]] QRegion coveringRegion(const QRegion &exposed) const;

    const QWidget *tileOrigin_;
};

} // namespace tollendar
