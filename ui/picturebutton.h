#pragma once

#include <QPixmap>
#include <QPushButton>

namespace tollendar {

// A flat push button drawn as its picture, stretched to the button, with
// the caption centred over it in white, and a black-and-white dotted focus
// mark that shows on any picture.
class PictureButton : public QPushButton {
public:
    PictureButton(const QString &text, const QPixmap &picture, QWidget *parent);

    [[nodiscard]] const QPixmap &picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    // Enter presses the focused button, as Space does.
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPixmap picture_;
};

} // namespace tollendar
