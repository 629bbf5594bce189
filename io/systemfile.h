#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <map>
#include <memory>
#include <optional>

// The file calls that differ between systems, one half per system
// (systemfile_unix.cpp, systemfile_win.cpp): the file layer is built on
// them. Failures are told in the system's own words, but for the few that
// would send the user the wrong way (a missing file, a circle of links, a
// name that is too long), which are told as every other message tells them.
namespace tollendar::systemfile {

enum class Access { Read, Write };

// Why the system would take the name for another file than it says, or
// none: a NUL, where the system's calls end every name, and what each
// system drops or reads otherwise. Every call below that takes a name asks
// first, so no caller can forget it.
[[nodiscard]] std::optional<QString> nameProblem(const QString &path, Access access);

// Why a relative name cannot be found from the current folder (it was
// deleted under the process), or none.
[[nodiscard]] std::optional<QString> currentFolderProblem(const QString &path);

// While one lives (one make or one batch of them, which change no folder
// and no umask), what the system says of the run is asked for once: whether
// the current folder still exists and its name, the umask and the user, and
// the kind of each disk (by device) that an output goes to. A file read
// through readWholeFile with `keptForTheRun` is read once while it stays
// unchanged. The window, whose dialogs change the current folder, keeps none.
class RunKept {
public:
    RunKept();
    ~RunKept();
    RunKept(const RunKept &) = delete;
    RunKept &operator=(const RunKept &) = delete;

    // The one that lives, or none.
    [[nodiscard]] static RunKept *current();
    std::optional<std::optional<QString>> problem; // once asked
    QString path;                                  // once asked
    std::optional<quint32> umask, user;            // once asked
    // By device: the file system's type and its flags.
    std::map<quint64, std::pair<quint64, quint64>> disks;
    // Whole files read, by name: what the file was when read, and its bytes.
    struct Read {
        QString version;
        QByteArray bytes;
    };
    std::map<QString, Read> reads;
    qint64 readBytes = 0;

private:
    RunKept *before_;
};

// The absolute, clean form of a name, as QFileInfo::absoluteFilePath gives it.
[[nodiscard]] QString absoluteName(const QString &path);

// Why the folder that is to hold a file cannot, or none: missing, or a name
// too long for the system.
[[nodiscard]] std::optional<QString> folderProblem(const QString &folder);

// Why an output there would not be a file on a disk (the kernel's
// information files, such as /proc and /sys), or none. The path is an
// existing file or the folder a new one would go into.
[[nodiscard]] std::optional<QString> pseudoFileSystemProblem(const QString &path);

// The system's identity of an existing file (device and inode, volume and
// file index), whatever links and spellings lead to it; none for no file.
[[nodiscard]] std::optional<QString> identity(const QString &path);
// True only for an existing file (at the end of its links), not a folder.
[[nodiscard]] bool isFile(const QString &path);

// What the regular file at a name is now, in a form that changes with every
// change of it (its identity, size and times); none for no regular file, or
// where that cannot be trusted: a disk that is not local, or a system where
// it is not known.
[[nodiscard]] std::optional<QString> version(const QString &path);

// What stands at a name, its links not followed: one look while a LooksKept lives.
struct Entry {
    enum class Kind { None, Regular, Folder, Link, Other };
    Kind kind = Kind::None;
    QFileDevice::Permissions permissions; // the file's own bits
};
[[nodiscard]] Entry entry(const QString &path);
// The absolute name that the link at path leads to.
[[nodiscard]] QString linkTarget(const QString &path);
// Whether the user may write the existing file at path (its own bits
// aside): the system's answer, where the look at it cannot tell for sure.
[[nodiscard]] bool mayWrite(const QString &path);

// While one lives (one button made), a name is looked at once: what a
// look or an open of it found is its answer until a file is replaced.
class LooksKept {
public:
    LooksKept();
    ~LooksKept();
    LooksKept(const LooksKept &) = delete;
    LooksKept &operator=(const LooksKept &) = delete;

    // Every answer kept is dropped: a file was written.
    static void forget();

private:
    bool owns_ = false;
};

// A name of no file yet, in the form in which two names of one file are equal.
[[nodiscard]] QString comparableName(const QString &path);

// What a new file of this process gets.
[[nodiscard]] QFileDevice::Permissions newFilePermissions();

// Why the existing file cannot be replaced now although it is writable
// (held open by another program), or none.
[[nodiscard]] std::optional<QString> replaceProblem(const QString &path);

// Renames the file `from` to `to`, replacing the file there; the reason
// when that fails.
[[nodiscard]] std::optional<QString> renameOver(const QString &from, const QString &to);

// A file open for reading or writing. Each call that fails returns false
// (read: -1) and leaves its reason in reason().
class File {
public:
    enum class Type { Regular, Folder, Other };
    // What a read may open: a pipe's open waits for a writer, so only a
    // caller that takes pipes lets the open wait.
    enum class Streams { Refused, Read };

    File();
    ~File(); // closes; removes a temporary that was not moved over its target
    File(const File &) = delete;
    File &operator=(const File &) = delete;

    // Opens without waiting and without becoming a terminal's reader; then
    // type() and size() tell what was opened, the very file that is read.
    // With Streams::Refused, anything but a regular file or a folder is
    // refused ("it is not a regular file") before a byte is read.
    [[nodiscard]] bool openToRead(const QString &path, Streams streams = Streams::Refused);
    [[nodiscard]] Type type() const;
    [[nodiscard]] qint64 size() const;

    // An existing file, for writing it in place: nothing of it changes
    // until reserve() has made room for the new bytes.
    [[nodiscard]] bool openToRewrite(const QString &path);
    // Makes room for a file of `bytes`, so that the writes that follow
    // cannot run out of space; the file opened to rewrite is left as it was
    // when there is none.
    [[nodiscard]] bool reserve(qint64 bytes);
    // Cuts the file off after `bytes`: the end of a file rewritten in place.
    [[nodiscard]] bool truncate(qint64 bytes);

    // A new file in the folder, for writing; it has no name (where the
    // system allows) or a short hidden one until moveOver().
    [[nodiscard]] bool createTemporary(const QString &folder);
    // The last call failed because the system refused it to this user (or
    // the disk is read-only), not for want of room or a name.
    [[nodiscard]] bool refused() const;

    // What the file read was when opened, as version() tells it, where
    // every later change of it will change that; none otherwise.
    [[nodiscard]] std::optional<QString> settledVersion() const;

    // At most size bytes; 0 at the end of the file.
    [[nodiscard]] qint64 read(char *data, qint64 size);
    // All of it: short writes are retried, so that a write the disk cuts
    // short fails with its own reason.
    [[nodiscard]] bool write(const char *data, qint64 size);
    // Returns once the bytes are on the disk.
    [[nodiscard]] bool waitForDisk();
    [[nodiscard]] bool setPermissions(QFileDevice::Permissions permissions);
    // Gives the temporary its name and renames it over the target, as the
    // last two calls, then closes it: killed before, nothing is left behind.
    // Where no file stands at the target, the temporary takes that name
    // itself, in one call. On failure the temporary is removed.
    [[nodiscard]] bool moveOver(const QString &target, bool targetExists = true);
    [[nodiscard]] bool close();

    [[nodiscard]] const QString &reason() const;

private:
    struct Private;
    std::unique_ptr<Private> d_;
};

} // namespace tollendar::systemfile
