#include "io/replacefile.h"

#include "io/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tollendar {

namespace {

// What a new file of this process gets: read and write for all, less the umask.
QFile::Permissions newFilePermissions()
{
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup |
                                     QFile::ReadOther | QFile::WriteOther;
#ifndef Q_OS_WIN
    const mode_t mask = umask(0);
    umask(mask);
    if (mask & S_IWGRP) permissions &= ~QFile::Permissions(QFile::WriteGroup);
    if (mask & S_IRGRP) permissions &= ~QFile::Permissions(QFile::ReadGroup);
    if (mask & S_IWOTH) permissions &= ~QFile::Permissions(QFile::WriteOther);
    if (mask & S_IROTH) permissions &= ~QFile::Permissions(QFile::ReadOther);
#endif
    return permissions;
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

bool waitForDisk(int handle)
{
#ifdef Q_OS_WIN
    return _commit(handle) == 0;
#else
    return fdatasync(handle) == 0;
#endif
}

// Writes the pieces to out, opened unbuffered, retrying short writes, so
// that a write the disk cuts short fails with its own reason.
template <typename Fail>
void writePieces(QFile &out, const std::vector<QByteArray> &pieces, Fail &&fail)
{
    for (const QByteArray &piece : pieces) {
        for (qint64 written = 0; written < piece.size();) {
            const qint64 count = out.write(piece.constData() + written, piece.size() - written);
            if (count <= 0)
                fail(out.errorString());
            written += count;
        }
    }
}

template <typename Fail>
void writeInPlace(const QString &path, const std::vector<QByteArray> &pieces, WaitForDisk wait, Fail &&fail)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        fail(file.errorString());
    writePieces(file, pieces, fail);
    if (wait == WaitForDisk::Yes && !waitForDisk(file.handle()))
        fail(QString::fromLocal8Bit(std::strerror(errno)));
    file.close();
    if (file.error() != QFileDevice::NoError)
        fail(file.errorString());
}

} // namespace

void replaceFile(const QString &path, const std::vector<QByteArray> &pieces, WaitForDisk wait)
{
    auto fail = [&](const QString &reason) { throw Error(Error::Doing::Write, path, reason); };
    if (path.isEmpty())
        fail(QStringLiteral("no file name was given"));
#ifndef Q_OS_WIN
    // Bytes of a name that are not UTF-8 reach Qt as U+FFFD, and written back
    // that name would be another file's: refused, never written elsewhere.
    if (path.contains(QChar::ReplacementCharacter))
        fail(QStringLiteral("the name holds bytes that are not UTF-8 (shown as \uFFFD), which would name another file"));
#endif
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
    // The rename would replace a read-only file as well. The superuser may
    // write anything, so the file's own write bits count too.
    const QFile::Permissions anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (target.exists() && (!target.isWritable() || !(target.permissions() & anyWrite)))
        fail(QStringLiteral("the file is read-only"));
    if (!target.dir().exists())
        fail(QStringLiteral("the folder %1 does not exist").arg(QDir::toNativeSeparators(target.absolutePath())));
    // A writable file in a folder the user may not write into: no temporary
    // can be made beside it, so the file is rewritten in place, as it is
    // where nothing is replaced atomically (a failed write then cuts it).
    if (target.exists() && !QFileInfo(target.absolutePath()).isWritable()) {
        writeInPlace(target.absoluteFilePath(), pieces, wait, fail);
        return;
    }
    const QFile::Permissions permissions = target.exists() ? target.permissions() : newFilePermissions();

    QString temporaryName;
    {
        // A short name of its own: a target's name near the length limit
        // would leave no room for a longer one.
        QTemporaryFile temporary(target.absolutePath() + QLatin1String("/.tollendar-XXXXXX"));
        if (!temporary.open())
            fail(temporary.errorString());
        // Unbuffered through the same handle, and short writes retried: a
        // write that the disk cuts short (full, or over a size limit) then
        // fails with its own reason rather than "Unknown error".
        QFile out;
        if (!out.open(temporary.handle(), QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle))
            fail(out.errorString());
        writePieces(out, pieces, fail); // on failure the temporary goes with it
        out.close();
        if (!temporary.flush())
            fail(temporary.errorString());
        if (wait == WaitForDisk::Yes && !waitForDisk(temporary.handle()))
            fail(QString::fromLocal8Bit(std::strerror(errno)));
        temporary.setPermissions(permissions);
        temporaryName = temporary.fileName(); // gives an anonymous temporary its name
        if (temporaryName.isEmpty())
            fail(temporary.errorString());
        temporary.setAutoRemove(false);
    } // closed here: an open file cannot be renamed everywhere

    std::error_code error;
    std::filesystem::rename(std::filesystem::path(temporaryName.toStdU16String()),
                            std::filesystem::path(target.absoluteFilePath().toStdU16String()), error);
    if (error) {
        QFile::remove(temporaryName);
        fail(QString::fromLocal8Bit(error.message()));
    }
}

} // namespace tollendar
