#include "files/commandline.h"

#include "files/programfolder.h"
#include "files/textfile.h"

#include <QDir>

namespace tollendar {

namespace {

constexpr QChar Quote = u'"';

// Windows takes either slash (its separator is the backslash); elsewhere
// the separator is '/' itself.
qsizetype lastSeparator(const QString &path)
{
    return qMax(path.lastIndexOf(QDir::separator()), path.lastIndexOf(u'/'));
}

QString withoutQuotes(QString text) { return text.remove(Quote); }

} // namespace

QString buildCommandLine(const QString &programPath, const QStringList &arguments)
{
    QString line = Quote + QDir::toNativeSeparators(programPath) + Quote;
    for (const QString &argument : arguments)
        line += QLatin1Char(' ') + Quote + argument + Quote;
    return line;
}

CommandLineSplit splitCommandLine(const QString &commandLine)
{
    qsizetype end; // length of the program path
    if (commandLine.startsWith(Quote)) {
        // Quoted program path: it ends at the closing quote, whatever dots its folders hold.
        const qsizetype close = commandLine.indexOf(Quote, 1);
        end = close < 0 ? commandLine.size() : close + 1;
    } else {
        const qsizetype dot = commandLine.indexOf(u'.');
        const qsizetype quote = commandLine.indexOf(Quote);
        if (dot > 0 && (quote < 0 || dot < quote)) {
            // Up to the three letters of the extension and the character after them.
            end = qMin(dot + 5, commandLine.size());
        } else if (quote >= 0) {
            // No dot before the quoted argument: the program path is what comes before it.
            end = quote;
        } else {
            const qsizetype blank = commandLine.indexOf(u' ');
            end = blank < 0 ? commandLine.size() : blank;
        }
    }
    return {commandLine.left(end), commandLine.mid(end).trimmed()};
}

CommandLineOpen interpretCommandLine(const QString &commandLine)
{
    const CommandLineSplit split = splitCommandLine(commandLine);
    CommandLineOpen result;
    if (split.argument.isEmpty())
        return result;
    if (!split.argument.endsWith(QLatin1String(".tnd\"")))
        return result;
    const QString file = withoutQuotes(split.argument).trimmed();
    if (!fileExists(file)) {
        result.action = CommandLineOpen::Action::ShowDialog;
        return result;
    }
    result.action = CommandLineOpen::Action::OpenFile;
    result.file = file;
    const QString folder = withoutQuotes(split.programPath.left(lastSeparator(split.programPath) + 1));
    // A bare or relative program path (Windows hands over what was typed,
    // e.g. tollendar.exe "shop.tnd") names a folder relative to the one the
    // program starts in; the file dialogs move that later, so it is fixed now.
    const QString portable = QDir::fromNativeSeparators(folder);
    result.programFolder = QDir::isAbsolutePath(portable)
                               ? folder
                               : withTrailingSeparator(QDir::current().absoluteFilePath(portable));
    return result;
}

} // namespace tollendar
