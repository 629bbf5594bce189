#include "io/systemfile_p.h"

#include <QDir>
#include <QFileInfo>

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

namespace {
RunKept *kept = nullptr;
} // namespace

RunKept::RunKept() : before_(kept)
{
    kept = before_ ? before_ : this;
}

RunKept::~RunKept()
{
    kept = before_;
}

RunKept *RunKept::current()
{
    return kept;
}

QString absoluteName(const QString &path)
{
    RunKept *const folder = RunKept::current();
    if (!folder || path.isEmpty() || !QDir::isRelativePath(path))
        return QFileInfo(path).absoluteFilePath();
    if (folder->path.isEmpty())
        folder->path = QDir::currentPath();
    // No name for it (deleted under the process): as Qt would have it, so
    // that the name's own checks tell what is wrong.
    if (!QDir::isAbsolutePath(folder->path))
        return QFileInfo(path).absoluteFilePath();
    return QFileInfo(folder->path + QLatin1Char('/') + path).absoluteFilePath();
}

bool firstTimeIn(const QString &folder)
{
    static std::mutex mutex;
    static std::set<QString> seen;
    const std::lock_guard lock(mutex);
    return seen.insert(folder).second;
}

} // namespace tollendar::systemfile
