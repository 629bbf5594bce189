#pragma once

#include <QString>

namespace tollendar {

// What names one file, for comparing many names with one look at each:
// equal keys, the same file. An existing file is known by the system's
// identity of it, whatever links and spellings lead there; a name of no
// file yet by its clean absolute form.
[[nodiscard]] QString sameFileKey(const QString &path);

// Whether two names reach the same file.
[[nodiscard]] inline bool sameFile(const QString &a, const QString &b)
{
    return sameFileKey(a) == sameFileKey(b);
}

} // namespace tollendar
