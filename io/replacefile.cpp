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

// The targets checked while a ChecksKept lives, by the name they were asked for.
std::map<QString, QFileInfo> *checked = nullptr;

// The file's own permission bits: they come with its status, where the
// user's would each be asked of the system again.
QFile::Permissions ownPermissions(const QFileInfo &info)
{
    QFile::Permissions bits;
    for (const QFile::Permission bit :
         {QFile::ReadOwner, QFile::WriteOwner, QFile::ExeOwner, QFile::ReadGroup, QFile::WriteGroup, QFile::ExeGroup,
          QFile::ReadOther, QFile::WriteOther, QFile::ExeOther}) {
        if (info.permission(bit))
            bits |= bit;
    }
    return bits;
}

// The file at the end of a path's links; none when they lead round in a circle.
std::optional<QFileInfo> followLinks(const QString &path)
{
    constexpr int MaxLinks = 40; // as the kernel's own limit
    QFileInfo info(path);
    for (int links = 0; info.isSymLink(); ++links) {
        if (links == MaxLinks)
            return std::nullopt;
        info = QFileInfo(info.symLinkTarget()); // one link further, as an absolute path
    }
    return info;
}

// Checks everything but the write itself; the file to write: the one at the end of the links.
QFileInfo replaceableTarget(const QString &path)
{
    const auto fail = [&](const QString &reason) { throw Error(Error::Doing::Write, path, reason); };
    if (path.isEmpty())
        fail(QStringLiteral("no file name was given"));
    if (const std::optional<QString> problem = systemfile::nameProblem(path, systemfile::Access::Write))
        fail(*problem);
    if (const std::optional<QString> problem = systemfile::currentFolderProblem(path))
        fail(*problem);
    // Links are kept: the file at the end of them is replaced.
    const std::optional<QFileInfo> followed = followLinks(path);
    if (!followed)
        fail(QStringLiteral("its links lead round in a circle"));
    const QFileInfo &target = *followed;
    if (target.isDir())
        fail(QStringLiteral("it is a folder"));
    // A device, pipe or socket is left as it is, never turned into a file.
    if (target.exists() && !target.isFile())
        fail(QStringLiteral("it is not a regular file"));
    // The kernel's information files look regular and writable, and a write
    // there would be a switch thrown, not a file saved.
    if (const std::optional<QString> problem =
            systemfile::pseudoFileSystemProblem(target.exists() ? target.absoluteFilePath() : target.absolutePath()))
        fail(*problem);
    // The rename would replace a read-only file as well. The superuser may
    // write anything, so the file's own write bits count too.
    const QFile::Permissions anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (target.exists() && (!target.isWritable() || !(ownPermissions(target) & anyWrite)))
        fail(QStringLiteral("the file is read-only"));
    // A file that stands there has its folder.
    if (!target.exists()) {
        if (const std::optional<QString> problem = systemfile::folderProblem(target.absolutePath()))
            fail(*problem);
    }
    if (target.exists()) {
        if (const std::optional<QString> problem = systemfile::replaceProblem(target.absoluteFilePath()))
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
        checked = new std::map<QString, QFileInfo>;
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
    const QFileInfo target = replaceableTarget(path);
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
    QFileInfo target;
    const auto known = checked ? checked->find(path) : std::map<QString, QFileInfo>::iterator();
    if (checked && known != checked->end()) {
        target = known->second;
        checked->erase(known);
    } else {
        target = replaceableTarget(path);
    }
    // A writable file in a folder the user may not write into: no temporary
    // can be made beside it, so the file is rewritten in place. Its room is
    // taken first, and the old bytes are written over rather than emptied,
    // so that a full disk leaves the old file as it was.
    if (target.exists() && !QFileInfo(target.absolutePath()).isWritable()) {
        qint64 size = 0;
        for (const QByteArray &piece : pieces)
            size += piece.size();
        systemfile::File file;
        if (!file.openToRewrite(target.absoluteFilePath()) || !file.reserve(size))
            fail(file.reason());
        writeAll(file, pieces, fail);
        if (!file.truncate(size) || (wait == WaitForDisk::Yes && !file.waitForDisk()) || !file.close())
            fail(file.reason());
        return;
    }
    const QFile::Permissions permissions = target.exists() ? ownPermissions(target) : systemfile::newFilePermissions();

    // Everything that takes time happens while the temporary has no name
    // (or, where it must have one, before the rename): a process killed
    // meanwhile leaves nothing, or at most a temporary, never a cut file.
    // A short name of its own: a target's name near the length limit
    // would leave no room for a longer one.
    systemfile::File temporary;
    if (!temporary.createTemporary(target.absolutePath()))
        fail(temporary.reason());
    writeAll(temporary, pieces, fail); // on failure the temporary goes with it
    // A file system without permissions (FAT) keeps its own.
    (void)temporary.setPermissions(permissions);
    if ((wait == WaitForDisk::Yes && !temporary.waitForDisk()) || !temporary.moveOver(target.absoluteFilePath()))
        fail(temporary.reason());
}

} // namespace tollendar
