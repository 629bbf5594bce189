// A Qt generic plug-in that a window program loads itself, unchanged, when
// started with QT_QPA_GENERIC_PLUGINS=shownprobe and this plug-in's folder
// on QT_PLUGIN_PATH. Once the first main window is shown it prints "shown"
// and ends the event loop, so the program returns as when it is closed.
// The start-up benchmark times that line; tests see the program start.
#include <QCoreApplication>
#include <QEvent>
#include <QGenericPlugin>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>

namespace {

class ShownProbe : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (shown_ || event->type() != QEvent::Show)
            return false;
        auto *window = qobject_cast<QMainWindow *>(watched);
        if (!window || !window->isWindow())
            return false;
        shown_ = true;
        // After show() has returned and the event loop has begun, as a
        // user would first see the window.
        QTimer::singleShot(0, this, [] {
            std::puts("shown");
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
        return false;
    }

private:
    bool shown_ = false;
};

} // namespace

class ShownProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "shownprobe.json")

public:
    // The application owns what this returns and deletes it at its end.
    QObject *create(const QString &, const QString &) override
    {
        auto *probe = new ShownProbe;
        QCoreApplication::instance()->installEventFilter(probe);
        return probe;
    }
};

#include "shownprobe.moc"
