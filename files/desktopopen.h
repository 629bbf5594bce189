#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace tollendar {

// Has the desktop open the document (an absolute path) in the program
// associated with its type, without waiting for that program. Returns why
// it could not, or nothing when the program was started. On Windows this is
// the shell's open service, which answers at once when no program is
// associated; elsewhere the desktop's opener, xdg-open, and only its start
// is known here.
[[nodiscard]] std::optional<QString> openWithDesktop(const QString &path);

// The same for a program with an event loop, which hears of a failure that
// comes after the start: on Linux the opener is watched without waiting for
// it, and when it ends with a failure (no program for the type, say),
// `failedLater` is called with the reason from the event loop. The opener and
// the viewer it starts outlive the program.
using OpenerFailure = std::function<void(const QString &reason)>;
[[nodiscard]] std::optional<QString> openWithDesktop(const QString &path, OpenerFailure failedLater);

// Advice to add to the reason when the document could not be shown: what
// to install for its type, where the desktop seldom has a program for it
// (the help's CHM on Linux). Empty where none is needed.
[[nodiscard]] QString viewerAdvice(const QString &path);

// Tests put a stand-in in place of the desktop, so that no viewer starts;
// an empty function brings the desktop back.
using DocumentOpener = std::function<std::optional<QString>(const QString &path)>;
void setDocumentOpener(DocumentOpener opener);

} // namespace tollendar
