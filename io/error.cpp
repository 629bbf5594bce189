/*
 * Builds the messages of failed operations and makes paths and foreign text fit to show. An error
 * made from a path sends it through shownPath, then naming and describe, and like every other
 * error ends in the private constructor, which keeps message, file and reason apart. An error made
 * from a message alone uses it as the reason too and leaves the file empty. Shortening and
 * escaping are not part of building an error, so a caller that prints a message applies them
 * itself.
 */
#include "io/error.h"

#include "io/systemfile.h"

#include <QDir>

#include <utility>

namespace tollendar {

namespace {

QString describe(Error::Doing doing, const QString &file, const QString &reason)
{
    const char *what = "";
    switch (doing) {
    case Error::Doing::Read:
        what = "Could not read %1: %2";
        break;
    case Error::Doing::ReadPicture:
        what = "Could not read the picture %1: %2";
        break;
    case Error::Doing::ShowPicture:
        what = "Could not show the picture %1: %2";
        break;
    case Error::Doing::Write:
        what = "Could not write %1: %2";
        break;
    case Error::Doing::Open:
        what = "Could not open %1: %2";
        break;
    }
    // Both places are filled in one call, so a file name that itself holds %2 is not filled in
    // again with the reason.
    return QString::fromLatin1(what).arg(file, reason);
}

// A name that climbs above the root ("/../etc") reaches what it names from
// the root ("/etc"), and is shown so; ".." elsewhere is left as Qt leaves it.
QString withoutClimbAboveRoot(QString absolute)
{
    // Zero means no root was found: relative names and those starting with two slashes come back
    // unchanged. The tests look for forward slashes, so this has to run before toNativeSeparators.
    qsizetype root = 0;
    if (absolute.startsWith(u'/') && !absolute.startsWith(QLatin1String("//")))
        root = 1;
    else if (absolute.size() >= 3 && absolute.at(1) == u':' && absolute.at(2) == u'/')
        root = 3; // a drive's root
    if (root == 0)
        return absolute;
    // Each turn takes one climb away: /../../etc becomes /../etc and then /etc, while C:/.. is cut
    // to C:/.
    for (;;) {
        const QStringView rest = QStringView(absolute).sliced(root);
        if (rest == u"..")
            absolute.truncate(root);
        else if (rest.startsWith(u"../"))
            absolute.remove(root, 3);
        else
            return absolute;
    }
}

} // namespace

Error::Error(const QString &message, QString file, QString reason, Kind kind)
    : std::runtime_error(message.toStdString()), kind_(kind), message_(message), file_(std::move(file)),
      reason_(std::move(reason))
{
}

Error::Error(Doing doing, const QString &path, const QString &reason)
    : Error(naming(doing, shownPath(path), reason))
{
}

Error Error::naming(Doing doing, const QString &shownName, const QString &reason)
{
    return Error(describe(doing, shownName, reason), shownName, reason, Kind::File);
}

Error::Error(const QString &message, Kind kind) : Error(message, QString(), message, kind) {}

QString shortenedMessage(const QString &message)
{
    constexpr qsizetype Half = 1000;
    // The 3 is the ellipsis with its two spaces, so a cut always makes the message shorter: 2003
    // characters stay whole, and 2004 become at most 2003.
    if (message.size() <= 2 * Half + 3)
        return message;
    qsizetype head = Half;
    // If the 1000th unit is the first half of a surrogate pair, its other half would be cut off,
    // so the head stops at 999.
    if (message.at(head - 1).isHighSurrogate())
        --head;
    qsizetype tail = Half;
    // Likewise the tail may not begin with the second half of a pair.
    if (message.at(message.size() - tail).isLowSurrogate())
        --tail;
    return message.left(head) + QStringLiteral(" \u2026 ") + message.right(tail);
}

QString escapedControls(const QString &text)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        // A backslash is not escaped, so the result is for showing and cannot be turned back into
        // the text.
        const bool control = code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x2028 || code == 0x2029;
        if (!control) {
            shown += c;
            continue;
        }
        switch (code) {
        case '\a': shown += QLatin1String("\\a"); break;
        case '\b': shown += QLatin1String("\\b"); break;
        case '\t': shown += QLatin1String("\\t"); break;
        case '\n': shown += QLatin1String("\\n"); break;
        case '\v': shown += QLatin1String("\\v"); break;
        case '\f': shown += QLatin1String("\\f"); break;
        case '\r': shown += QLatin1String("\\r"); break;
        default: {
            // \xHH for ASCII, \uHHHH beyond it
            const bool ascii = code <= 0x7F;
            shown += ascii ? QLatin1String("\\x") : QLatin1String("\\u");
            for (int shift = ascii ? 4 : 12; shift >= 0; shift -= 4)
                shown += QLatin1Char(Hex[(code >> shift) & 0xF]);
        }
        }
    }
    return shown;
}

QString shownPath(const QString &path)
{
    if (path.isEmpty())
        return QStringLiteral("\"\"");
    // QFileInfo takes a name holding a NUL for no name at all.
    if (path.contains(QChar(0)))
        return QDir::toNativeSeparators(withoutClimbAboveRoot(QDir::current().absoluteFilePath(path)));
    // The current folder as the run knows it: asked once a run, not once a name.
    return QDir::toNativeSeparators(withoutClimbAboveRoot(systemfile::absoluteName(path)));
}

} // namespace tollendar
