#pragma once

#include <QString>

#include <cstdio>
#include <optional>

namespace tollendar::cli {

// Text for the user on stdout or stderr, in UTF-8, or through the console's
// own call where the system has one (writeToConsole).
void writeText(std::FILE *stream, const QString &text);

// On Windows, a stream that is a console is written through its
// wide-character call, so that names outside its code page show as they are
// rather than as question marks: true when it was. Elsewhere, and for a
// stream sent to a file or a pipe, false.
[[nodiscard]] bool writeToConsole(std::FILE *stream, const QString &text);

// Whether standard output is a terminal (on Windows, a console), where a
// name's control characters would act instead of showing.
[[nodiscard]] bool standardOutputIsTerminal();

// A file written, one line on standard output: the name exact for a script
// reading a pipe or a file, its control characters escaped on a terminal.
void printWritten(const QString &path);

// Standard output closed as the last act, as coreutils' programs do: a
// failed write to it (a full disk, a closed pipe's error) is a failure of the
// run. The line for the user when it failed, else nothing.
[[nodiscard]] std::optional<QString> closeStandardOutput();

// What an error line quotes comes from files and names of others: shown
// with its control characters escaped, a huge one shortened, and a line end.
[[nodiscard]] QString reportLine(const QString &message);

// "tollendar-make: message", as reportLine shows the message.
[[nodiscard]] QString failureLine(const QString &message);

// The failure line on stderr.
void reportFailure(const QString &message);

// Standard input, read as bytes (Windows would otherwise turn CR LF into LF
// and stop at a Ctrl+Z).
[[nodiscard]] std::FILE *binaryStandardInput();

} // namespace tollendar::cli
