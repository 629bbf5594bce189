/*
 * Takes the process's command line whole, its quotes as they were given.
 */
#include "files/commandline.h"

#include <windows.h>

namespace tollendar {

QString processCommandLine()
{
    return QString::fromWCharArray(GetCommandLineW());
}

} // namespace tollendar
