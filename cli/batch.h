#pragma once

#include "cli/options.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace tollendar::cli {

// The longest list read, from a file or standard input: far more than any
// shop's buttons.
inline constexpr qint64 MaxListBytes = 64 * 1024 * 1024;

// The whole list: a file, a pipe (a shell's process substitution), or "-"
// for standard input, read to its end before the first button is made.
// Throws Error: unreadable, or longer than MaxListBytes.
[[nodiscard]] QByteArray readList(const QString &list);

// The lines of a list, without their line ends (LF or CR LF) and without a
// UTF-8 byte-order mark at the start; a last line end adds no empty line.
[[nodiscard]] QList<QByteArrayView> listLines(QByteArrayView list);

struct ListLine {
    QString buttonFile;
    QString outputFile;
};

// One line of a list: the button file and the SWF file, separated by one
// tab. Nothing for a blank line. Throws Error: not UTF-8, or not two names.
[[nodiscard]] std::optional<ListLine> parseListLine(QByteArrayView line);

// Reads the list, then makes the button of each line; a failed line is
// reported as "LIST:LINE: message" and the others still run. 0 when every
// line was made, else 1. Throws Error when the list cannot be read.
[[nodiscard]] int runBatch(const MakeOptions &options, const QString &list);

} // namespace tollendar::cli
