// tollendar-make: writes payment buttons from button files, without a window,
// and tells what a SWF's buttons post.

#include "cli/batch.h"
#include "cli/console.h"
#include "cli/makebutton.h"
#include "cli/options.h"
#include "cli/systemchecks.h"
#include "io/error.h"
#include "output/inspection.h"

#include <QCoreApplication>

#include <exception>
#include <optional>
#include <variant>

using namespace tollendar::cli;

namespace {

int run(const Options &options)
{
    switch (options.mode) {
    case Mode::Inspect:
        writeText(stdout, QString::fromUtf8(tollendar::inspectFile(options.inspected)));
        return 0;
    case Mode::Batch:
        return runBatch(options.make, options.list);
    case Mode::Make:
        makeButton(options.make, programFolder(), options.buttonFile, options.outputFile);
        return 0;
    }
    return 1;
}

// The exit status of a run that only shows a text or the usage.
int show(Shown shown)
{
    if (shown == Shown::Help)
        writeText(stdout, usage());
    else
        writeText(stdout, QStringLiteral("tollendar-make %1\n").arg(QLatin1String(TOLLENDAR_VERSION)));
    return 0;
}

int show(const UsageError &error)
{
    writeText(stderr, failureLine(error.problem) + QLatin1Char('\n') + usage());
    return 2;
}

// Standard error carries the tool's own one-line report; Qt's notes on the
// way (a name holding a NUL is "broken", say) would make it several lines.
// Critical and fatal messages still go out.
QtMessageHandler standardHandler = nullptr;

void dropQtNotes(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if ((type == QtCriticalMsg || type == QtFatalMsg) && standardHandler)
        standardHandler(type, context, message);
}

} // namespace

int main(int argc, char **argv)
{
    standardHandler = qInstallMessageHandler(dropQtNotes);
    if (const std::optional<QString> problem = unreadableArgument(argc, argv)) {
        reportFailure(*problem);
        return 1;
    }
    const QCoreApplication app(argc, argv);
    const ParsedArguments parsed = parseArguments(QCoreApplication::arguments().mid(1));
    if (const auto *shown = std::get_if<Shown>(&parsed))
        return show(*shown);
    if (const auto *error = std::get_if<UsageError>(&parsed))
        return show(*error);
    const Options &options = std::get<Options>(parsed);
    if (options.make.open) {
        if (const std::optional<QString> problem = cannotOpenPages()) {
            reportFailure(*problem);
            return 1;
        }
    }
    try {
        return run(options);
    } catch (const tollendar::Error &error) {
        reportFailure(error.message());
    } catch (const std::exception &error) {
        reportFailure(QString::fromUtf8(error.what()));
    }
    return 1;
}
