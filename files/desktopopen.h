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

// Tests put a stand-in in place of the desktop, so that no viewer starts;
// an empty function brings the desktop back.
using DocumentOpener = std::function<std::optional<QString>(const QString &path)>;
void setDocumentOpener(DocumentOpener opener);

} // namespace tollendar
