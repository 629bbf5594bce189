/*
 * Builds a file's comparison key from system identity, else from its name.
 */
#include "io/fileidentity.h"

#include "io/systemfile.h"

namespace tollendar {

QString sameFileKey(const QString &path)
{
    if (const std::optional<QString> identity = systemfile::identity(path))
        return QStringLiteral("file ") + *identity;
    // Any failed look lands here; differing prefixes keep the two kinds of key apart.
    return QStringLiteral("name ") + systemfile::comparableName(path);
}

} // namespace tollendar
