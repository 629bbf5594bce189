/*
 * Writes to a Windows console in UTF-16, and switches standard input to binary before handing it
 * out.
 */
#include "cli/console.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace tollendar::cli {

bool writeToConsole(std::FILE *stream, const QString &text)
{
    const HANDLE handle = GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    // GetConsoleMode fails for a file or a pipe, which sends writeText on to its UTF-8 bytes.
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode))
        return false;
    // WriteConsoleW bypasses the stream's buffer, so earlier text must leave it first to keep the
    // order.
    std::fflush(stream);
    DWORD written = 0;
    WriteConsoleW(handle, text.utf16(), DWORD(text.size()), &written, nullptr);
    return true;
}

std::FILE *binaryStandardInput()
{
    _setmode(_fileno(stdin), _O_BINARY);
    return stdin;
}

} // namespace tollendar::cli
