#include "io/readfile.h"

#include "io/systemfile.h"

#include <algorithm>

namespace tollendar {

QByteArray readWholeFile(const QString &path, const QString &shownName, const WholeFileRules &rules)
{
    const auto fail = [&](const QString &reason) { throw Error::naming(rules.doing, shownName, reason); };
    if (path.isEmpty())
        fail(QStringLiteral("no file name was given"));
    if (const std::optional<QString> problem = systemfile::currentFolderProblem(path))
        fail(*problem);
    // What is opened is what is looked at: a name looked at first could
    // lead to another file (a pipe, which would wait) by the time of the open.
    systemfile::File file;
    if (!file.openToRead(path, rules.pipesToo ? systemfile::File::Streams::Read : systemfile::File::Streams::Refused))
        fail(file.reason());
    if (file.type() == systemfile::File::Type::Folder)
        fail(rules.folderReason);
    if (file.size() > rules.maxBytes)
        fail(rules.tooLargeReason);
    // Straight into one buffer of the file's size, and a byte more to see a
    // file that grows while it is read (bounded as it goes): pieces joined
    // would touch a large file's bytes twice.
    QByteArray bytes(qsizetype(file.size()) + 1, Qt::Uninitialized);
    qsizetype used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (used > rules.maxBytes)
                fail(rules.tooLargeReason);
            bytes.resize(qsizetype(std::min<qint64>(2 * qint64(used), rules.maxBytes + 1)));
        }
        const qint64 got = file.read(bytes.data() + used, bytes.size() - used);
        if (got < 0)
            fail(file.reason());
        if (got == 0)
            break;
        used += qsizetype(got);
    }
    bytes.truncate(used);
    return bytes;
}

} // namespace tollendar
