#pragma once

#include <QString>

namespace tollendar {

// The current working directory in native form with exactly one directory
// separator at the end (also at the root of the file system).
[[nodiscard]] QString programFolderAtStart();

// path with one native separator at the end.
[[nodiscard]] QString withTrailingSeparator(const QString &path);

} // namespace tollendar
