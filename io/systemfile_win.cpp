#include "io/systemfile_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include <windows.h>

namespace tollendar::systemfile {

namespace {

// Windows' own text for one of its errors, in the user's language.
QString windowsReason(DWORD code)
{
    wchar_t *text = nullptr;
    const DWORD size = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                          FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, code, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    const QString reason = size == 0 ? QStringLiteral("Windows error %1").arg(code)
                                     : QString::fromWCharArray(text, int(size)).trimmed();
    LocalFree(text);
    return reason;
}

QString heldOpen()
{
    return QStringLiteral("another program has the file open; close it and try again");
}

bool startsWithMark(const QString &native)
{
    return native.startsWith(QLatin1String("\\\\?\\")) || native.startsWith(QLatin1String("\\\\.\\"));
}

// The name as Windows' calls take it. One already in the long or the device
// form goes as it is; others are made absolute and, beyond the old limit of
// 260 characters, given the long form, which reaches any length.
std::wstring systemPath(const QString &path)
{
    QString native = QDir::toNativeSeparators(path);
    if (!startsWithMark(native)) {
        native = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
        constexpr qsizetype OldLimit = MAX_PATH - 12; // room for a folder's 8.3 entry, as CreateDirectoryW keeps
        if (native.size() >= OldLimit)
            native = native.startsWith(QLatin1String("\\\\")) ? QLatin1String("\\\\?\\UNC\\") + native.mid(2)
                                                              : QLatin1String("\\\\?\\") + native;
    }
    return native.toStdWString();
}

bool readOnly(const std::wstring &path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

// Another program has the file open without sharing it.
bool sharingRefused(DWORD error)
{
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

// A failure that another program's open file causes: besides a refused
// sharing, a refused access to a file that is not read-only, as a rename
// over a file open elsewhere gets even when the file is shared.
bool heldByAnother(DWORD error, const std::wstring &path)
{
    return sharingRefused(error) || (error == ERROR_ACCESS_DENIED && !readOnly(path));
}

// Tries up to 10 times over about a second while the failure is one that
// `waitFor` takes for a holder (an indexer or a virus scanner lets go within
// moments); 0 once the attempt succeeds, else its last error.
template <typename Attempt, typename WaitFor>
DWORD retriedWhileHeld(Attempt &&attempt, WaitFor &&waitFor)
{
    constexpr int Tries = 10;
    constexpr DWORD Pause = 100; // milliseconds
    for (int tries = 1;; ++tries) {
        if (attempt())
            return 0;
        const DWORD error = GetLastError();
        if (tries == Tries || !waitFor(error))
            return error;
        Sleep(Pause);
    }
}

// The rename opens the file for deletion: 0 when that is granted now, else
// the error.
DWORD openForDeletion(const std::wstring &name)
{
    const HANDLE handle = CreateFileW(name.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return GetLastError();
    CloseHandle(handle);
    return 0;
}

// Windows' words, but where they would send the user the wrong way.
QString systemReason(DWORD code)
{
    switch (code) {
    case ERROR_CANT_RESOLVE_FILENAME:
        return QStringLiteral("its links lead round in a circle");
    case ERROR_FILENAME_EXCED_RANGE:
        return QStringLiteral("the name is too long");
    default:
        return windowsReason(code);
    }
}

// A name Windows cannot hold names no file either.
QString readReason(DWORD code)
{
    const bool missing = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == ERROR_INVALID_NAME;
    return missing ? QStringLiteral("the file does not exist") : systemReason(code);
}

// The name's problem in one part of a path (a folder's or the file's).
std::optional<QString> partProblem(const QString &part)
{
    const auto quoted = [&part] { return QLatin1Char('"') + part + QLatin1Char('"'); };
    if (part.contains(u':'))
        return QStringLiteral("the name %1 holds a colon, which on Windows names a hidden stream inside another file")
            .arg(quoted());
    // CON, PRN, AUX, NUL, COM1-9 and LPT1-9 (also with the superscripts ¹ ² ³)
    // are devices in every folder, whatever follows a dot.
    QString base = part.left(part.indexOf(u'.'));
    while (base.endsWith(u' '))
        base.chop(1);
    const QString upper = base.toUpper();
    static constexpr std::array<const char *, 4> Devices = {"CON", "PRN", "AUX", "NUL"};
    const bool device = std::any_of(Devices.begin(), Devices.end(),
                                    [&upper](const char *name) { return upper == QLatin1String(name); });
    const auto portNumber = [](QChar c) {
        return (c >= u'1' && c <= u'9') || c == u'\u00B9' || c == u'\u00B2' || c == u'\u00B3';
    };
    const bool port = upper.size() == 4 && (upper.startsWith(QLatin1String("COM")) || upper.startsWith(QLatin1String("LPT"))) &&
                      portNumber(upper.at(3));
    if (device || port)
        return QStringLiteral("\"%1\" is a device name on Windows").arg(base);
    if (part.endsWith(u'.'))
        return QStringLiteral("the name %1 ends in a dot, which Windows drops, so it would name another file")
            .arg(quoted());
    if (part.endsWith(u' '))
        return QStringLiteral("the name %1 ends in a blank, which Windows drops, so it would name another file")
            .arg(quoted());
    return std::nullopt;
}

// A process killed while it writes leaves its temporary behind. A live
// temporary is held open without sharing its deletion from its creation to
// just before its rename, so one that can be deleted, unchanged for a
// while, is such a remainder, and goes. Once per folder and process.
void removeTemporariesLeftBehind(const QString &folder)
{
    if (!firstTimeIn(folder))
        return;
    constexpr quint64 OldEnough = 5ULL * 10000000ULL; // 5 seconds unchanged, in 100 ns
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const auto ticks = [](const FILETIME &time) { return (quint64(time.dwHighDateTime) << 32) | time.dwLowDateTime; };
    const QString pattern = folder + QLatin1String("/.tollendar-??????");
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(systemPath(pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const QString name = QString::fromWCharArray(found.cFileName);
        // The pattern's ? also matches shorter names.
        if (name.size() != 17 || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            ticks(now) - ticks(found.ftLastWriteTime) < OldEnough)
            continue;
        DeleteFileW(systemPath(folder + u'/' + name).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

} // namespace

std::optional<QString> systemNameProblem(const QString &path, Access)
{
    QString rest = QDir::toNativeSeparators(path);
    // The long form \\?\ and the device form \\.\ lead a drive or UNC\server\share.
    if (startsWithMark(rest)) {
        rest = rest.mid(4);
        if (rest.startsWith(QLatin1String("UNC\\"), Qt::CaseInsensitive))
            rest = QLatin1String("\\\\") + rest.mid(4);
    }
    QStringList parts = rest.split(u'\\');
    qsizetype first = 0;
    const auto asciiLetter = [](QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); };
    if (rest.startsWith(QLatin1String("\\\\")))
        first = 4; // "", "", the server and the share: names of the network
    else if (rest.size() >= 2 && rest.at(1) == u':' && asciiLetter(rest.at(0)))
        parts.first().remove(0, 2); // the drive's own colon
    for (qsizetype i = first; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            continue;
        if (std::optional<QString> problem = partProblem(part))
            return problem;
    }
    return std::nullopt;
}

std::optional<QString> currentFolderProblem(const QString &)
{
    return std::nullopt; // Windows deletes no folder that a process is in
}

std::optional<QString> folderProblem(const QString &folder)
{
    const DWORD attributes = GetFileAttributesW(systemPath(folder).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    if (attributes == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_FILENAME_EXCED_RANGE)
        return systemReason(ERROR_FILENAME_EXCED_RANGE);
    return QStringLiteral("the folder %1 does not exist").arg(QDir::toNativeSeparators(folder));
}

std::optional<QString> pseudoFileSystemProblem(const QString &)
{
    return std::nullopt; // no kernel files stand among the user's here
}

bool isFile(const QString &path)
{
    return !path.isEmpty() && !path.contains(QChar(0)) && QFileInfo(path).isFile();
}

std::optional<QString> version(const QString &)
{
    return std::nullopt; // a file is read each time it is asked for
}

Entry entry(const QString &path)
{
    Entry found;
    if (path.isEmpty() || nameProblem(path, Access::Read))
        return found;
    const QFileInfo info(path);
    if (info.isSymLink())
        found.kind = Entry::Kind::Link;
    else if (info.isDir())
        found.kind = Entry::Kind::Folder;
    else if (info.isFile())
        found.kind = Entry::Kind::Regular;
    else if (info.exists())
        found.kind = Entry::Kind::Other;
    else
        return found;
    for (const QFile::Permission bit :
         {QFile::ReadOwner, QFile::WriteOwner, QFile::ExeOwner, QFile::ReadGroup, QFile::WriteGroup, QFile::ExeGroup,
          QFile::ReadOther, QFile::WriteOther, QFile::ExeOther}) {
        if (info.permission(bit))
            found.permissions |= bit;
    }
    return found;
}

QString linkTarget(const QString &path)
{
    return QFileInfo(path).symLinkTarget();
}

bool mayWrite(const QString &path)
{
    return QFileInfo(path).isWritable();
}

LooksKept::LooksKept() = default;
LooksKept::~LooksKept() = default;
void LooksKept::forget() {}

std::optional<QString> identity(const QString &path)
{
    if (path.isEmpty() || nameProblem(path, Access::Read))
        return std::nullopt;
    // No access asked for: only the file's information, whoever holds it open.
    // Folders open only with backup semantics.
    const HANDLE handle = CreateFileW(systemPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = GetFileInformationByHandle(handle, &information);
    CloseHandle(handle);
    if (!known)
        return std::nullopt;
    return QStringLiteral("%1:%2")
        .arg(information.dwVolumeSerialNumber)
        .arg((quint64(information.nFileIndexHigh) << 32) | information.nFileIndexLow);
}

QString comparableName(const QString &path)
{
    // Its folder by identity, so that a short (8.3) or another spelling of
    // the folder is the same; the name as Windows compares names, without
    // regard to case.
    const QFileInfo info(path);
    if (const std::optional<QString> folder = identity(info.absolutePath()))
        return QStringLiteral("in %1: %2").arg(*folder, info.fileName().toCaseFolded());
    return QDir::cleanPath(info.absoluteFilePath()).toCaseFolded();
}

QFileDevice::Permissions newFilePermissions()
{
    return QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup |
           QFileDevice::ReadOther | QFileDevice::WriteOther;
}

std::optional<QString> replaceProblem(const QString &path)
{
    // A program that holds the file open without sharing its deletion holds
    // up the replacement. Any other failure is the write's to tell: a
    // writable file in a folder the user may not change is rewritten in place.
    const std::wstring name = systemPath(path);
    const DWORD error = retriedWhileHeld([&] { return openForDeletion(name) == 0; }, sharingRefused);
    if (sharingRefused(error))
        return heldOpen();
    return std::nullopt;
}

std::optional<QString> renameOver(const QString &from, const QString &to)
{
    for (const QString &name : {from, to}) {
        if (std::optional<QString> problem = nameProblem(name, Access::Write))
            return problem;
    }
    const std::wstring source = systemPath(from);
    const std::wstring target = systemPath(to);
    const DWORD error = retriedWhileHeld(
        [&] { return MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != 0; },
        [&target](DWORD error) { return heldByAnother(error, target); });
    if (error == 0)
        return std::nullopt;
    // A refused access is another program's hold only while this user may
    // delete the file; otherwise it is Windows' own refusal, told as it is.
    if (heldByAnother(error, target) && openForDeletion(target) != ERROR_ACCESS_DENIED)
        return heldOpen();
    return systemReason(error);
}

struct File::Private {
    HANDLE handle = INVALID_HANDLE_VALUE;
    Type type = Type::Regular;
    qint64 size = 0;
    qint64 sizeBefore = 0;  // of a file opened to rewrite
    std::wstring temporary; // the temporary's name, while it is to be removed
    QString reason;
    bool refused = false; // the last failure was the system's refusal

    bool failed(const QString &text)
    {
        reason = text;
        refused = false;
        return false;
    }
    bool failed(DWORD error)
    {
        failed(systemReason(error));
        refused = error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT;
        return false;
    }

    void closeHandle()
    {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
        handle = INVALID_HANDLE_VALUE;
    }

    // What the open handle is; false when it cannot be told.
    bool learnType()
    {
        if (GetFileType(handle) != FILE_TYPE_DISK) {
            type = Type::Other;
            size = 0;
            return true;
        }
        BY_HANDLE_FILE_INFORMATION information{};
        if (!GetFileInformationByHandle(handle, &information))
            return failed(GetLastError());
        type = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? Type::Folder : Type::Regular;
        size = type == Type::Regular ? qint64((quint64(information.nFileSizeHigh) << 32) | information.nFileSizeLow) : 0;
        return true;
    }

    bool seek(qint64 at)
    {
        LARGE_INTEGER position{};
        position.QuadPart = at;
        return SetFilePointerEx(handle, position, nullptr, FILE_BEGIN) || failed(GetLastError());
    }

    // The file ends at `at`.
    bool endAt(qint64 at) { return seek(at) && (SetEndOfFile(handle) || failed(GetLastError())); }
};

File::File() : d_(std::make_unique<Private>()) {}

File::~File()
{
    d_->closeHandle();
    if (!d_->temporary.empty())
        DeleteFileW(d_->temporary.c_str());
}

bool File::openToRead(const QString &path, Streams streams)
{
    if (const std::optional<QString> problem = nameProblem(path, Access::Read))
        return d_->failed(*problem);
    // Folders open only with backup semantics; what was opened is then told
    // by the handle, the very file that is read.
    d_->handle = CreateFileW(systemPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (d_->handle == INVALID_HANDLE_VALUE)
        return d_->failed(readReason(GetLastError()));
    if (!d_->learnType()) {
        d_->closeHandle();
        return false;
    }
    if (streams == Streams::Refused && d_->type == Type::Other) {
        d_->closeHandle();
        return d_->failed(QStringLiteral("it is not a regular file"));
    }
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
    // Rewritten in place, the file is replaced all the same: a holder is
    // waited for. Not emptied: the old bytes stay until the new ones have room.
    const std::wstring name = systemPath(path);
    const DWORD error = retriedWhileHeld(
        [&] {
            d_->handle = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
            return d_->handle != INVALID_HANDLE_VALUE;
        },
        sharingRefused);
    if (error != 0) {
        d_->reason = sharingRefused(error) ? heldOpen() : systemReason(error);
        return false;
    }
    if (!d_->learnType() || d_->type != Type::Regular) {
        d_->closeHandle();
        return d_->type == Type::Regular ? false : d_->failed(QStringLiteral("it is not a regular file"));
    }
    d_->sizeBefore = d_->size;
    return true;
}

bool File::reserve(qint64 bytes)
{
    if (bytes <= d_->sizeBefore)
        return true; // written over the old bytes, which have their room
    // The file grown to its new length takes the room on the disk; where
    // there is none, it is cut back to its old end, untouched before it.
    if (!d_->endAt(bytes)) {
        const QString reason = d_->reason;
        (void)d_->endAt(d_->sizeBefore);
        return d_->failed(reason + QStringLiteral("; the file was left as it was"));
    }
    return d_->seek(0);
}

bool File::truncate(qint64 bytes)
{
    return d_->endAt(bytes);
}

bool File::createTemporary(const QString &folder)
{
    if (const std::optional<QString> problem = nameProblem(folder, Access::Write))
        return d_->failed(*problem);
    removeTemporariesLeftBehind(folder);
    static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr int Tries = 100;
    for (int tries = 1;; ++tries) {
        QString name = folder + QLatin1String("/.tollendar-");
        for (int i = 0; i < 6; ++i)
            name += QLatin1Char(Letters[QRandomGenerator::global()->bounded(int(sizeof Letters - 1))]);
        const std::wstring systemName = systemPath(name);
        d_->handle = CreateFileW(systemName.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
        if (d_->handle != INVALID_HANDLE_VALUE) {
            d_->temporary = systemName;
            return true;
        }
        const DWORD error = GetLastError();
        if (tries == Tries || (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS))
            return d_->failed(error);
    }
}

qint64 File::read(char *data, qint64 size)
{
    DWORD got = 0;
    const DWORD wanted = DWORD(std::min<qint64>(size, 1 << 30));
    if (!ReadFile(d_->handle, data, wanted, &got, nullptr)) {
        d_->failed(GetLastError());
        return -1;
    }
    return got;
}

bool File::write(const char *data, qint64 size)
{
    for (qint64 written = 0; written < size;) {
        DWORD count = 0;
        const DWORD piece = DWORD(std::min<qint64>(size - written, 1 << 30));
        if (!WriteFile(d_->handle, data + written, piece, &count, nullptr))
            return d_->failed(GetLastError());
        if (count == 0)
            return d_->failed(ERROR_WRITE_FAULT);
        written += count;
    }
    return true;
}

bool File::waitForDisk()
{
    return FlushFileBuffers(d_->handle) || d_->failed(GetLastError());
}

bool File::setPermissions(QFileDevice::Permissions)
{
    // Here a file's permissions are its read-only mark, and neither a new
    // file nor one that may be replaced has it.
    return true;
}

bool File::refused() const
{
    return d_->refused;
}

std::optional<QString> File::settledVersion() const
{
    return std::nullopt;
}

bool File::moveOver(const QString &target, bool)
{
    // A file open here cannot be renamed over another: it is closed first,
    // and has had its name from the start.
    if (!close())
        return false;
    if (const std::optional<QString> problem = renameOver(QString::fromStdWString(d_->temporary), target))
        return d_->failed(*problem); // the destructor removes the temporary
    d_->temporary.clear();
    return true;
}

bool File::close()
{
    const HANDLE handle = std::exchange(d_->handle, INVALID_HANDLE_VALUE);
    return handle == INVALID_HANDLE_VALUE || CloseHandle(handle) || d_->failed(GetLastError());
}

const QString &File::reason() const
{
    return d_->reason;
}

} // namespace tollendar::systemfile
