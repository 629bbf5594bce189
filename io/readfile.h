#pragma once

#include "io/error.h"

#include <QByteArray>
#include <QString>

namespace tollendar {

// What a whole-file read refuses, and how it says so.
struct WholeFileRules {
    Error::Doing doing = Error::Doing::Read;
    qint64 maxBytes = 0;
    QString folderReason;   // e.g. "it is a folder, not a picture file"
    QString tooLargeReason; // for a file of more than maxBytes
    // A pipe (a shell's process substitution) or a device is read too, to
    // its end or to maxBytes; otherwise only regular files are opened.
    bool pipesToo = false;
    // While a systemfile::RunKept lives, the bytes are kept and given again
    // for as long as the file stays as it was (on a local disk, where every
    // change of a file changes its times): a picture that many buttons of a
    // batch show is read once.
    bool keptForTheRun = false;
};

// The bytes of the regular file at path. A pipe or device is refused once it
// is opened, before a byte is read (it may never end), unless the rules let
// it through; the open never waits for a pipe's writer otherwise. The size is
// bounded before the read and as it goes, since the file may grow while it
// is read. Throws Error naming shownName: no name, missing, a
// folder, not a regular file, too large, or the system's reason.
[[nodiscard]] QByteArray readWholeFile(const QString &path, const QString &shownName, const WholeFileRules &rules);

} // namespace tollendar
