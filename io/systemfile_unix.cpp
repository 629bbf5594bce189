#include "io/systemfile_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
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

const std::array<std::pair<QFileDevice::Permission, mode_t>, 9> &permissionBits()
{
    static constexpr std::array<std::pair<QFileDevice::Permission, mode_t>, 9> Bits{{
        {QFileDevice::ReadOwner, S_IRUSR}, {QFileDevice::WriteOwner, S_IWUSR}, {QFileDevice::ExeOwner, S_IXUSR},
        {QFileDevice::ReadGroup, S_IRGRP}, {QFileDevice::WriteGroup, S_IWGRP}, {QFileDevice::ExeGroup, S_IXGRP},
        {QFileDevice::ReadOther, S_IROTH}, {QFileDevice::WriteOther, S_IWOTH}, {QFileDevice::ExeOther, S_IXOTH},
    }};
    return Bits;
}

mode_t modeOf(QFileDevice::Permissions permissions)
{
    mode_t mode = 0;
    for (const auto &[permission, bit] : permissionBits()) {
        if (permissions.testFlag(permission))
            mode |= bit;
    }
    return mode;
}

QFileDevice::Permissions permissionsOf(mode_t mode)
{
    QFileDevice::Permissions permissions;
    for (const auto &[permission, bit] : permissionBits())
        if (mode & bit)
            permissions |= permission;
    return permissions;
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

// The signals that end a process on a terminal or at shutdown wait while a
// temporary has a name: naming it and renaming it are not cut apart. Where
// such a signal would end the process (its action is the default), a
// handler installed once takes it: outside those two calls it ends the
// process as the default would, between them it waits for them to be done.
// A signal that is ignored (nohup) or that the program handles is left as
// it is. Unlike a blocked mask, this holds for every thread of the process.
namespace termination {

constexpr std::array<int, 4> Signals{SIGHUP, SIGINT, SIGQUIT, SIGTERM};
std::atomic<int> naming{0};  // calls between a naming and its rename
std::atomic<int> waiting{0}; // a signal that came meanwhile

void endAsTheDefault(int signal)
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    ::raise(signal); // taken once this handler returns, or at once outside one
}

void arrived(int signal)
{
    // Told first, then the calls asked: one of the two sides acts on it.
    waiting.store(signal);
    if (naming.load() == 0 && waiting.exchange(0) != 0)
        endAsTheDefault(signal);
}

// Once a process: a child that fork made looks again, for it may have
// changed what its signals do.
std::atomic<bool> installed{false};

void install()
{
    if (installed.load())
        return;
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    if (installed.load())
        return;
    static const bool forgottenInChildren =
        ::pthread_atfork(nullptr, nullptr, [] { installed.store(false); }) == 0;
    (void)forgottenInChildren;
    {
        for (const int signal : Signals) {
            struct sigaction before {};
            if (::sigaction(signal, nullptr, &before) != 0 || (before.sa_flags & SA_SIGINFO) ||
                before.sa_handler != SIG_DFL)
                continue;
            struct sigaction action {};
            action.sa_handler = arrived;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESTART;
            ::sigaction(signal, &action, nullptr);
        }
    }
    installed.store(true);
}

} // namespace termination

class TerminationWaits {
public:
    TerminationWaits()
    {
        termination::install();
        termination::naming.fetch_add(1);
    }
    ~TerminationWaits()
    {
        if (termination::naming.fetch_sub(1) == 1) {
            if (const int signal = termination::waiting.exchange(0))
                termination::endAsTheDefault(signal);
        }
    }
    TerminationWaits(const TerminationWaits &) = delete;
    TerminationWaits &operator=(const TerminationWaits &) = delete;
};

// What one look at a name found while a LooksKept lives: the status and,
// where the system tells them, the file's attributes; or the error.
struct Look {
    struct stat status {};
    int error = 0;
    quint64 attributes = 0;
    quint64 attributesKnown = 0; // which of them the file system tells
};
// By name, and whether its links were followed.
std::map<std::pair<QString, bool>, Look> *looks = nullptr;

void keep(const QString &path, const struct stat &status)
{
    if (looks)
        looks->insert_or_assign(std::pair(path, true), Look{status, 0, 0, 0});
}

