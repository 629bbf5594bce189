#include "app/display.h"

namespace tollendar {

std::optional<QString> missingDisplay(int, char **)
{
    return std::nullopt; // a Windows session always has its desktop
}

} // namespace tollendar
