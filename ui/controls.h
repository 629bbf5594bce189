#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPixmap;
class QPushButton;
class QWidget;

namespace tollendar {

class PictureButton;

// The window's controls as its layout tables describe them: each with its
// designer name as object name, at its scaled geometry.
namespace controls {

void place(QWidget *widget, const char *name, QRect geometry);
// A group box with its caption in the frame's top edge, as the classic style draws it.
QGroupBox *group(QGroupBox *box, const char *name, QRect geometry);
QCheckBox *checkBox(QWidget *parent, const char *name, const QString &text, QRect geometry);
QLabel *label(QWidget *parent, const char *name, const QString &text, QRect geometry);
// Free text of any length.
QLineEdit *edit(QWidget *parent, const char *name, QRect geometry);
// Editable, keeping typed text as typed: never added to the entries, never completed.
QComboBox *comboBox(QWidget *parent, const char *name, QRect geometry, const QStringList &entries);
QPushButton *button(QWidget *parent, const char *name, const QString &text, QRect geometry);
PictureButton *pictureButton(QWidget *parent, const char *name, const QString &text, const QPixmap &picture,
                             QRect geometry);

} // namespace controls
} // namespace tollendar
