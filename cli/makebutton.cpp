/*
 * Makes one button, from reading its file to opening its page. makeButton first settles the
 * settings, the picture and the names of all files involved, and only then calls publishButton, so
 * a value refused by --strict or two names for one file stop it before anything is written.
 * Payment warnings are collected early but printed last, once nothing can fail any more.
 */
#include "cli/makebutton.h"

#include "cli/console.h"
#include "files/buttonfile.h"
#include "files/buttonwarnings.h"
#include "files/desktopopen.h"
#include "files/picturelookup.h"
#include "files/programfolder.h"
#include "files/textfile.h"
#include "io/error.h"
#include "io/fileidentity.h"
#include "io/systemfile.h"
#include "output/htmlbutton.h"
#include "output/publish.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <optional>

namespace tollendar::cli {

namespace {

// The later of two names for one file is refused, naming the earlier one's role.
void refuseOverwrites(const QList<RunFile> &files)
{
    QStringList keys;
    // A key that came with the file is used as it is; the others are looked up once here, so
    // keys[i] belongs to files[i].
    for (const RunFile &file : files)
        keys.append(file.key.isEmpty() ? sameFileKey(file.path) : file.key);
    // Each pair is compared once. With button file, picture and SWF at 0, 1 and 2, an SWF that
    // names the picture is caught at later 2, earlier 1: the SWF's path is refused as "also the
    // picture".
    for (qsizetype later = 1; later < files.size(); ++later) {
        for (qsizetype earlier = 0; earlier < later; ++earlier) {
            if (keys[later] == keys[earlier])
                throw Error(Error::Doing::Write, files[later].path,
                                       QStringLiteral("it is also %1").arg(QLatin1String(files[earlier].role)));
        }
    }
}

// The values the payment service cannot take: with --strict the button's
// failure, all of them in its one line; else the warnings to show once the
// button is made (a failure stays one line).
QStringList paymentWarnings(const ButtonSettings &settings, const QString &buttonFile, bool strict)
{
    const QStringList problems = paymentServiceProblems(settings);
    if (strict && !problems.isEmpty())
        throw Error(QStringLiteral("%1: %2 (--strict: the payment service cannot take %3)")
                        .arg(shownPath(buttonFile), problems.join(QLatin1String("; ")),
                             problems.size() == 1 ? QLatin1String("this value") : QLatin1String("these values")));
    QStringList warnings;
    for (const QString &problem : problems)
        warnings.append(QStringLiteral("warning: %1: %2").arg(shownPath(buttonFile), problem));
    return warnings;
}

} // namespace

QString programFolder()
{
    return withTrailingSeparator(QCoreApplication::applicationDirPath());
}

void makeButton(const MakeOptions &options, const QString &programFolder, const QString &buttonFile,
                const QString &outputFile, const QList<RunFile> &alsoRead)
{
    const systemfile::RunKept run;
    const systemfile::LooksKept looks;
    ButtonSettings settings;
    settings.setTexts(readButtonFileToMake(buttonFile));
    const QStringList warnings = paymentWarnings(settings, buttonFile, options.strict);
    // Set after setTexts, so the command line has the last word on these two.
    settings.PanelSWFBackColor = options.background;
    settings.javascript = options.javascript;
    // The name is replaced by the picture found, so the overwrite check and publishButton work on
    // the same file.
    settings.But_Name = resolvePicture(settings.But_Name, programFolder);

    // The names of the embed file, the page and the HTML button are all derived from this absolute
    // path.
    const QString swfPath = QDir::toNativeSeparators(systemfile::absoluteName(outputFile));
    // The order matters to refuseOverwrites: files that are read come before those that are
    // written, so the report blames the output and gives the input's role.
    QList<RunFile> files = alsoRead;
    files.append({{buttonFile, "the button file"}, {settings.But_Name, "the picture"}, {swfPath, "the button SWF"}});
    // Only companions that were asked for are listed; a file this run does not write must not
    // cause a refusal.
    if (options.javascript)
        files.append({embedFileNames(swfPath).jfile, "the embed file"});
    if (options.page)
        files.append({demoPagePath(swfPath), "the demo page"});
    if (options.html)
        files.append({htmlButtonPath(swfPath), "the HTML button"});
    refuseOverwrites(files);

    // The movie takes the picture's own size; an unreadable picture stops
    // the button before anything is written.
    PublishOptions publish;
    publish.javascript = options.javascript;
    publish.page = options.page;
    publish.html = options.html;
    publishButton(settings, swfPath, publish, printWritten);
    // Relies on parseArguments setting page together with open, so that the page exists by now. A
    // failure here leaves the written files in place.
    if (options.open) {
        const QString pagePath = demoPagePath(swfPath);
        if (const std::optional<QString> problem = openWithDesktop(pagePath))
            throw Error(Error::Doing::Open, pagePath, *problem);
    }
    for (const QString &warning : warnings)
        writeText(stderr, failureLine(warning));
}

} // namespace tollendar::cli
