/*
 * Quotes the program's absolute path in place of the typed name, then the arguments.
 */
#include "files/commandline.h"

#include <QCoreApplication>

namespace tollendar {

QString processCommandLine()
{
    return buildCommandLine(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
}

} // namespace tollendar
