// A probe loaded into the installed window program with LD_PRELOAD, so that
// the program under test is the installed one, unchanged. When the main
// window is first shown it prints what the window holds, one "key=value" per
// line, does what the environment asks as a user would, and ends the program:
//
//   TOLLENDAR_PROBE_PICTURE  text typed into the picture box, then the preview's size printed again
//   TOLLENDAR_PROBE_SAVE     "Use this button as Default" ticked, Create Button pressed and the SWF
//                            saved under this name (the save dialog is filled in and accepted)
//
// An error report is printed ("error=...") and continued; a file dialog
// it did not ask for is printed ("dialog=...") and cancelled.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <cstdio>

namespace {

void print(const QString &key, const QString &value)
{
    QString line = key + QLatin1Char('=') + value;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

class Probe : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        if (auto *box = qobject_cast<QMessageBox *>(watched); box && box->objectName() == QLatin1String("errorReport")) {
            print(QStringLiteral("error"), box->text());
            QTimer::singleShot(0, box, [box] {
                if (auto *button = box->findChild<QAbstractButton *>(QStringLiteral("continueButton")))
                    button->click();
            });
        } else if (auto *dialog = qobject_cast<QFileDialog *>(watched)) {
            fileDialog(dialog);
        } else if (auto *window = qobject_cast<QWidget *>(watched);
                   window && !started_ && window->objectName() == QLatin1String("Form1")) {
            started_ = true;
            form_ = window;
            QTimer::singleShot(0, this, [this] { run(); });
        }
        return false;
    }

private:
    template <typename T>
    T *control(const char *name) const
    {
        T *widget = form_ ? form_->findChild<T *>(QLatin1String(name)) : nullptr;
        if (!widget) {
            print(QStringLiteral("missing"), QLatin1String(name));
            QCoreApplication::exit(3);
        }
        return widget;
    }

    void printPreview(const QString &key) const
    {
        if (auto *preview = control<QLabel>("pictureBox2"))
            print(key, QStringLiteral("%1x%2").arg(preview->width()).arg(preview->height()));
    }

    void run()
    {
        print(QStringLiteral("cwd"), QDir::currentPath());
        if (auto *name = control<QLineEdit>("productname"))
            print(QStringLiteral("productname"), name->text());
        if (auto *picture = control<QComboBox>("But_Name"))
            print(QStringLiteral("But_Name"), picture->currentText());
        printPreview(QStringLiteral("preview"));

        const QString typed = qEnvironmentVariable("TOLLENDAR_PROBE_PICTURE");
        if (!typed.isEmpty()) {
            if (auto *picture = control<QComboBox>("But_Name")) {
                picture->setFocus();
                picture->setEditText(typed);
                printPreview(QStringLiteral("typed"));
            }
        }
        save_ = qEnvironmentVariable("TOLLENDAR_PROBE_SAVE");
        if (!save_.isEmpty()) {
            auto *defaults = control<QCheckBox>("defaults");
            auto *create = control<QAbstractButton>("button1");
            if (defaults && create) {
                defaults->setChecked(true);
                create->click(); // returns when Create Button has run to its end
                print(QStringLiteral("created"), QDir::currentPath());
            }
        }
        print(QStringLiteral("done"), QString());
        QCoreApplication::quit();
    }

    void fileDialog(QFileDialog *dialog)
    {
        const QPointer<QFileDialog> guard(dialog);
        if (dialog->objectName() == QLatin1String("saveFileDialog2") && !save_.isEmpty()) {
            print(QStringLiteral("saving"), save_);
            QTimer::singleShot(0, dialog, [guard, name = save_] {
                guard->selectFile(name);
                static_cast<QDialog *>(guard.data())->accept(); // public there
            });
            save_.clear(); // once
        } else {
            print(QStringLiteral("dialog"), dialog->objectName());
            QTimer::singleShot(0, dialog, [guard] { guard->reject(); });
        }
    }

    bool started_ = false;
    QPointer<QWidget> form_;
    QString save_;
};

void attachProbe()
{
    qApp->installEventFilter(new Probe(qApp));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(attachProbe)
