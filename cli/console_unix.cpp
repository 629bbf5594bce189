#include "cli/console.h"

#include <unistd.h>

namespace tollendar::cli {

bool writeToConsole(std::FILE *, const QString &)
{
    return false; // a terminal takes UTF-8 as it is
}

bool standardOutputIsTerminal()
{
    // Asked once: the process's standard output stays what it was given.
    static const bool terminal = isatty(STDOUT_FILENO) == 1;
    return terminal;
}

std::FILE *binaryStandardInput()
{
    return stdin;
}

} // namespace tollendar::cli
