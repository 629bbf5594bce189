/*
 * Writes text to a stream and builds the error lines, where reportFailure relies on failureLine
 * and that on reportLine.
 */
#include "cli/console.h"

#include "io/error.h"

#include <QByteArray>

namespace tollendar::cli {

void writeText(std::FILE *stream, const QString &text)
{
    if (writeToConsole(stream, text))
        return;
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

QString reportLine(const QString &message)
{
    // Shortened before escaping, so the cut cannot fall inside an escape.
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
