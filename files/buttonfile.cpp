/*
 * Keeps a button's settings as lines of text whose position alone tells the field, leaving the
 * file access to the text file helpers.
 */
#include "files/buttonfile.h"

#include "files/textfile.h"
#include "io/error.h"

namespace tollendar {

void writeButtonFile(const QString &path, const ButtonSettings &settings)
{
    writeTextLines(path, settings.texts());
}

QStringList readButtonFile(const QString &path)
{
    return readTextLines(path, ButtonSettings::TextFieldCount);
}

QStringList readButtonFileToMake(const QString &path)
{
    int found = 0;
    QStringList lines = readTextLines(path, ButtonSettings::TextFieldCount, &found);
    // The count decides, since a missing line and a blank one both come back as empty texts: 12
    // lines are refused here, 13 with a blank last one are not.
    if (found < ButtonSettings::TextFieldCount) {
        const QString count = found == 0   ? QStringLiteral("no lines")
                              : found == 1 ? QStringLiteral("1 line")
                                           : QStringLiteral("%1 lines").arg(found);
        throw Error(Error::Doing::Read, path, QStringLiteral("the button file has %1 and names no picture").arg(count));
    }
    return lines;
}

} // namespace tollendar
