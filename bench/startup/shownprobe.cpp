// Ends a window program, unchanged, once its first main window is shown:
// prints "shown" and ends the event loop, so the program returns as when it
// is closed. With TOLLENDAR_SHOWN_PROBE_FRAME set, only once that window's
// first frame has been painted: Qt paints it when the window system exposes
// the window, which comes after the first turn of the event loop. The start-up benchmark times that line (preloaded with
// LD_PRELOAD, the cheapest way in); the tests see the program start (as a
// Qt generic plug-in, which Windows loads too: QT_QPA_GENERIC_PLUGINS=shownprobe
// with this plug-in's folder on QT_PLUGIN_PATH).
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
        // The main window is painted first of its frame; the frame is whole
        // when the event loop turns again.
        if (shown_ || event->type() != (afterFrame_ ? QEvent::Paint : QEvent::Show))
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
    const bool afterFrame_ = qEnvironmentVariableIsSet("TOLLENDAR_SHOWN_PROBE_FRAME");
};

void attachProbe()
{
    QCoreApplication *application = QCoreApplication::instance();
    application->installEventFilter(new ShownProbe(application));
}

} // namespace

// Preloaded, this runs when the application is made; loaded as a plug-in,
// at once, since the application exists by then.
Q_COREAPP_STARTUP_FUNCTION(attachProbe)

class ShownProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "shownprobe.json")

public:
    // The probe is attached already; Qt keeps this object and deletes it at the end.
    QObject *create(const QString &, const QString &) override { return new QObject; }
};

#include "shownprobe.moc"