// One call: statx, which tells the attributes too, or stat where it is missing.
Look statName(const QByteArray &name, bool follow)
{
    Look look;
    struct statx found {};
    if (::statx(AT_FDCWD, name.constData(), AT_NO_AUTOMOUNT | (follow ? 0 : AT_SYMLINK_NOFOLLOW), STATX_BASIC_STATS,
                &found) == 0) {
        struct stat &status = look.status;
        status.st_dev = makedev(found.stx_dev_major, found.stx_dev_minor);
        status.st_ino = found.stx_ino;
        status.st_mode = found.stx_mode;
        status.st_nlink = found.stx_nlink;
        status.st_uid = found.stx_uid;
        status.st_gid = found.stx_gid;
        status.st_size = off_t(found.stx_size);
        status.st_mtim = {time_t(found.stx_mtime.tv_sec), long(found.stx_mtime.tv_nsec)};
        status.st_ctim = {time_t(found.stx_ctime.tv_sec), long(found.stx_ctime.tv_nsec)};
        look.attributes = found.stx_attributes;
        look.attributesKnown = found.stx_attributes_mask;
        return look;
    }
    if (errno != ENOSYS) {
        look.error = errno;
        return look;
    }
    if ((follow ? ::stat(name.constData(), &look.status) : ::lstat(name.constData(), &look.status)) != 0)
        look.error = errno;
    return look;
}

// The name looked at once while a LooksKept lives, its links followed or
// not. A look that finds no link answers for both.
Look lookAt(const QString &path, bool follow = true)
{
    if (looks) {
        if (const auto found = looks->find(std::pair(path, follow)); found != looks->end())
            return found->second;
    }
    const QByteArray name = QFile::encodeName(path);
    const Look near = statName(name, false);
    const bool link = near.error == 0 && S_ISLNK(near.status.st_mode);
    const Look far = link && follow ? statName(name, true) : near;
    if (looks) {
        looks->insert_or_assign(std::pair(path, false), near);
        if (!link || follow)
            looks->insert_or_assign(std::pair(path, true), far);
    }
    return follow ? far : near;
}

bool lookAt(const QString &path, struct stat &status)
{
    const Look look = lookAt(path, true);
    status = look.status;
    errno = look.error;
    return look.error == 0;
}

