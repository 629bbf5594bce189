// tollendar-make: writes a payment button from a button file, without a window.

#include "files/buttonfile.h"
#include "files/desktopopen.h"
#include "files/picturelookup.h"
#include "files/programfolder.h"
#include "files/textfile.h"
#include "io/error.h"
#include "output/publish.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QSysInfo>

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

constexpr char Usage[] =
    "Usage: tollendar-make [--background RRGGBB] [--javascript] [--page] [--open] BUTTON.tnd OUTPUT.swf\n"
    "\n"
    "Writes the payment button of the button file BUTTON.tnd as OUTPUT.swf, at the\n"
    "size of its picture. The picture is looked for as named, relative to the\n"
    "current folder, else in the folder that holds tollendar-make.\n"
    "\n"
    "  --background RRGGBB  page background colour, six hexadecimal digits (default FFFFFF)\n"
    "  --javascript         also write the JavaScript embed file beside OUTPUT.swf\n"
    "  --page               also write demobutton.htm in the folder of OUTPUT.swf\n"
    "  --open               write demobutton.htm and open it in the web browser\n"
    "  --help               show this text\n"
    "\n"
    "Prints each file written, one per line. Exit status: 0 done, 1 failed, 2 wrong usage.\n";

struct Options {
    QColor background = QColor(255, 255, 255);
    bool javascript = false;
    bool page = false;
    bool open = false;
    QString buttonFile;
    QString outputFile;
};

// Text for the user, in UTF-8. A Windows console is written through its
// own wide-character call instead, so that names outside its code page show
// as they are rather than as question marks.
void writeText(std::FILE *stream, const QString &text)
{
#ifdef Q_OS_WIN
    const HANDLE handle = GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
        std::fflush(stream);
        DWORD written = 0;
        WriteConsoleW(handle, text.utf16(), DWORD(text.size()), &written, nullptr);
        return;
    }
#endif
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

int usageError(const QString &problem)
{
    writeText(stderr, QStringLiteral("tollendar-make: %1\n\n").arg(problem) + QLatin1String(Usage));
    return 2;
}

// nullopt with exitCode set when the run ends here.
std::optional<Options> parseArguments(const QStringList &arguments, int &exitCode)
{
    Options options;
    QStringList positional;
    static const QRegularExpression colour(QStringLiteral("^[0-9A-Fa-f]{6}$"));
    bool onlyPositional = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (onlyPositional || !argument.startsWith(QLatin1String("--"))) {
            positional.append(argument);
        } else if (argument == QLatin1String("--")) {
            onlyPositional = true;
        } else if (argument == QLatin1String("--help")) {
            writeText(stdout, QLatin1String(Usage));
            exitCode = 0;
            return std::nullopt;
        } else if (argument == QLatin1String("--background")) {
            if (i + 1 >= arguments.size() || !colour.match(arguments[i + 1]).hasMatch()) {
                exitCode = usageError(QStringLiteral("--background needs a colour of six hexadecimal digits, e.g. FFFFFF"));
                return std::nullopt;
            }
            options.background = QColor::fromRgb(arguments[++i].toUInt(nullptr, 16));
        } else if (argument == QLatin1String("--javascript")) {
            options.javascript = true;
        } else if (argument == QLatin1String("--page")) {
            options.page = true;
        } else if (argument == QLatin1String("--open")) {
            options.open = options.page = true;
        } else {
            exitCode = usageError(QStringLiteral("unknown option %1").arg(argument));
            return std::nullopt;
        }
    }
    if (positional.size() != 2) {
        exitCode = usageError(QStringLiteral("give one button file and one SWF file"));
        return std::nullopt;
    }
    options.buttonFile = positional[0];
    options.outputFile = positional[1];
    return options;
}

void printWritten(const QString &path)
{
    writeText(stdout, tollendar::shownPath(path) + QLatin1Char('\n'));
}

// Nothing asks before a file is replaced here, so no file the run reads, nor
// one it has just written, may be overwritten by a later one.
void refuseOverwrites(const QList<std::pair<QString, const char *>> &files)
{
    for (qsizetype later = 1; later < files.size(); ++later) {
        for (qsizetype earlier = 0; earlier < later; ++earlier) {
            if (tollendar::sameFile(files[later].first, files[earlier].first))
                throw tollendar::Error(tollendar::Error::Doing::Write, files[later].first,
                                       QStringLiteral("it is also %1").arg(QLatin1String(files[earlier].second)));
        }
    }
}

