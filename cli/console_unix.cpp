#include "cli/console.h"

#include <unistd.h>

namespace tollendar::cli {

bool writeToConsole(std::FILE *, const QString &)
{
    return false; // a terminal takes UTF-8 as it is
}

bool standardOutputIsTerminal()
{
    return isatty(STDOUT_FILENO) == 1;
}

std::FILE *binaryStandardInput()
{
    return stdin;
}

} // namespace tollendar::cli
