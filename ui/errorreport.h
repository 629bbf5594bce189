#pragma once

#include "io/error.h"

#include <QString>

#include <exception>
#include <functional>
#include <new>

namespace tollendar {

// The report of a handler that failed: a modal box naming what failed and
// why, with Continue and Quit. Quit closes every window, which ends the program.
void reportError(const QString &what, const QString &message);

// True once the user has chosen Quit in a report; one chosen before the
// window is first shown means it is never shown.
[[nodiscard]] bool quitRequested();

// The report's text as the box shows it.
[[nodiscard]] QString errorReportText(const QString &what, const QString &message);

// Lets tests see reports without a modal box. While set, it is called
// instead of showing the box.
using ErrorReportHook = std::function<void(const QString &what, const QString &message)>;
void setErrorReportHook(ErrorReportHook hook);

// Runs one handler; an error ends it and is reported, never passed on into Qt.
template <typename Handler>
void guarded(const QString &what, Handler &&handler)
{
    try {
        handler();
    } catch (const Error &error) {
        reportError(what, error.message()); // the whole message, a NUL it quotes included
    } catch (const std::bad_alloc &) {
        reportError(what, QStringLiteral("not enough memory to finish it"));
    } catch (const std::exception &error) {
        reportError(what, QString::fromUtf8(error.what()));
    }
}

} // namespace tollendar
