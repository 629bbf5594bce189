#include "io/replacefile.h"

#include "io/error.h"
#include "io/systemfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <map>
#include <optional>
#include <utility>

namespace tollendar {

namespace {

// What a replacement writes: the file at the end of a name's links, as one
// look at it found it.
struct Target {
    QString path;              // absolute
    systemfile::Entry entry;   // Kind::None for no file yet
    bool exists() const { return entry.kind != systemfile::Entry::Kind::None; }
    QString folder() const { return QFileInfo(path).absolutePath(); }
};

// The targets checked while a ChecksKept lives, by the name they were asked for.
std::map<QString, Target> *checked = nullptr;

// The file at the end of a path's links; none when they lead round in a circle.
std::optional<Target> followLinks(const QString &path)
{
    constexpr int MaxLinks = 40; // as the kernel's own limit
    Target target{QDir::cleanPath(systemfile::absoluteName(path)), systemfile::entry(path)};
    for (int links = 0; target.entry.kind == systemfile::Entry::Kind::Link; ++links) {
        if (links == MaxLinks)
            return std::nullopt;
        // One link further, as an absolute path.
        const QString next = systemfile::linkTarget(target.path);
        target = Target{next, systemfile::entry(next)};
    }
    return target;
}

// Checks everything but the write itself; the file to write: the one at the end of the links.
Target replaceableTarget(const QString &path)
{
    const auto fail = [&](const QString &reason) { throw Error(Error::Doing::Write, path, reason); };
    using Kind = systemfile::Entry::Kind;
    if (path.isEmpty())
        fail(QStringLiteral("no file name was given"));
    if (const std::optional<QString> problem = systemfile::nameProblem(path, systemfile::Access::Write))
        fail(*problem);
    if (const std::optional<QString> problem = systemfile::currentFolderProblem(path))
        fail(*problem);
    // Links are kept: the file at the end of them is replaced.
    const std::optional<Target> followed = followLinks(path);
    if (!followed)
        fail(QStringLiteral("its links lead round in a circle"));
    const Target &target = *followed;
    if (target.entry.kind == Kind::Folder)
        fail(QStringLiteral("it is a folder"));
    // A device, pipe or socket is left as it is, never turned into a file.
    if (target.exists() && target.entry.kind != Kind::Regular)
        fail(QStringLiteral("it is not a regular file"));
    // The kernel's information files look regular and writable, and a write
    // there would be a switch thrown, not a file saved.
    if (const std::optional<QString> problem =
            systemfile::pseudoFileSystemProblem(target.exists() ? target.path : target.folder()))
        fail(*problem);
    // The rename would replace a read-only file as well. The superuser may
    // write anything, so the file's own write bits count too.
    const QFile::Permissions anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (target.exists() && (!(target.entry.permissions & anyWrite) || !systemfile::mayWrite(target.path)))
        fail(QStringLiteral("the file is read-only"));
    // A file that stands there has its folder.
    if (!target.exists()) {
        if (const std::optional<QString> problem = systemfile::folderProblem(target.folder()))
            fail(*problem);
    }
    if (target.exists()) {
        if (const std::optional<QString> problem = systemfile::replaceProblem(target.path))
            fail(*problem);
    }
    return target;
}

template <typename Fail>
void writeAll(systemfile::File &out, const std::vector<QByteArray> &pieces, Fail &&fail)
{
    for (const QByteArray &piece : pieces) {
        if (!out.write(piece.constData(), piece.size()))
            fail(out.reason());
    }
}

} // namespace

ChecksKept::ChecksKept()
{
    if (!checked) {
        checked = new std::map<QString, Target>;
        owns_ = true;
    }
}

ChecksKept::~ChecksKept()
{
    if (owns_)
        delete std::exchange(checked, nullptr);
}

void checkReplaceable(const QString &path)
{
    const Target target = replaceableTarget(path);
    if (checked)
        checked->insert_or_assign(path, target);
}

void replaceFile(const QString &path, const std::vector<QByteArray> &pieces, WaitForDisk wait)
{
    // Whatever was looked at may be this file, which changes now.
    systemfile::LooksKept::forget();
    const struct Forget {
        ~Forget() { systemfile::LooksKept::forget(); }
    } forgetWhenWritten;
    const auto fail = [&](const QString &reason) { throw Error(Error::Doing::Write, path, reason); };
    Target target;
    const auto known = checked ? checked->find(path) : std::map<QString, Target>::iterator();
    if (checked && known != checked->end()) {
        target = known->second;
        checked->erase(known);
    } else {
        target = replaceableTarget(path);
    }
    const QFile::Permissions permissions =
        target.exists() ? target.entry.permissions : systemfile::newFilePermissions();

    // Everything that takes time happens while the temporary has no name
    // (or, where it must have one, before the rename): a process killed
    // meanwhile leaves nothing, or at most a temporary, never a cut file.
    // A short name of its own: a target's name near the length limit
    // would leave no room for a longer one.
    systemfile::File temporary;
    if (!temporary.createTemporary(target.folder())) {
        // A writable file in a folder the user may not write into: no
        // temporary can be made beside it, so the file is rewritten in
        // place. Its room is taken first, and the old bytes are written over
        // rather than emptied, so that a full disk leaves the old file as it
        // was.
        if (!target.exists() || !temporary.refused() || systemfile::mayWrite(target.folder()))
            fail(temporary.reason());
        qint64 size = 0;
        for (const QByteArray &piece : pieces)
            size += piece.size();
        systemfile::File file;
        if (!file.openToRewrite(target.path) || !file.reserve(size))
            fail(file.reason());
        writeAll(file, pieces, fail);
        if (!file.truncate(size) || (wait == WaitForDisk::Yes && !file.waitForDisk()) || !file.close())
            fail(file.reason());
        return;
    }
    writeAll(temporary, pieces, fail); // on failure the temporary goes with it
    // A file system without permissions (FAT) keeps its own.
    (void)temporary.setPermissions(permissions);
    if ((wait == WaitForDisk::Yes && !temporary.waitForDisk()) || !temporary.moveOver(target.path, target.exists()))
        fail(temporary.reason());
}

} // namespace tollendar
