#pragma once

#include <QString>

#include <stdexcept>

namespace tollendar {

// Bad data or a failed file operation, for the user: the message names what
// was being done, the file and the reason, e.g. "Could not write
// C:\Shop\b.swf: the file is read-only".
class Error : public std::runtime_error {
public:
    enum class Doing { Read, ReadPicture, ShowPicture, Write, Open };

    // The path is shown as shownPath shows it.
    Error(Doing doing, const QString &path, const QString &reason);
    // The same with the file named as it is given.
    [[nodiscard]] static Error naming(Doing doing, const QString &shownName, const QString &reason);
    // A failure that no file is to blame for.
    explicit Error(const QString &message);

    [[nodiscard]] QString message() const { return QString::fromUtf8(what()); }
    // The file as shown (absolute, native separators), or empty.
    [[nodiscard]] const QString &file() const { return file_; }
    [[nodiscard]] const QString &reason() const { return reason_; }

private:
    Error(const QString &message, QString file, QString reason);

    QString file_;
    QString reason_;
};

// A path as it is shown to the user: absolute, in the platform's own form;
// a missing name as "".
[[nodiscard]] QString shownPath(const QString &path);

} // namespace tollendar
