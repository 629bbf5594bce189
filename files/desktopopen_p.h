#pragma once

// Shared by desktopopen.cpp and the system's own part beside it
// (desktopopen_unix.cpp or desktopopen_win.cpp); not for other callers.

#include "files/desktopopen.h"

namespace tollendar {

inline constexpr char NoProgramForDocument[] = "no program is set up to show it";

// The system's opener itself: openWithDesktop once no stand-in is set.
[[nodiscard]] std::optional<QString> openWithSystem(const QString &path, OpenerFailure failedLater);

} // namespace tollendar
