#pragma once

#include "cli/options.h"

#include <QList>
#include <QString>

namespace tollendar::cli {

// A file of the run, with what it is for the report ("the batch list").
struct RunFile {
    QString path;
    const char *role;
    QString key = {}; // its sameFileKey when known already
};

// The folder that holds tollendar-make, with a separator at the end: the
// button's MyPath, where a picture is looked for after the current folder.
[[nodiscard]] QString programFolder();

// One button, as Create Button makes it, with programFolder as MyPath; each
// file written is printed. Nothing asks before a file is replaced here, so
// no file the button reads, none of alsoRead and none it has just written
// may be overwritten by a later one. Throws Error.
void makeButton(const MakeOptions &options, const QString &programFolder, const QString &buttonFile,
                const QString &outputFile, const QList<RunFile> &alsoRead = {});

} // namespace tollendar::cli
