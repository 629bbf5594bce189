#pragma once

#include <QString>

#include <optional>

namespace tollendar {

// Why the window cannot be shown at all, before Qt is asked to: on Linux, no
// display server is named and no Qt platform chosen (Qt would abort with a
// core dump). The line for the user, or nothing when a display may be there.
[[nodiscard]] std::optional<QString> missingDisplay(int argc, char **argv);

} // namespace tollendar
