#pragma once

#include <QString>

#include <cstdio>

namespace tollendar::cli {

// Text for the user on stdout or stderr, in UTF-8, or through the console's
// own call where the system has one (writeToConsole).
void writeText(std::FILE *stream, const QString &text);

// On Windows, a stream that is a console is written through its
// wide-character call, so that names outside its code page show as they are
// rather than as question marks: true when it was. Elsewhere, and for a
// stream sent to a file or a pipe, false.
[[nodiscard]] bool writeToConsole(std::FILE *stream, const QString &text);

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
