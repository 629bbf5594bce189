#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tollendar {

// Text files of this program: UTF-8 without a byte-order mark, CR LF after
// every line, the last one included.
[[nodiscard]] QByteArray encodeTextLines(const QStringList &lines);

// Reading takes CR LF, LF or CR as a line end and a last line without one.
// A UTF-8 or UTF-16 (either byte order) byte-order mark is skipped and
// selects the encoding; without one the text is UTF-8. Invalid bytes become
// U+FFFD. Returns at most maxLines lines; lines missing at the end are
// filled with empty texts up to maxLines.
[[nodiscard]] QStringList decodeTextLines(const QByteArray &bytes, int maxLines);

// A line of a file longer than this is not read: far above any real value,
// it keeps memory bounded whatever the file holds.
inline constexpr qint64 MaxLineBytes = 64 * 1024 * 1024;

// Reads the first maxLines lines of a file without reading further than it
// needs; `found`, when given, receives how many of them the file holds.
// Throws Error naming the file when it cannot be opened or read, or when a
// line is longer than MaxLineBytes.
[[nodiscard]] QStringList readTextLines(const QString &path, int maxLines, int *found = nullptr);

// Replaces the file at path atomically with the lines (replaceFile), once
// they are on the disk. Throws Error naming the file and the reason.
void writeTextLines(const QString &path, const QStringList &lines);

// True only for an existing file, not a folder.
[[nodiscard]] bool fileExists(const QString &path);

} // namespace tollendar
