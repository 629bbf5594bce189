/*
 * Makes every button a list names, one line after another. runBatch reads the whole list before
 * the first button, has listLines cut it into lines and parseListLine turn each into two names,
 * and passes those to makeButton. The lines are views into the bytes runBatch holds, so those
 * bytes must outlive the loop. An Error from reading the list goes to the caller; one from a
 * single line is printed and only changes the exit status.
 */
#include "cli/batch.h"

#include "cli/console.h"
#include "cli/makebutton.h"
#include "io/error.h"
#include "io/fileidentity.h"
#include "io/readfile.h"
#include "io/systemfile.h"

#include <QByteArray>
#include <QStringDecoder>

#include <cstdio>

namespace tollendar::cli {

namespace {

QString listTooLong()
{
    return QStringLiteral("a list is longer than %1 MiB").arg(MaxListBytes >> 20);
}

// Standard input to its end: a pipe or a file.
QByteArray readStandardInput()
{
    std::FILE *const input = binaryStandardInput();
    QByteArray bytes;
    char piece[64 * 1024];
    while (const size_t got = std::fread(piece, 1, sizeof piece, input)) {
        bytes.append(piece, qsizetype(got));
        // Checked after each piece, so at most 64 KiB beyond the limit is ever held; a list of
        // exactly MaxListBytes passes.
        if (bytes.size() > MaxListBytes)
            throw Error(QStringLiteral("Could not read the list from standard input: ") + listTooLong());
    }
    // fread gives 0 at the end and on an error alike. Without this test a list cut short by an
    // error would be run as if it were whole.
    if (std::ferror(input))
        throw Error(QStringLiteral("Could not read the list from standard input"));
    return bytes;
}

} // namespace

QByteArray readList(const QString &list)
{
    // A file that is really named "-" can still be given as "./-".
    if (list == QLatin1String("-"))
        return readStandardInput();
    WholeFileRules rules;
    rules.maxBytes = MaxListBytes;
    rules.folderReason = QStringLiteral("it is a folder, not a file");
    rules.tooLargeReason = listTooLong();
    rules.pipesToo = true;
    return readWholeFile(list, shownPath(list), rules);
}

QList<QByteArrayView> listLines(QByteArrayView list)
{
    QList<QByteArrayView> lines;
    // "a\n\nb\n" gives "a", "" and "b": the empty line is kept so that runBatch's count matches
    // the list, and an empty list gives no lines.
    for (QByteArrayView rest = list; !rest.isEmpty();) {
        const qsizetype end = rest.indexOf('\n');
        QByteArrayView line = end < 0 ? rest : rest.first(end);
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        // lines is still empty only at the first line, so the same three bytes further down stay
        // part of a name.
        if (lines.isEmpty() && line.startsWith("\xEF\xBB\xBF"))
            line = line.sliced(3);
        lines.append(line);
    }
    return lines;
}

std::optional<ListLine> parseListLine(QByteArrayView line)
{
    // Stateless makes a character cut off by the end of the line an error instead of something
    // held back for a next call.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(line);
    if (utf8.hasError())
        throw Error(QStringLiteral("the line holds bytes that are not UTF-8"));
    // Only this test trims. A line of nothing but tabs and spaces is blank, while spaces around a
    // name stay part of it.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const QStringList names = text.split(QLatin1Char('\t'));
    // A second tab gives three parts and is refused, so a name in a list cannot hold a tab.
    if (names.size() != 2 || names[0].isEmpty() || names[1].isEmpty())
        throw Error(QStringLiteral("give the button file and the SWF file, separated by one tab"));
    return ListLine{names[0], names[1]};
}

int runBatch(const MakeOptions &options, const QString &list)
{
    const systemfile::RunKept run;
    // The list is read already, but it is the user's own file: the very
    // file read, known by what its open found.
    QList<RunFile> alsoRead;
    const QByteArray bytes = [&] {
        const systemfile::LooksKept looks;
        QByteArray read = readList(list);
        // The key is stored with the name so that refuseOverwrites need not look it up again for
        // each line. Standard input has no name to guard.
        if (list != QLatin1String("-"))
            alsoRead.append({list, "the batch list", sameFileKey(list)});
        return read;
    }();
    const QString folder = programFolder();
    const QString listName = escapedControls(list);
    bool allDone = true;
    qsizetype lineNumber = 0;
    for (const QByteArrayView line : listLines(bytes)) {
        // Counted before parsing, so blank and failed lines count too: a bad line after one good
        // and one blank line is reported as 3.
        ++lineNumber;
        try {
            if (const std::optional<ListLine> names = parseListLine(line))
                makeButton(options, folder, names->buttonFile, names->outputFile, alsoRead);
        } catch (const Error &error) {
            allDone = false;
            writeText(stderr, QStringLiteral("%1:%2: ").arg(listName).arg(lineNumber) + reportLine(error.message()));
        }
    }
    return allDone ? 0 : 1;
}

} // namespace tollendar::cli
