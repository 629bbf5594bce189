/*
 * Answers both checks with nothing, so neither stops a run here.
 */
#include "cli/systemchecks.h"

namespace tollendar::cli {

std::optional<QString> unreadableArgument(int, char **)
{
    return std::nullopt;
}

std::optional<QString> cannotOpenPages()
{
    return std::nullopt;
}

} // namespace tollendar::cli
