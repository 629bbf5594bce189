// tollendar-make: writes payment buttons from button files, without a window,
// and tells what a SWF's buttons post.

#include "files/buttonfile.h"
#include "files/desktopopen.h"
#include "files/picturelookup.h"
#include "files/programfolder.h"
#include "files/textfile.h"
#include "io/error.h"
#include "io/fileidentity.h"
#include "io/readfile.h"
#include "output/htmlbutton.h"
#include "output/publish.h"
#include "swf/reader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <utility>
#include <variant>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace {

constexpr char Usage[] =
    "Usage: tollendar-make [--background RRGGBB] [--javascript] [--page] [--open] [--html] BUTTON.tnd OUTPUT.swf\n"
    "       tollendar-make [--background RRGGBB] [--javascript] [--html] --batch LIST\n"
    "       tollendar-make --inspect SWF\n"
    "\n"
    "Writes the payment button of the button file BUTTON.tnd as OUTPUT.swf, at the\n"
    "size of its picture. The picture is looked for as named, relative to the\n"
    "current folder, else in the folder that holds tollendar-make.\n"
    "\n"
    "  --background RRGGBB  page background colour, six hexadecimal digits (default FFFFFF)\n"
    "  --javascript         also write the JavaScript embed file beside OUTPUT.swf\n"
    "  --page               also write demobutton.htm in the folder of OUTPUT.swf\n"
    "  --open               write demobutton.htm and open it in the web browser\n"
    "  --html               also write an HTML form button beside OUTPUT.swf (OUTPUT.html),\n"
    "                       for browsers without a Flash player\n"
    "  --batch LIST         make every button listed in LIST (a file, or - for standard\n"
    "                       input): one per line, the button file and the SWF file\n"
    "                       separated by a tab; blank lines are skipped\n"
    "  --inspect SWF        print what the buttons of SWF post when clicked, as JSON\n"
    "  --version            show the version\n"
    "  --help               show this text\n"
    "  --                   ends the options: what follows are file names\n"
    "\n"
    "Prints each file written, one per line. A failed line of a batch is reported as\n"
    "LIST:LINE: message, and the other lines still run.\n"
    "Exit status: 0 done, 1 failed (any line of a batch), 2 wrong usage.\n";

enum class Mode { Make, Batch, Inspect };

struct Options {
    Mode mode = Mode::Make;
    swf::Rgb background{255, 255, 255};
    bool javascript = false;
    bool page = false;
    bool open = false;
    bool html = false;
    QString buttonFile;
    QString outputFile;
    QString list;
    QString inspected;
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

// What an error line quotes comes from files and names of others: shown
// with its control characters escaped, and a huge one shortened.
QString reportLine(const QString &message)
{
    return tollendar::escapedControls(tollendar::shortenedMessage(message)) + QLatin1Char('\n');
}

void reportFailure(const QString &message)
{
    writeText(stderr, QStringLiteral("tollendar-make: ") + reportLine(message));
}

// The run ends before any work: the exit status to return.
struct Finished {
    int exitCode;
};

Finished usageError(const QString &problem)
{
    writeText(stderr, QStringLiteral("tollendar-make: ") + reportLine(problem) + QLatin1Char('\n') +
                          QLatin1String(Usage));
    return {2};
}

// Six hexadecimal digits, nothing else (toUInt alone would take a sign or blanks).
std::optional<swf::Rgb> parseColour(const QString &text)
{
    const auto hexDigit = [](QChar c) { return (c >= u'0' && c <= u'9') || (c.toLower() >= u'a' && c.toLower() <= u'f'); };
    if (text.size() != 6 || !std::all_of(text.begin(), text.end(), hexDigit))
        return std::nullopt;
    const uint value = text.toUInt(nullptr, 16);
    return swf::Rgb{std::uint8_t(value >> 16), std::uint8_t(value >> 8), std::uint8_t(value)};
}

// The one reading of the command line.
std::variant<Options, Finished> parseArguments(const QStringList &arguments)
{
    Options options;
    QStringList positional;
    bool batch = false;
    bool inspect = false;
    bool makeOptions = false; // an option of making buttons was given
    bool onlyPositional = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        const auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= arguments.size())
                return std::nullopt;
            return arguments[++i];
        };
        if (onlyPositional || !argument.startsWith(QLatin1String("--"))) {
            positional.append(argument);
        } else if (argument == QLatin1String("--")) {
            onlyPositional = true;
        } else if (argument == QLatin1String("--help")) {
            writeText(stdout, QLatin1String(Usage));
            return Finished{0};
        } else if (argument == QLatin1String("--version")) {
            writeText(stdout, QStringLiteral("tollendar-make %1\n").arg(QLatin1String(TOLLENDAR_VERSION)));
            return Finished{0};
        } else if (argument == QLatin1String("--background")) {
            const std::optional<QString> text = value();
            const std::optional<swf::Rgb> colour = text ? parseColour(*text) : std::nullopt;
            if (!colour)
                return usageError(QStringLiteral("--background needs a colour of six hexadecimal digits, e.g. FFFFFF"));
            options.background = *colour;
            makeOptions = true;
        } else if (argument == QLatin1String("--javascript")) {
            options.javascript = makeOptions = true;
        } else if (argument == QLatin1String("--page")) {
            options.page = makeOptions = true;
        } else if (argument == QLatin1String("--open")) {
            options.open = options.page = makeOptions = true;
        } else if (argument == QLatin1String("--html")) {
            options.html = makeOptions = true;
        } else if (argument == QLatin1String("--batch")) {
            const std::optional<QString> list = value();
            if (!list || batch)
                return usageError(QStringLiteral("--batch needs one list file, or - for standard input"));
            options.list = *list;
            batch = true;
        } else if (argument == QLatin1String("--inspect")) {
            const std::optional<QString> swf = value();
            if (!swf || inspect)
                return usageError(QStringLiteral("--inspect needs one SWF file"));
            options.inspected = *swf;
            inspect = true;
        } else {
            return usageError(QStringLiteral("unknown option %1").arg(argument));
        }
    }
    if (inspect) {
        if (batch || makeOptions || !positional.isEmpty())
            return usageError(QStringLiteral("--inspect takes one SWF file and no other option or file"));
        options.mode = Mode::Inspect;
        return options;
    }
    if (batch) {
        if (options.page)
            return usageError(QStringLiteral("--page and --open cannot be used with --batch: every button's page "
                                             "would be demobutton.htm"));
        if (!positional.isEmpty())
            return usageError(QStringLiteral("--batch takes its files from the list, not from the command line"));
        options.mode = Mode::Batch;
        return options;
    }
    if (positional.size() != 2)
        return usageError(QStringLiteral("give one button file and one SWF file"));
    options.buttonFile = positional[0];
    options.outputFile = positional[1];
    return options;
}

