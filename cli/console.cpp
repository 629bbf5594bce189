#include "cli/console.h"

#include "io/error.h"

#include <QByteArray>

#include <cerrno>
#include <cstring>

namespace tollendar::cli {

namespace {

// The first failure of a write to standard output (an errno), kept for the
// report at the end: later calls may set errno to something else.
int standardOutputError = 0;

} // namespace

void writeText(std::FILE *stream, const QString &text)
{
    if (writeToConsole(stream, text))
        return;
    const QByteArray bytes = text.toUtf8();
    errno = 0;
    const bool written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream) == size_t(bytes.size())
        && std::fflush(stream) == 0;
    if (!written && stream == stdout && standardOutputError == 0)
        standardOutputError = errno != 0 ? errno : EIO;
}

void printWritten(const QString &path)
{
    const QString shown = shownPath(path);
    writeText(stdout, (standardOutputIsTerminal() ? escapedControls(shown) : shown) + QLatin1Char('\n'));
}

std::optional<QString> closeStandardOutput()
{
    errno = 0;
    if (std::fclose(stdout) != 0 && standardOutputError == 0)
        standardOutputError = errno != 0 ? errno : EIO;
    if (standardOutputError == 0)
        return std::nullopt;
    return QStringLiteral("could not write to standard output: ") + QString::fromLocal8Bit(std::strerror(standardOutputError));
}

QString reportLine(const QString &message)
{
    return escapedControls(shortenedMessage(message)) + QLatin1Char('\n');
}

QString failureLine(const QString &message)
{
    return QStringLiteral("tollendar-make: ") + reportLine(message);
}

void reportFailure(const QString &message)
{
    writeText(stderr, failureLine(message));
}

} // namespace tollendar::cli
