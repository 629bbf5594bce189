#pragma once

#include <QPixmap>
#include <QPushButton>

namespace tollendar {

// A flat push button drawn as its picture, stretched to the button, with
// the caption centred over it in white.
class PictureButton : public QPushButton {
public:
    PictureButton(const QString &text, const QString &picturePath, QWidget *parent);

    [[nodiscard]] const QPixmap &picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap picture_;
};

} // namespace tollendar