// Nothing asks before a file is replaced here, so no file the run reads, nor
// one it has just written, may be overwritten by a later one.
void refuseOverwrites(const QList<std::pair<QString, const char *>> &files)
{
    QStringList keys;
    for (const auto &file : files)
        keys.append(tollendar::sameFileKey(file.first));
    for (qsizetype later = 1; later < files.size(); ++later) {
        for (qsizetype earlier = 0; earlier < later; ++earlier) {
            if (keys[later] == keys[earlier])
                throw tollendar::Error(tollendar::Error::Doing::Write, files[later].first,
                                       QStringLiteral("it is also %1").arg(QLatin1String(files[earlier].second)));
        }
    }
}

void printWritten(const QString &path)
{
    writeText(stdout, tollendar::shownPath(path) + QLatin1Char('\n'));
}

// One button, as Create Button makes it, with the program's own folder as MyPath.
void makeButton(const Options &options, const QString &programFolder, const QString &buttonFile,
                const QString &outputFile)
{
    tollendar::ButtonSettings settings;
    settings.setTexts(tollendar::readButtonFile(buttonFile));
    settings.PanelSWFBackColor = options.background;
    settings.javascript = options.javascript;
    settings.But_Name = tollendar::resolvePicture(settings.But_Name, programFolder);

    const QString swfPath = QDir::toNativeSeparators(QFileInfo(outputFile).absoluteFilePath());
    QList<std::pair<QString, const char *>> files = {
        {buttonFile, "the button file"}, {settings.But_Name, "the picture"}, {swfPath, "the button SWF"}};
    if (options.javascript)
        files.append({tollendar::embedFileNames(swfPath).jfile, "the embed file"});
    if (options.page)
        files.append({tollendar::demoPagePath(swfPath), "the demo page"});
    if (options.html)
        files.append({tollendar::htmlButtonPath(swfPath), "the HTML button"});
    // The list is read already, but it is the user's own file.
    if (options.mode == Mode::Batch && options.list != QLatin1String("-"))
        files.prepend({options.list, "the batch list"});
    refuseOverwrites(files);

    // The movie takes the picture's own size; an unreadable picture stops
    // the button before anything is written.
    tollendar::PublishOptions publish;
    publish.javascript = options.javascript;
    publish.page = options.page;
    publish.html = options.html;
    tollendar::publishButton(settings, swfPath, publish, printWritten);
    if (options.open) {
        const QString pagePath = tollendar::demoPagePath(swfPath);
        if (const std::optional<QString> problem = tollendar::openWithDesktop(pagePath))
            throw tollendar::Error(tollendar::Error::Doing::Open, pagePath, *problem);
    }
}

