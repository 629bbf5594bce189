#pragma once

#include "io/systemfile.h"

namespace tollendar::systemfile {

// The half of nameProblem that each system has of its own.
[[nodiscard]] std::optional<QString> systemNameProblem(const QString &path, Access access);

} // namespace tollendar::systemfile
