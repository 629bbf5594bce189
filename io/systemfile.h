#pragma once

#include <QFileDevice>
#include <QString>

#include <memory>
#include <optional>

// The file calls that differ between systems, one half per system
// (systemfile_unix.cpp, systemfile_win.cpp): the file layer is built on
// them. Failures are told in the system's own words.
namespace tollendar::systemfile {

enum class Access { Read, Write };

// Why the system would take the name for another file than it says, or
// none. Every read and write asks before it looks at the file.
[[nodiscard]] std::optional<QString> nameProblem(const QString &path, Access access);

// The system's identity of an existing file (device and inode, volume and
// file index), whatever links and spellings lead to it; none for no file.
[[nodiscard]] std::optional<QString> identity(const QString &path);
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
    File();
    ~File(); // closes; removes a temporary that was not kept
    File(const File &) = delete;
    File &operator=(const File &) = delete;

    [[nodiscard]] bool openToRead(const QString &path);
    // An existing file, emptied, for writing it in place.
    [[nodiscard]] bool openToRewrite(const QString &path);
    // A new file of a short name of its own in the folder.
    [[nodiscard]] bool createTemporary(const QString &folder);

    // At most size bytes; 0 at the end of the file.
    [[nodiscard]] qint64 read(char *data, qint64 size);
    // All of it: short writes are retried, so that a write the disk cuts
    // short fails with its own reason.
    [[nodiscard]] bool write(const char *data, qint64 size);
    // Returns once the bytes are on the disk.
    [[nodiscard]] bool waitForDisk();
    void setPermissions(QFileDevice::Permissions permissions);
    // The temporary stays after it is closed; its name, or none.
    [[nodiscard]] std::optional<QString> keep();
    [[nodiscard]] bool close();

    [[nodiscard]] const QString &reason() const;

private:
    struct Private;
    std::unique_ptr<Private> d_;
};

} // namespace tollendar::systemfile
