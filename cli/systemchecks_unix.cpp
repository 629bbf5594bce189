/*
 * Looks at the raw argument bytes and the session's environment before they are relied on,
 * answering with a message for the user or with nothing.
 */
#include "cli/systemchecks.h"

#include <QByteArrayView>
#include <QStringDecoder>
#include <QtGlobal>

namespace tollendar::cli {

std::optional<QString> unreadableArgument(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArrayView bytes(argv[i]);
        // A new decoder for each argument, so no error or state carries over from the one before.
        QStringDecoder utf8(QStringConverter::Utf8);
        const QString text = utf8.decode(bytes);
        if (!utf8.hasError())
            continue;
        // Its ASCII as it is, the other bytes escaped.
        QString shown;
        for (const char c : bytes) {
            const auto byte = static_cast<unsigned char>(c);
            // The bytes e9 2e 74 78 74 are shown as "\xe9.txt".
            shown += byte < 0x80 ? QString(QLatin1Char(c)) : QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
        }
        return QStringLiteral("the name %1 holds bytes that are not UTF-8, which would reach another file; rename it")
            .arg(shown);
    }
    return std::nullopt;
}

std::optional<QString> cannotOpenPages()
{
    // Either variable is enough; one set to an empty text counts as unset.
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return std::nullopt;
    return QStringLiteral("--open needs a desktop session (no display is set)");
}

} // namespace tollendar::cli
