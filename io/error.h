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
    // What went wrong, for callers that handle one kind apart.
    enum class Kind {
        File,   // a file could not be read, written or opened, or holds bad data; names it
        Format, // a value is more than the format being written can hold; names no file yet
        Other,  // anything else, naming no file
    };

    // The path is shown as shownPath shows it.
    Error(Doing doing, const QString &path, const QString &reason);
    // The same with the file named as it is given.
    [[nodiscard]] static Error naming(Doing doing, const QString &shownName, const QString &reason);
    // A failure that no file is to blame for.
    explicit Error(const QString &message, Kind kind = Kind::Other);
    // The writer of a format cannot hold this value; its caller names the file.
    [[nodiscard]] static Error formatLimit(const QString &message) { return Error(message, Kind::Format); }

    // The whole message; what() ends at a NUL that a quoted name may hold.
    [[nodiscard]] const QString &message() const { return message_; }
    // The file as shown (absolute, native separators), or empty.
    [[nodiscard]] const QString &file() const { return file_; }
    [[nodiscard]] const QString &reason() const { return reason_; }
    [[nodiscard]] Kind kind() const { return kind_; }

private:
    Error(const QString &message, QString file, QString reason, Kind kind);

    Kind kind_;
    QString message_;
    QString file_;
    QString reason_;
};

// A message short enough for a report: one that quotes a huge value (a
// picture name of megabytes from a damaged button file) keeps its first and
// last thousand characters, with an ellipsis between them.
[[nodiscard]] QString shortenedMessage(const QString &message);

// The text with every control character (C0, DEL, C1) and the Unicode line
// and paragraph separators shown as escapes (\n, \x1B, \u2028...), so that a
// name or value from someone else's file can neither send escape sequences
// to a terminal nor break a one-line report.
[[nodiscard]] QString escapedControls(const QString &text);

// A path as it is shown to the user: absolute, in the platform's own form;
// a missing name as "".
[[nodiscard]] QString shownPath(const QString &path);

} // namespace tollendar