// The type and flags of the file system that holds the file at path (of the
// device given), asked once a run for each device.
std::optional<std::pair<quint64, quint64>> diskOf(quint64 device, const QString &path)
{
    RunKept *const run = RunKept::current();
    if (run) {
        if (const auto found = run->disks.find(device); found != run->disks.end())
            return found->second;
    }
    struct statfs status {};
    if (::statfs(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    const std::pair<quint64, quint64> disk(static_cast<unsigned long>(status.f_type) & 0xFFFFFFFFUL,
                                           quint64(status.f_flags));
    if (run)
        run->disks.emplace(device, disk);
    return disk;
}

// File systems on a local disk, whose times change with every change of a
// file and whose permissions the kernel alone decides.
bool onLocalDisk(quint64 type)
{
    static constexpr std::array<quint64, 5> Local{
        0xEF53UL,     // ext2, ext3, ext4
        0x58465342UL, // xfs
        0x9123683EUL, // btrfs
        0x01021994UL, // tmpfs
        0xF2F52010UL, // f2fs
    };
    return std::find(Local.begin(), Local.end(), type) != Local.end();
}

QString versionOf(const struct stat &status)
{
    return QStringLiteral("%1:%2:%3:%4.%5:%6.%7")
        .arg(quint64(status.st_dev))
        .arg(quint64(status.st_ino))
        .arg(qint64(status.st_size))
        .arg(qint64(status.st_mtim.tv_sec))
        .arg(qint64(status.st_mtim.tv_nsec))
        .arg(qint64(status.st_ctim.tv_sec))
        .arg(qint64(status.st_ctim.tv_nsec));
}

// What a file is, where its disk is local and so its times show every change.
std::optional<QString> localVersionOf(const struct stat &status, const QString &path)
{
    const std::optional<std::pair<quint64, quint64>> disk = diskOf(quint64(status.st_dev), path);
    if (!disk || !onLocalDisk(disk->first))
        return std::nullopt;
    return versionOf(status);
}

} // namespace

LooksKept::LooksKept()
{
    if (!looks) {
        looks = new std::map<std::pair<QString, bool>, Look>;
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
    RunKept *const kept = RunKept::current();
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
    const Look look = lookAt(folder);
    if (look.error == 0 && S_ISDIR(look.status.st_mode))
        return std::nullopt;
    if (look.error == ENAMETOOLONG || look.error == ELOOP)
        return systemReason(look.error);
    return QStringLiteral("the folder %1 does not exist").arg(QDir::toNativeSeparators(folder));
}

std::optional<QString> pseudoFileSystemProblem(const QString &path)
{
    // The kernel's own file systems, whose files are switches and reports.
    static constexpr std::array<quint64, 16> Pseudo{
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
    // Asked once a run for each device: a device's file system is what it
    // is while the run lasts.
    const Look look = lookAt(path);
    const std::optional<std::pair<quint64, quint64>> disk =
        look.error == 0 ? diskOf(quint64(look.status.st_dev), path) : std::nullopt;
    if (!disk)
        return std::nullopt; // the write tells what is wrong
    if (std::find(Pseudo.begin(), Pseudo.end(), disk->first) != Pseudo.end())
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

std::optional<QString> version(const QString &path)
{
    if (path.isEmpty() || nameProblem(path, Access::Read) || !RunKept::current())
        return std::nullopt;
    const Look look = lookAt(path);
    if (look.error != 0 || !S_ISREG(look.status.st_mode))
        return std::nullopt;
    return localVersionOf(look.status, path);
}

Entry entry(const QString &path)
{
    Entry found;
    if (path.isEmpty() || nameProblem(path, Access::Read))
        return found;
    const Look look = lookAt(path, false);
    if (look.error != 0)
        return found;
    const mode_t mode = look.status.st_mode;
    found.kind = S_ISREG(mode)   ? Entry::Kind::Regular
                 : S_ISDIR(mode) ? Entry::Kind::Folder
                 : S_ISLNK(mode) ? Entry::Kind::Link
                                 : Entry::Kind::Other;
    found.permissions = permissionsOf(mode);
    return found;
}

QString linkTarget(const QString &path)
{
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    const ssize_t size = ::readlink(QFile::encodeName(path).constData(), target.data(), size_t(target.size()));
    if (size < 0)
        return QString();
    target.truncate(qsizetype(size));
    QString name = QFile::decodeName(target);
    if (QDir::isRelativePath(name))
        name = QFileInfo(absoluteName(path)).absolutePath() + QLatin1Char('/') + name;
    return QDir::cleanPath(name);
}

bool mayWrite(const QString &path)
{
    // The look answers exactly for a file of this user on a local disk that
    // is not read-only, whose owner may write it and that is neither
    // immutable nor only appended to; the system is asked otherwise (the
    // superuser, another owner, access lists, a remote disk).
    RunKept *const run = RunKept::current();
    const Look look = lookAt(path);
    constexpr quint64 Locks = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;
    if (run && look.error == 0 && S_ISREG(look.status.st_mode) && (look.status.st_mode & S_IWUSR) &&
        (look.attributesKnown & Locks) == Locks && !(look.attributes & Locks)) {
        if (!run->user)
            run->user = quint32(::getuid());
        const std::optional<std::pair<quint64, quint64>> disk = diskOf(quint64(look.status.st_dev), path);
        if (look.status.st_uid == *run->user && disk && onLocalDisk(disk->first) && !(disk->second & ST_RDONLY))
            return true;
    }
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

QFileDevice::Permissions newFilePermissions()
{
    // Read and write for all, less the umask.
    QFileDevice::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                           QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    RunKept *const run = RunKept::current();
    mode_t mask = 0;
    if (run && run->umask) {
        mask = mode_t(*run->umask);
    } else {
        mask = umask(0);
        umask(mask);
        if (run)
            run->umask = quint32(mask);
    }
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
    bool refused = false;    // the last failure was the system's refusal
    struct stat status {};   // of the file opened to read
    timespec openedAt{};     // when it was opened
    QString path;            // its name

    bool failed(const QString &text)
    {
        reason = text;
        refused = false;
        return false;
    }
    bool failed(int error)
    {
        failed(systemReason(error));
        refused = error == EACCES || error == EPERM || error == EROFS;
        return false;
    }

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
        this->status = status;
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
    // Before the open: a change made after this is later than any the file had.
    ::clock_gettime(CLOCK_REALTIME, &d_->openedAt);
    d_->path = path;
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

std::optional<QString> File::settledVersion() const
{
    // A change within the same tick of the file system's clock as the last
    // one would leave its times as they were: only a file last changed well
    // before it was opened can be told from a later change of it.
    constexpr qint64 MarginNs = 2'000'000'000;
    const struct stat &status = d_->status;
    const auto ns = [](const timespec &time) { return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec; };
    if (!RunKept::current() || d_->type != Type::Regular || ns(d_->openedAt) - ns(status.st_ctim) <= MarginNs)
        return std::nullopt;
    return localVersionOf(status, d_->path);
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
    // Locked from the start (see removeTemporariesLeftBehind), which is run
    // once the folder has taken a file.
    const auto locked = [this] {
        if (::flock(d_->handle, LOCK_EX) != 0)
            return d_->failed(errno);
        removeTemporariesLeftBehind(d_->folder);
        return true;
    };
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

bool File::refused() const
{
    return d_->refused;
}

bool File::moveOver(const QString &target, bool targetExists)
{
    if (const std::optional<QString> problem = nameProblem(target, Access::Write))
        return d_->failed(*problem);
    const QByteArray targetName = QFile::encodeName(target);
    // No file there: the temporary takes the target's name itself, and never
    // has one of its own. One that came there meanwhile is replaced.
    if (d_->anonymous && !targetExists) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(d_->handle);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, targetName.constData(), AT_SYMLINK_FOLLOW) == 0) {
            d_->anonymous = false;
            return close();
        }
        if (errno != EEXIST)
            return d_->failed(errno);
    }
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
    if (::rename(d_->named.constData(), targetName.constData()) != 0)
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
