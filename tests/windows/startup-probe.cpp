// The program's own main() and WinMain() with a probe attached from outside:
// when the window is first shown, the probe prints what it holds and ends
// the program, which returns as it would when closed. A test starts it with
// a command line of its choosing. A file dialog the start-up shows is
// reported and cancelled.
#include "ui/filedialog.h"
#include "ui/form1.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <cstdio>

#include <objbase.h>

namespace {

QString apartment()
{
    APTTYPE type;
    APTTYPEQUALIFIER qualifier;
    if (FAILED(CoGetApartmentType(&type, &qualifier)))
        return QStringLiteral("none");
    switch (type) {
    case APTTYPE_STA:
        return QStringLiteral("single-threaded");
    case APTTYPE_MAINSTA:
        return QStringLiteral("main single-threaded");
    case APTTYPE_MTA:
        return QStringLiteral("multi-threaded");
    default:
        return QStringLiteral("other");
    }
}

class Probe : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The first event of any widget: the window is being made.
        if (!sawWidget_ && watched->isWidgetType()) {
            sawWidget_ = true;
            lines_ << QStringLiteral("apartment=") + apartment();
        }
        if (event->type() != QEvent::Show)
            return false;
        if (auto *dialog = qobject_cast<QFileDialog *>(watched)) {
            lines_ << QStringLiteral("dialog=") + dialog->objectName();
            QTimer::singleShot(0, dialog, &QDialog::reject);
        } else if (auto *form = qobject_cast<tollendar::Form1 *>(watched); form && !reported_) {
            reported_ = true;
            report(*form);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }

private:
    void report(const tollendar::Form1 &form)
    {
        lines_ << QStringLiteral("MyPath=") + form.MyPath
               << QStringLiteral("openFileDialog1=") + form.openFileDialog1->fileName()
               << QStringLiteral("productname=") + form.productname->text()
               << QStringLiteral("But_Name=") + form.But_Name->currentText()
               << QStringLiteral("pictureBox2=%1x%2").arg(form.pictureBox2->width()).arg(form.pictureBox2->height());
        const QByteArray text = (lines_.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        std::fflush(stdout);
    }

    bool sawWidget_ = false;
    bool reported_ = false;
    QStringList lines_;
};

void attachProbe()
{
    qApp->installEventFilter(new Probe(qApp));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(attachProbe)
