#pragma once

#include <QString>
#include <QStringList>

namespace tollendar {

// The process's command line as one text, as Windows hands it over.
// Elsewhere built from the arguments: each in double quotes, joined by
// blanks, the first being the program's own absolute path.
[[nodiscard]] QString buildCommandLine(const QString &programPath, const QStringList &arguments);
[[nodiscard]] QString processCommandLine();

struct CommandLineSplit {
    QString programPath;
    QString argument; // trimmed at both ends
};
// A text starting with a double quote: the program path ends at the next
// double quote. Otherwise it ends four characters after the first ".".
[[nodiscard]] CommandLineSplit splitCommandLine(const QString &commandLine);

// What the command-line open does with the text.
struct CommandLineOpen {
    enum class Action {
        Nothing,   // no argument, or not a quoted ".tnd" path
        OpenFile,  // file exists: preset the open dialog, set MyPath, read it
        ShowDialog // named file missing: show the open dialog with no name preset
    };
    Action action = Action::Nothing;
    QString file;          // the button file's path (OpenFile)
    QString programFolder; // the new MyPath (OpenFile), with a separator at the end
};
[[nodiscard]] CommandLineOpen interpretCommandLine(const QString &commandLine);

} // namespace tollendar