QString programFolder()
{
    return tollendar::withTrailingSeparator(QCoreApplication::applicationDirPath());
}

QString listTooLong()
{
    return QStringLiteral("a list is longer than %1 MiB").arg(tollendar::MaxLineBytes >> 20);
}

// Standard input to its end, as bytes: a pipe or a file.
QByteArray readStandardInput()
{
#ifdef Q_OS_WIN
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    QByteArray bytes;
    char piece[64 * 1024];
    while (const size_t got = std::fread(piece, 1, sizeof piece, stdin)) {
        bytes.append(piece, qsizetype(got));
        if (bytes.size() > tollendar::MaxLineBytes)
            throw tollendar::Error(QStringLiteral("Could not read the list from standard input: ") + listTooLong());
    }
    if (std::ferror(stdin))
        throw tollendar::Error(QStringLiteral("Could not read the list from standard input"));
    return bytes;
}

// A file or a pipe (a shell's process substitution): the list is read to
// its end before the first button is made.
QByteArray readList(const QString &list)
{
    if (list == QLatin1String("-"))
        return readStandardInput();
    tollendar::WholeFileRules rules;
    rules.maxBytes = tollendar::MaxLineBytes;
    rules.folderReason = QStringLiteral("it is a folder, not a file");
    rules.tooLargeReason = listTooLong();
    rules.pipesToo = true;
    return tollendar::readWholeFile(list, tollendar::shownPath(list), rules);
}

int runBatch(const Options &options)
{
    const QByteArray bytes = readList(options.list);
    const QString folder = programFolder();
    const QString listName = tollendar::escapedControls(options.list);
    bool allDone = true;
    qsizetype lineNumber = 0;
    for (QByteArrayView rest = bytes; !rest.isEmpty();) {
        ++lineNumber;
        const qsizetype end = rest.indexOf('\n');
        QByteArrayView line = end < 0 ? rest : rest.first(end);
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        if (lineNumber == 1 && line.startsWith("\xEF\xBB\xBF"))
            line = line.sliced(3);
        try {
            QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
            const QString text = utf8.decode(line);
            if (utf8.hasError())
                throw tollendar::Error(QStringLiteral("the line holds bytes that are not UTF-8"));
            if (text.trimmed().isEmpty())
                continue;
            const QStringList names = text.split(QLatin1Char('\t'));
            if (names.size() != 2 || names[0].isEmpty() || names[1].isEmpty())
                throw tollendar::Error(QStringLiteral("give the button file and the SWF file, separated by one tab"));
            makeButton(options, folder, names[0], names[1]);
        } catch (const tollendar::Error &error) {
            allDone = false;
            writeText(stderr, QStringLiteral("%1:%2: ").arg(listName).arg(lineNumber) + reportLine(error.message()));
        }
    }
    return allDone ? 0 : 1;
}

int run(const Options &options)
{
    switch (options.mode) {
    case Mode::Inspect:
        writeText(stdout, QString::fromUtf8(swf::inspectFile(options.inspected)));
        return 0;
    case Mode::Batch:
        return runBatch(options);
    case Mode::Make:
        makeButton(options, programFolder(), options.buttonFile, options.outputFile);
        return 0;
    }
    return 1;
}

#ifndef Q_OS_WIN
bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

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
#ifndef Q_OS_WIN
    QString notUtf8;
    if (firstArgumentNotUtf8(argc, argv, notUtf8) > 0) {
        reportFailure(QStringLiteral("the name %1 holds bytes that are not UTF-8, which would reach another file; "
                                     "rename it")
                          .arg(notUtf8));
        return 1;
    }
#endif
    const QCoreApplication app(argc, argv);
    const std::variant<Options, Finished> parsed = parseArguments(QCoreApplication::arguments());
    if (const auto *finished = std::get_if<Finished>(&parsed))
        return finished->exitCode;
    const Options &options = std::get<Options>(parsed);
#ifndef Q_OS_WIN
    // The desktop's opener needs a desktop session to show the page in.
    if (options.open && !hasDisplay()) {
        reportFailure(QStringLiteral("--open needs a desktop session (no display is set)"));
        return 1;
    }
#endif
    try {
        return run(options);
    } catch (const tollendar::Error &error) {
        reportFailure(error.message());
    } catch (const std::exception &error) {
        reportFailure(QString::fromUtf8(error.what()));
    }
    return 1;
}
