#include "io/systemfile_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace tollendar::systemfile {

namespace {

// The system's words, but where they would send the user the wrong way.
QString systemReason(int error)
{
    switch (error) {
    case ELOOP:
        return QStringLiteral("its links lead round in a circle");
    case ENAMETOOLONG:
        return QStringLiteral("the name is too long");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

// A name that runs through a file as if it were a folder names no file either.
QString readReason(int error)
{
    return error == ENOENT || error == ENOTDIR ? QStringLiteral("the file does not exist") : systemReason(error);
}

QString notRegular()
{
    return QStringLiteral("it is not a regular file");
}

// The call again while a signal cuts it short.
template <typename Call>
auto retried(Call &&call)
{
    for (;;) {
        const auto result = call();
        if (result >= 0 || errno != EINTR)
            return result;
    }
}

mode_t modeOf(QFileDevice::Permissions permissions)
{
    static constexpr std::array<std::pair<QFileDevice::Permission, mode_t>, 9> Bits{{
        {QFileDevice::ReadOwner, S_IRUSR}, {QFileDevice::WriteOwner, S_IWUSR}, {QFileDevice::ExeOwner, S_IXUSR},
        {QFileDevice::ReadGroup, S_IRGRP}, {QFileDevice::WriteGroup, S_IWGRP}, {QFileDevice::ExeGroup, S_IXGRP},
        {QFileDevice::ReadOther, S_IROTH}, {QFileDevice::WriteOther, S_IWOTH}, {QFileDevice::ExeOther, S_IXOTH},
    }};
    mode_t mode = 0;
    for (const auto &[permission, bit] : Bits) {
        if (permissions.testFlag(permission))
            mode |= bit;
    }
    return mode;
}

constexpr char TemporaryPrefix[] = ".tollendar-";
constexpr int TemporaryLetters = 6;

QByteArray temporaryName(const QByteArray &folder)
{
    static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = folder + '/' + TemporaryPrefix;
    for (int i = 0; i < TemporaryLetters; ++i)
        name += Letters[QRandomGenerator::global()->bounded(int(sizeof Letters - 1))];
    return name;
}

// A process killed (SIGKILL) between naming its temporary and renaming it
// leaves the temporary behind, for no call can be made shorter. Each
// temporary is locked by its writer from before it has a name until it is
// renamed, so one that nobody holds, of this user and older than a named
// one stays unlocked, is such a remainder, and goes. Once per folder and
// process.
void removeTemporariesLeftBehind(const QByteArray &folder)
{
    if (!firstTimeIn(QString::fromLocal8Bit(folder)))
        return;
    DIR *const entries = ::opendir(folder.constData());
    if (!entries)
        return;
    // Seconds unchanged. A live temporary is locked before it has a name, or
    // (where it is named from the start) microseconds after; the margin is
    // for file systems that keep times to 2 seconds.
    constexpr time_t OldEnough = 3;
    const time_t now = std::time(nullptr);
    const int at = ::dirfd(entries);
    while (const dirent *entry = ::readdir(entries)) {
        const QByteArray name(entry->d_name);
        if (!name.startsWith(TemporaryPrefix) || name.size() != qsizetype(sizeof TemporaryPrefix - 1) + TemporaryLetters)
            continue;
        const int handle = ::openat(at, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (handle < 0)
            continue;
        struct stat status {};
        if (::fstat(handle, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
            now - status.st_mtime >= OldEnough && ::flock(handle, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(at, entry->d_name, 0);
        ::close(handle);
    }
    ::closedir(entries);
}

// While it lives, the signals that end a process on a terminal or at
// shutdown wait: naming a temporary and renaming it are not cut apart.
class TerminationWaits {
public:
    TerminationWaits()
    {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM})
            sigaddset(&held, signal);
        pthread_sigmask(SIG_BLOCK, &held, &before_);
    }
    ~TerminationWaits() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    TerminationWaits(const TerminationWaits &) = delete;
    TerminationWaits &operator=(const TerminationWaits &) = delete;

private:
    sigset_t before_{};
};

// What stat found for each name while a LooksKept lives: the status, or
// the error.
struct Look {
    struct stat status {};
    int error = 0;
};
std::map<QString, Look> *looks = nullptr;

void keep(const QString &path, const struct stat &status)
{
    if (looks)
        looks->insert_or_assign(path, Look{status, 0});
}

// stat of the name, asked once while a LooksKept lives; false with errno set.
bool lookAt(const QString &path, struct stat &status)
{
    if (looks) {
        if (const auto found = looks->find(path); found != looks->end()) {
            status = found->second.status;
            errno = found->second.error;
            return found->second.error == 0;
        }
    }
    const bool found = ::stat(QFile::encodeName(path).constData(), &status) == 0;
    if (looks)
        looks->insert_or_assign(path, Look{status, found ? 0 : errno});
    return found;
}

} // namespace

LooksKept::LooksKept()
{
    if (!looks) {
        looks = new std::map<QString, Look>;
        owns_ = true;
    }
}

LooksKept::~LooksKept()
{
    if (owns_)
        delete std::exchange(looks, nullptr);
}

void LooksKept::forget()
{
    if (looks)
        looks->clear();
}

bool isFile(const QString &path)
{
    struct stat status {};
    return !path.isEmpty() && !path.contains(QChar(0)) && lookAt(path, status) && S_ISREG(status.st_mode);
}

std::optional<QString> systemNameProblem(const QString &path, Access access)
{
    // Bytes of a name that are not UTF-8 reach Qt as U+FFFD, and written back
    // that name would be another file's: refused, never written elsewhere.
    if (access == Access::Write && path.contains(QChar::ReplacementCharacter))
        return QStringLiteral("the name holds bytes that are not UTF-8 (shown as \uFFFD), which would name another file");
    return std::nullopt;
}

std::optional<QString> currentFolderProblem(const QString &path)
{
    if (path.isEmpty() || !QDir::isRelativePath(path))
        return std::nullopt;
    CurrentFolderKept *const kept = CurrentFolderKept::current();
    if (kept && kept->problem)
        return *kept->problem;
    // A deleted folder stays the current one, with no links left to it.
    std::optional<QString> problem;
    struct stat status {};
    if (::stat(".", &status) != 0 || status.st_nlink == 0)
        problem = QStringLiteral("the current folder no longer exists");
    if (kept)
        kept->problem = problem;
    return problem;
}

std::optional<QString> folderProblem(const QString &folder)
{
    struct stat status {};
    if (::stat(QFile::encodeName(folder).constData(), &status) == 0 && S_ISDIR(status.st_mode))
        return std::nullopt;
    if (errno == ENAMETOOLONG || errno == ELOOP)
        return systemReason(errno);
    return QStringLiteral("the folder %1 does not exist").arg(QDir::toNativeSeparators(folder));
}

std::optional<QString> pseudoFileSystemProblem(const QString &path)
{
    // The kernel's own file systems, whose files are switches and reports.
    static constexpr std::array<unsigned long, 16> Pseudo{
        0x9fa0UL,     // proc
        0x62656572UL, // sysfs
        0x64626720UL, // debugfs
        0x74726163UL, // tracefs
        0x73636673UL, // securityfs
        0x27e0ebUL,   // cgroup
        0x63677270UL, // cgroup2
        0xcafe4a11UL, // bpf
        0x62656570UL, // configfs
        0x6165676cUL, // pstore
        0xde5e81e4UL, // efivarfs
        0x65735543UL, // fusectl
        0x1cd1UL,     // devpts
        0x42494e4dUL, // binfmt_misc
        0xf97cff8cUL, // selinuxfs
        0x19800202UL, // mqueue
    };
    struct statfs status {};
    if (::statfs(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt; // the write tells what is wrong
    const auto type = static_cast<unsigned long>(status.f_type) & 0xFFFFFFFFUL;
    if (std::find(Pseudo.begin(), Pseudo.end(), type) != Pseudo.end())
        return QStringLiteral("it is not a regular file on a disk");
    return std::nullopt;
}

std::optional<QString> identity(const QString &path)
{
    struct stat status {};
    if (path.isEmpty() || nameProblem(path, Access::Read) || !lookAt(path, status))
        return std::nullopt;
    return QStringLiteral("%1:%2").arg(quint64(status.st_dev)).arg(quint64(status.st_ino));
}

QString comparableName(const QString &path)
{
    return QDir::cleanPath(absoluteName(path));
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
    for (const QString &name : {from, to}) {
        if (std::optional<QString> problem = nameProblem(name, Access::Write))
            return problem;
    }
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return std::nullopt;
    return systemReason(errno);
}

struct File::Private {
    int handle = -1;
    Type type = Type::Regular;
    qint64 size = 0;
    qint64 sizeBefore = 0;   // of a file opened to rewrite
    qint64 position = 0;     // of a regular file read from its start
    bool atEnd = false;      // a read fell short exactly at the known size
    QByteArray folder;       // a temporary's
    QByteArray named;        // a temporary's name while it is to be removed
    bool anonymous = false;  // a temporary without a name yet
    QString reason;

    bool failed(const QString &text)
    {
        reason = text;
        return false;
    }
    bool failed(int error) { return failed(systemReason(error)); }

    void closeHandle()
    {
        if (handle >= 0)
            ::close(handle);
        handle = -1;
    }

    // What the open handle is; false when it cannot be told.
    bool learnType(const QString &path = QString())
    {
        struct stat status {};
        if (::fstat(handle, &status) != 0)
            return failed(errno);
        // The file opened is what the name leads to now.
        if (!path.isEmpty())
            keep(path, status);
        type = S_ISREG(status.st_mode) ? Type::Regular : S_ISDIR(status.st_mode) ? Type::Folder : Type::Other;
        size = type == Type::Regular ? qint64(status.st_size) : 0;
        return true;
    }

    // The handle waits again in reads and writes. A regular file or a
    // folder never waits, whatever its flags say.
    void waitAgain()
    {
        if (type != Type::Other)
            return;
        const int flags = ::fcntl(handle, F_GETFL);
        if (flags >= 0)
            ::fcntl(handle, F_SETFL, flags & ~O_NONBLOCK);
    }
};

File::File() : d_(std::make_unique<Private>()) {}

File::~File()
{
    d_->closeHandle();
    if (!d_->named.isEmpty())
        ::unlink(d_->named.constData());
}

bool File::openToRead(const QString &path, Streams streams)
{
    if (const std::optional<QString> problem = nameProblem(path, Access::Read))
        return d_->failed(*problem);
    // Not waiting: a pipe named here, or put in a file's place after a
    // caller looked at it, would wait for a writer for ever.
    int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY;
    if (streams == Streams::Refused)
        flags |= O_NONBLOCK;
    const QByteArray name = QFile::encodeName(path);
    d_->handle = retried([&] { return ::open(name.constData(), flags); });
    if (d_->handle < 0)
        return d_->failed(readReason(errno));
    if (!d_->learnType(path)) {
        d_->closeHandle();
        return false;
    }
    if (streams == Streams::Refused && d_->type == Type::Other) {
        d_->closeHandle();
        return d_->failed(notRegular());
    }
    d_->waitAgain();
    return true;
}

File::Type File::type() const
{
    return d_->type;
}

qint64 File::size() const
{
    return d_->size;
}

bool File::openToRewrite(const QString &path)
{
    if (const std::optional<QString> problem = nameProblem(path, Access::Write))
        return d_->failed(*problem);
    // Not emptied: the old bytes stay until the new ones have their room.
    const QByteArray name = QFile::encodeName(path);
    d_->handle = retried([&] { return ::open(name.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); });
    if (d_->handle < 0)
        return d_->failed(errno);
    if (!d_->learnType() || d_->type != Type::Regular) {
        d_->closeHandle();
        return d_->type == Type::Regular ? false : d_->failed(notRegular());
    }
    d_->sizeBefore = d_->size;
    d_->waitAgain();
    return true;
}

bool File::reserve(qint64 bytes)
{
    const auto leftAsItWas = [this](int error) {
        // Only room beyond the old end may have been taken, and it is given back.
        (void)::ftruncate(d_->handle, d_->sizeBefore);
        return d_->failed(systemReason(error) + QStringLiteral("; the file was left as it was"));
    };
    if (bytes <= 0)
        return true;
    if (retried([&] { return ::fallocate(d_->handle, 0, 0, off_t(bytes)); }) == 0)
        return true;
    if (errno != EOPNOTSUPP && errno != ENOSYS)
        return leftAsItWas(errno);
    // A file system that cannot reserve: the growth is written out as zeros
    // past the old end, which leaves the old bytes alone. Bytes written over
    // old ones need no new room there.
    static const QByteArray Zeros(64 * 1024, '\0');
    for (qint64 at = d_->sizeBefore; at < bytes;) {
        const size_t piece = size_t(std::min<qint64>(bytes - at, Zeros.size()));
        const ssize_t count = retried([&] { return ::pwrite(d_->handle, Zeros.constData(), piece, off_t(at)); });
        if (count <= 0)
            return leftAsItWas(count < 0 ? errno : ENOSPC);
        at += count;
    }
    return true;
}

bool File::truncate(qint64 bytes)
{
    return retried([&] { return ::ftruncate(d_->handle, off_t(bytes)); }) == 0 || d_->failed(errno);
}

bool File::createTemporary(const QString &folder)
{
    if (const std::optional<QString> problem = nameProblem(folder, Access::Write))
        return d_->failed(*problem);
    d_->folder = QFile::encodeName(folder);
    removeTemporariesLeftBehind(d_->folder);
    // Locked from the start (see removeTemporariesLeftBehind).
    const auto locked = [this] { return ::flock(d_->handle, LOCK_EX) == 0 || d_->failed(errno); };
    // Without a name until it is complete: a process killed while it writes
    // leaves nothing behind. Naming it later goes through /proc.
    static const bool procFiles = ::access("/proc/self/fd", X_OK) == 0;
    if (procFiles) {
        d_->handle = retried([&] { return ::open(d_->folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600); });
        if (d_->handle >= 0) {
            d_->anonymous = true;
            return locked();
        }
        // A file system or kernel without unnamed files: a named one instead.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return d_->failed(errno);
    }
    constexpr int Tries = 100;
    for (int tries = 1;; ++tries) {
        const QByteArray name = temporaryName(d_->folder);
        d_->handle = retried([&] { return ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600); });
        if (d_->handle >= 0) {
            d_->named = name;
            return locked();
        }
        if (tries == Tries || errno != EEXIST)
            return d_->failed(errno);
    }
}

qint64 File::read(char *data, qint64 size)
{
    // A read of a regular file that falls short right at the size it had
    // when opened has met its end: the empty read after it is not made. A
    // file that grew fills the read instead, and is read on.
    if (d_->atEnd || size <= 0)
        return 0;
    const qint64 asked = std::min<qint64>(size, 1 << 30);
    const ssize_t got = retried([&] { return ::read(d_->handle, data, size_t(asked)); });
    if (got < 0) {
        d_->failed(errno);
        return got;
    }
    if (d_->type == Type::Regular) {
        d_->position += got;
        d_->atEnd = got < asked && d_->position == d_->size;
    }
    return got;
}

bool File::write(const char *data, qint64 size)
{
    for (qint64 written = 0; written < size;) {
        const size_t piece = size_t(std::min<qint64>(size - written, 1 << 30));
        const ssize_t count = retried([&] { return ::write(d_->handle, data + written, piece); });
        if (count < 0)
            return d_->failed(errno);
        if (count == 0)
            return d_->failed(ENOSPC);
        written += count;
    }
    return true;
}

bool File::waitForDisk()
{
    return retried([&] { return ::fdatasync(d_->handle); }) == 0 || d_->failed(errno);
}

bool File::setPermissions(QFileDevice::Permissions permissions)
{
    return ::fchmod(d_->handle, modeOf(permissions)) == 0 || d_->failed(errno);
}

bool File::moveOver(const QString &target)
{
    if (const std::optional<QString> problem = nameProblem(target, Access::Write))
        return d_->failed(*problem);
    // Only a temporary named now has two calls that must not be cut apart.
    std::optional<TerminationWaits> waits;
    if (d_->anonymous) {
        waits.emplace();
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(d_->handle);
        constexpr int Tries = 100;
        for (int tries = 1;; ++tries) {
            const QByteArray name = temporaryName(d_->folder);
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0) {
                d_->named = name;
                break;
            }
            if (tries == Tries || errno != EEXIST)
                return d_->failed(errno);
        }
        d_->anonymous = false;
    }
    if (::rename(d_->named.constData(), QFile::encodeName(target).constData()) != 0)
        return d_->failed(errno); // the destructor removes the temporary
    d_->named.clear();
    return close();
}

bool File::close()
{
    const int handle = std::exchange(d_->handle, -1);
    return handle < 0 || ::close(handle) == 0 || d_->failed(errno);
}

const QString &File::reason() const
{
    return d_->reason;
}

} // namespace tollendar::systemfile
