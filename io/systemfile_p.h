#pragma once

#include "io/systemfile.h"

namespace tollendar::systemfile {

// The half of nameProblem that each system has of its own.
[[nodiscard]] std::optional<QString> systemNameProblem(const QString &path, Access access);

// True the first time this process asks about the folder, false after.
[[nodiscard]] bool firstTimeIn(const QString &folder);

} // namespace tollendar::systemfile
