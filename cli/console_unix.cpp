#include "cli/console.h"

namespace tollendar::cli {

bool writeToConsole(std::FILE *, const QString &)
{
    return false; // a terminal takes UTF-8 as it is
}

std::FILE *binaryStandardInput()
{
    return stdin;
}

} // namespace tollendar::cli
