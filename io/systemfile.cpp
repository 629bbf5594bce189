#include "io/systemfile_p.h"

#include <mutex>
#include <set>

namespace tollendar::systemfile {

std::optional<QString> nameProblem(const QString &path, Access access)
{
    // Both systems end a name at a NUL: the rest would never be seen, and
    // the file before it would be read or replaced instead.
    if (path.contains(QChar(0)))
        return QStringLiteral("the name holds a NUL character (\\x00), which would cut it short and name another file");
    return systemNameProblem(path, access);
}

bool firstTimeIn(const QString &folder)
{
    static std::mutex mutex;
    static std::set<QString> seen;
    const std::lock_guard lock(mutex);
    return seen.insert(folder).second;
}

} // namespace tollendar::systemfile
