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
    systemfile::RunKept *const run = rules.keptForTheRun ? systemfile::RunKept::current() : nullptr;
    if (run) {
        if (const auto kept = run->reads.find(path); kept != run->reads.end()) {
            // One look, and no open: a name that leads to anything else now
            // (another file, a pipe) is opened and judged below.
            if (systemfile::version(path) == kept->second.version)
                return kept->second.bytes;
            run->readBytes -= kept->second.bytes.size();
            run->reads.erase(kept);
        }
    }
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
    // Kept only within a bound, and only where a later change would show.
    constexpr qint64 MaxKeptBytes = 64 * 1024 * 1024;
    if (run && bytes.size() <= MaxKeptBytes && bytes.size() == file.size()) {
        if (const std::optional<QString> version = file.settledVersion()) {
            if (run->readBytes + bytes.size() > MaxKeptBytes) {
                run->reads.clear();
                run->readBytes = 0;
            }
            run->reads.insert_or_assign(path, systemfile::RunKept::Read{*version, bytes});
            run->readBytes += bytes.size();
        }
    }
    return bytes;
}

} // namespace tollendar