int run(const Options &options)
{
    tollendar::ButtonSettings settings;
    settings.setTexts(tollendar::readButtonFile(options.buttonFile));
    settings.PanelSWFBackColor = options.background;
    settings.javascript = options.javascript;

    // As Create Button does it, with the program's own folder as MyPath.
    const QString programFolder = tollendar::withTrailingSeparator(QCoreApplication::applicationDirPath());
    settings.But_Name = tollendar::resolvePicture(settings.But_Name, programFolder);

    const QString swfPath = QDir::toNativeSeparators(QFileInfo(options.outputFile).absoluteFilePath());
    const QString pagePath = tollendar::demoPagePath(swfPath);
    QList<std::pair<QString, const char *>> files = {{options.buttonFile, "the button file"},
                                                     {settings.But_Name, "the picture"},
                                                     {swfPath, "the button SWF"}};
    if (options.javascript)
        files.append({tollendar::embedFileNames(swfPath).jfile, "the embed file"});
    if (options.page)
        files.append({pagePath, "the demo page"});
    refuseOverwrites(files);

    // The movie takes the picture's own size; an unreadable picture stops
    // the run before anything is written.
    tollendar::PublishOptions publish;
    publish.javascript = options.javascript;
    publish.page = options.page;
    tollendar::publishButton(settings, swfPath, publish, printWritten);
    if (options.open) {
        if (const std::optional<QString> problem = tollendar::openWithDesktop(pagePath))
            throw tollendar::Error(tollendar::Error::Doing::Open, pagePath, *problem);
    }
    return 0;
}

bool wantsOpen(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--open") == 0)
            return true;
    return false;
}

#ifndef Q_OS_WIN
bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}
#endif

// Standard error carries the tool's own one-line report; the notes that Qt's
// platform plugins print on the way (a missing runtime folder, a service they
// lack) would turn it into several. Critical and fatal messages still go out.
QtMessageHandler standardHandler = nullptr;

void dropQtNotes(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if ((type == QtCriticalMsg || type == QtFatalMsg) && standardHandler)
        standardHandler(type, context, message);
}

} // namespace

#ifndef Q_OS_WIN
// The first argument that is not UTF-8, with its other bytes escaped; Qt
// would turn it into another name. None: -1.
int firstArgumentNotUtf8(int argc, char **argv, QString &shown)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArrayView bytes(argv[i]);
        QStringDecoder utf8(QStringConverter::Utf8);
        const QString text = utf8.decode(bytes);
        if (!utf8.hasError())
            continue;
        for (const char c : bytes) {
            const auto byte = static_cast<unsigned char>(c);
            shown += byte < 0x80 ? QString(QLatin1Char(c)) : QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
        }
        return i;
    }
    return -1;
}
#endif

int main(int argc, char **argv)
{
    standardHandler = qInstallMessageHandler(dropQtNotes);
#ifndef Q_OS_WIN
    QString notUtf8;
    if (firstArgumentNotUtf8(argc, argv, notUtf8) > 0) {
        writeText(stderr, QStringLiteral("tollendar-make: the name %1 holds bytes that are not UTF-8, which would "
                                         "reach another file; rename it\n")
                              .arg(notUtf8));
        return 1;
    }
#endif
    const bool open = wantsOpen(argc, argv);
#ifdef Q_OS_WIN
    // The shell's open service needs no window system.
    const bool canOpen = open;
    const bool needsGui = false;
#else
    // Elsewhere the page goes to the desktop through Qt's GUI services,
    // which need a display; without one a GUI application would abort, so
    // the run stops with a message instead.
    const bool canOpen = open && (hasDisplay() || QSysInfo::productType() == QLatin1String("macos"));
    const bool needsGui = canOpen;
#endif
    std::unique_ptr<QCoreApplication> app;
    if (needsGui)
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);

    int exitCode = 0;
    const std::optional<Options> options = parseArguments(QCoreApplication::arguments(), exitCode);
    if (!options)
        return exitCode;
    if (open && !canOpen) {
        writeText(stderr, QStringLiteral("tollendar-make: --open needs a desktop session (no display is set)\n"));
        return 1;
    }
    try {
        return run(*options);
    } catch (const std::exception &error) {
        writeText(stderr, QStringLiteral("tollendar-make: %1\n").arg(QString::fromUtf8(error.what())));
        return 1;
    }
}
