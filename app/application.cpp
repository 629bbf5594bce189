/*
 * Wraps Qt's event delivery in a catch, so that an exception from a handler becomes a report
 * instead of unwinding through the event loop.
 */
#include "app/application.h"

#include "ui/errorreport.h"

#include <exception>
#include <new>

namespace tollendar {

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {}

bool Application::notify(QObject *receiver, QEvent *event)
{
    // bad_alloc derives from std::exception, so its handler must come first.
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc &) {
        reportError(QStringLiteral("Tollendar"), QStringLiteral("not enough memory to finish it"));
    } catch (const std::exception &error) {
        reportError(QStringLiteral("Tollendar"), QString::fromUtf8(error.what()));
    }
    // Reached only after a report: the event counts as not handled.
    return false;
}

} // namespace tollendar
