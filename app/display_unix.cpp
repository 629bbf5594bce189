/*
 * Looks for a sign of a display in the environment, then among the arguments, and returns the
 * message only when neither has one. It needs no Qt application object.
 */
#include "app/display.h"

#include <QtGlobal>

#include <cstring>

namespace tollendar {

std::optional<QString> missingDisplay(int argc, char **argv)
{
    // A variable that is set but empty counts as missing.
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return std::nullopt;
    // Qt's own option chooses the platform too.
    for (int i = 1; i < argc; ++i) {
        // Only the option's presence matters here; its value is left to Qt.
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return std::nullopt;
    }
    return QStringLiteral("tollendar: no graphical display was found (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                          "start Tollendar in a desktop session, or use tollendar-make to make buttons without a window");
}

} // namespace tollendar
