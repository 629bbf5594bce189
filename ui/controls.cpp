#include "ui/controls.h"

#include "ui/layoutscale.h"
#include "ui/picturebutton.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleFactory>

#include <limits>

namespace tollendar::controls {

namespace {

// Values are free text of any length; Qt's line edits stop at 32767 characters by default.
constexpr int NoLengthLimit = std::numeric_limits<int>::max();

// A drop-down that the pointer only passes over while the form is scrolled
// must not change: the wheel goes on to the canvas unless the box has the focus.
class WheelNeedsFocus : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = static_cast<QWidget *>(watched);
        if (event->type() != QEvent::Wheel || box->hasFocus())
            return false;
        event->ignore();
        for (QWidget *above = box->parentWidget(); above; above = above->parentWidget()) {
            if (auto *area = qobject_cast<QAbstractScrollArea *>(above)) {
                QCoreApplication::sendEvent(area->viewport(), event);
                break;
            }
        }
        return true;
    }
};

} // namespace

void place(QWidget *widget, const char *name, QRect geometry)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
}

QGroupBox *group(QGroupBox *box, const char *name, QRect geometry)
{
    place(box, name, geometry);
    box->setFont(baseFont(8.25, true));
    box->setFocusPolicy(Qt::NoFocus);
    static QStyle *const classic = [] {
        QStyle *style = QStyleFactory::create(QStringLiteral("Windows"));
        if (style)
            style->setParent(qApp); // ends with the application
        return style;
    }();
    if (classic)
        box->setStyle(classic);
    return box;
}

QCheckBox *checkBox(QWidget *parent, const char *name, const QString &text, QRect geometry)
{
    auto *box = new QCheckBox(text, parent);
    place(box, name, geometry);
    box->setFont(baseFont(8.25, true));
    return box;
}

QLabel *label(QWidget *parent, const char *name, const QString &text, QRect geometry)
{
    auto *label = new QLabel(text, parent);
    place(label, name, geometry);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    return label;
}

QLineEdit *edit(QWidget *parent, const char *name, QRect geometry)
{
    auto *edit = new QLineEdit(parent);
    place(edit, name, geometry);
    edit->setMaxLength(NoLengthLimit);
    return edit;
}

QComboBox *comboBox(QWidget *parent, const char *name, QRect geometry, const QStringList &entries)
{
    auto *box = new QComboBox(parent);
    place(box, name, geometry);
    // Editable through a text field of its own, not setEditable: that builds
    // the popup list at once (Qt builds it when it first opens) and a
    // completer on the entries, which is dropped below anyway; the box makes
    // that completer only for a field without one. So each field holds the
    // same empty one while the box takes it, and lets go of it below. The
    // field takes the box's palette, as setEditable's does.
    static QCompleter *const placeholder = new QCompleter(qApp);
    auto *field = new QLineEdit(box);
    field->setPalette(box->palette());
    field->setCompleter(placeholder);
    box->setLineEdit(field);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);
    box->lineEdit()->setMaxLength(NoLengthLimit);
    box->addItems(entries);
    // Focus by click or Tab only, never by the wheel.
    box->setFocusPolicy(Qt::StrongFocus);
    static WheelNeedsFocus *const wheelNeedsFocus = new WheelNeedsFocus(qApp);
    box->installEventFilter(wheelNeedsFocus);
    return box;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text, QRect geometry)
{
    auto *button = new QPushButton(text, parent);
    place(button, name, geometry);
    return button;
}

PictureButton *pictureButton(QWidget *parent, const char *name, const QString &text, const QPixmap &picture,
                             QRect geometry)
{
    auto *button = new PictureButton(text, picture, parent);
    place(button, name, geometry);
    return button;
}

} // namespace tollendar::controls
