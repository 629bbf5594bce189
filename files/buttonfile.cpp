#include "files/buttonfile.h"

#include "files/textfile.h"

namespace tollendar {

void writeButtonFile(const QString &path, const ButtonSettings &settings)
{
    writeTextLines(path, settings.texts());
}

QStringList readButtonFile(const QString &path)
{
    return readTextLines(path, ButtonSettings::TextFieldCount);
}

} // namespace tollendar
