#include "io/systemfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace tollendar::systemfile {

std::optional<QString> nameProblem(const QString &path, Access access)
{
    // Bytes of a name that are not UTF-8 reach Qt as U+FFFD, and written back
    // that name would be another file's: refused, never written elsewhere.
    if (access == Access::Write && path.contains(QChar::ReplacementCharacter))
        return QStringLiteral("the name holds bytes that are not UTF-8 (shown as \uFFFD), which would name another file");
    return std::nullopt;
}

std::optional<QString> identity(const QString &path)
{
    // (A NUL would end the name early here.)
    struct stat status {};
    if (path.isEmpty() || path.contains(QChar(0)) || ::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return QStringLiteral("%1:%2").arg(quint64(status.st_dev)).arg(quint64(status.st_ino));
}

QString comparableName(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QFileDevice::Permissions newFilePermissions()
{
    // Read and write for all, less the umask.
    QFileDevice::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                           QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    const mode_t mask = umask(0);
    umask(mask);
    if (mask & S_IWGRP) permissions &= ~QFile::Permissions(QFile::WriteGroup);
    if (mask & S_IRGRP) permissions &= ~QFile::Permissions(QFile::ReadGroup);
    if (mask & S_IWOTH) permissions &= ~QFile::Permissions(QFile::WriteOther);
    if (mask & S_IROTH) permissions &= ~QFile::Permissions(QFile::ReadOther);
    return permissions;
}

std::optional<QString> replaceProblem(const QString &)
{
    return std::nullopt; // an open file is no obstacle here
}

std::optional<QString> renameOver(const QString &from, const QString &to)
{
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()), std::filesystem::path(to.toStdU16String()),
                            error);
    if (!error)
        return std::nullopt;
    return QString::fromLocal8Bit(error.message());
}

struct File::Private {
    std::unique_ptr<QTemporaryFile> temporary;
    QFile file; // the file itself, or the temporary's handle unbuffered
    QString reason;

    bool failed(const QFileDevice &device)
    {
        reason = device.errorString();
        return false;
    }
};

File::File() : d_(std::make_unique<Private>()) {}

File::~File() = default;

bool File::openToRead(const QString &path)
{
    d_->file.setFileName(path);
    return d_->file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || d_->failed(d_->file);
}

bool File::openToRewrite(const QString &path)
{
    d_->file.setFileName(path);
    return d_->file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) || d_->failed(d_->file);
}

bool File::createTemporary(const QString &folder)
{
    d_->temporary = std::make_unique<QTemporaryFile>(folder + QLatin1String("/.tollendar-XXXXXX"));
    if (!d_->temporary->open())
        return d_->failed(*d_->temporary);
    // Unbuffered through the same handle: a write that the disk cuts short
    // (full, or over a size limit) then fails with its own reason rather
    // than "Unknown error".
    return d_->file.open(d_->temporary->handle(), QIODevice::WriteOnly | QIODevice::Unbuffered,
                         QFileDevice::DontCloseHandle) ||
           d_->failed(d_->file);
}

qint64 File::read(char *data, qint64 size)
{
    const qint64 got = d_->file.read(data, size);
    if (got < 0)
        d_->failed(d_->file);
    return got;
}

bool File::write(const char *data, qint64 size)
{
    for (qint64 written = 0; written < size;) {
        const qint64 count = d_->file.write(data + written, size - written);
        if (count <= 0)
            return d_->failed(d_->file);
        written += count;
    }
    return true;
}

bool File::waitForDisk()
{
    if (fdatasync(d_->file.handle()) == 0)
        return true;
    d_->reason = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

void File::setPermissions(QFileDevice::Permissions permissions)
{
    if (d_->temporary)
        d_->temporary->setPermissions(permissions);
    else
        d_->file.setPermissions(permissions);
}

std::optional<QString> File::keep()
{
    const QString name = d_->temporary->fileName(); // gives an anonymous temporary its name
    if (name.isEmpty()) {
        d_->failed(*d_->temporary);
        return std::nullopt;
    }
    d_->temporary->setAutoRemove(false);
    return name;
}

bool File::close()
{
    d_->file.close();
    if (d_->file.error() != QFileDevice::NoError)
        return d_->failed(d_->file);
    if (d_->temporary)
        d_->temporary->close();
    return true;
}

const QString &File::reason() const
{
    return d_->reason;
}

} // namespace tollendar::systemfile
