#include "io/readfile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace tollendar {

QByteArray readWholeFile(const QString &path, const QString &shownName, const WholeFileRules &rules)
{
    const auto fail = [&](const QString &reason) { throw Error::naming(rules.doing, shownName, reason); };
    if (path.isEmpty())
        fail(QStringLiteral("no file name was given"));
    const QFileInfo info(path);
    if (!info.exists())
        fail(QStringLiteral("the file does not exist"));
    if (info.isDir())
        fail(rules.folderReason);
    if (!info.isFile())
        fail(QStringLiteral("it is not a regular file"));
    if (info.size() > rules.maxBytes)
        fail(rules.tooLargeReason);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(file.errorString());
    QByteArray bytes;
    bytes.reserve(std::min(info.size(), rules.maxBytes));
    for (;;) {
        const QByteArray piece = file.read(4 * 1024 * 1024);
        if (file.error() != QFileDevice::NoError)
            fail(file.errorString());
        if (piece.isEmpty())
            break;
        bytes += piece;
        if (bytes.size() > rules.maxBytes)
            fail(rules.tooLargeReason);
    }
    return bytes;
}

} // namespace tollendar
