/*
 * Turns the command line into a text to show, a usage error or the options of a run.
 * parseArguments goes through the arguments once, left to right, and returns at the first help,
 * version or fault it meets. What depends on all of them together, such as options that exclude
 * each other and the number of file names, is left to pickMode at the end. No file is looked at
 * here, so a missing one shows up only when the run starts.
 */
#include "cli/options.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace tollendar::cli {

namespace {

// Every line within 80 columns.
constexpr char Usage[] =
    "Usage: tollendar-make [--background RRGGBB] [--javascript] [--page] [--open]\n"
    "                      [--html] [--strict] BUTTON.tnd OUTPUT.swf\n"
    "       tollendar-make [--background RRGGBB] [--javascript] [--html] [--strict]\n"
    "                      --batch LIST\n"
    "       tollendar-make --inspect SWF\n"
    "\n"
    "Writes the payment button of the button file BUTTON.tnd as OUTPUT.swf, at the\n"
    "size of its picture. The picture is looked for as named, relative to the\n"
    "current folder, else in the folder that holds tollendar-make.\n"
    "\n"
    "  --background RRGGBB  page background colour, six hexadecimal digits\n"
    "                       (default FFFFFF)\n"
    "  --javascript         also write the JavaScript embed file beside OUTPUT.swf\n"
    "  --page               also write demobutton.htm in the folder of OUTPUT.swf\n"
    "  --open               write demobutton.htm and open it in the web browser\n"
    "  --html               also write an HTML form button beside OUTPUT.swf\n"
    "                       (OUTPUT.html), for browsers without a Flash player\n"
    "  --strict             fail on a value the payment service cannot take (a\n"
    "                       currency or metal code, a method, an address), which\n"
    "                       is otherwise a warning on standard error\n"
    "  --batch LIST         make every button listed in LIST (a file, or - for\n"
    "                       standard input): one per line, the button file and\n"
    "                       the SWF file separated by a tab; blank lines are skipped\n"
    "  --inspect SWF        print what the buttons of SWF post when clicked, as JSON\n"
    "  --version            show the version\n"
    "  --help, -h           show this text\n"
    "  --                   ends the options: what follows are file names\n"
    "\n"
    "Prints each file written, one per line. A failed line of a batch is reported\n"
    "as LIST:LINE: message, and the other lines still run.\n"
    "Exit status: 0 done, 1 failed (any line of a batch), 2 wrong usage.\n";

// Six hexadecimal digits, nothing else (toUInt alone would take a sign or blanks).
std::optional<swf::Rgb> parseColour(const QString &text)
{
    // Compared with plain ranges because QChar's own digit test would also accept digits of other
    // scripts.
    const auto hexDigit = [](QChar c) { return (c >= u'0' && c <= u'9') || (c.toLower() >= u'a' && c.toLower() <= u'f'); };
    if (text.size() != 6 || !std::all_of(text.begin(), text.end(), hexDigit))
        return std::nullopt;
    // The checks above leave nothing for toUInt to fail on, and the value is at most 0xFFFFFF.
    const uint value = text.toUInt(nullptr, 16);
    // Each cast keeps the lowest eight bits: FF8000 gives 0xFF, then 0x80 out of 0xFF80, then
    // 0x00, which is 255, 128, 0.
    return swf::Rgb{std::uint8_t(value >> 16), std::uint8_t(value >> 8), std::uint8_t(value)};
}

UsageError wrongUsage(const char *problem)
{
    return {QString::fromUtf8(problem)};
}

// Which mode the options and names read make, or what is wrong with them.
ParsedArguments pickMode(Options options, const QStringList &positional, bool batch, bool inspect, bool makeOptions)
{
    // Tested first, so --inspect together with --batch is reported as a wrong use of --inspect.
    // makeOptions is needed because an option such as --html would otherwise be ignored without a
    // word.
    if (inspect) {
        if (batch || makeOptions || !positional.isEmpty())
            return wrongUsage("--inspect takes one SWF file and no other option or file");
        options.mode = Mode::Inspect;
        return options;
    }
    if (batch) {
        // This covers --open as well, since that sets page too.
        if (options.make.page)
            return wrongUsage("--page and --open cannot be used with --batch: every button's page "
                              "would be demobutton.htm");
        if (!positional.isEmpty())
            return wrongUsage("--batch takes its files from the list, not from the command line");
        options.mode = Mode::Batch;
        return options;
    }
    // An empty command line ends here too, with no names at all.
    if (positional.size() != 2)
        return wrongUsage("give one button file and one SWF file");
    options.buttonFile = positional[0];
    options.outputFile = positional[1];
    // The mode is not set here: making one button is what Options starts out with.
    return options;
}

} // namespace

// The first decisive argument wins: "--html --help" shows the help, while "--nonsense --help"
// reports the unknown option.
ParsedArguments parseArguments(const QStringList &arguments)
{
    Options options;
    // A reference into options, so what is set through it is part of the result; it must not be
    // used once options has been moved.
    MakeOptions &make = options.make;
    QStringList positional;
    bool batch = false;
    bool inspect = false;
    bool makeOptions = false; // an option of making buttons was given
    bool onlyPositional = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // An option's value is the next argument, whatever it looks like.
        const auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= arguments.size())
                return std::nullopt;
            // Moving i makes the loop skip the value. In "--background --page" the colour is
            // therefore "--page", which parseColour refuses, and no page is asked for.
            return arguments[++i];
        };
        // After "--" even "-h" is a file name.
        if (!onlyPositional && argument == QLatin1String("-h")) {
            return Shown::Help; // the short form every tool knows
        } else if (onlyPositional || !argument.startsWith(QLatin1String("--"))) {
            // Only two dashes mark an option, so "-" or "-x" lands here as a name and counts
            // towards the two that pickMode expects.
            positional.append(argument);
        } else if (argument == QLatin1String("--")) {
            // A second "--" is caught by the branch above and becomes a name.
            onlyPositional = true;
        } else if (argument == QLatin1String("--help")) {
            return Shown::Help;
        } else if (argument == QLatin1String("--version")) {
            // Stricter than --help, which is accepted after other valid options.
            if (arguments.size() != 1)
                return wrongUsage("--version takes no other option or file");
            return Shown::Version;
        } else if (argument == QLatin1String("--background")) {
            const std::optional<QString> text = value();
            // A missing value and a malformed one end in the same message. When the option is
            // repeated, the last colour counts.
            const std::optional<swf::Rgb> colour = text ? parseColour(*text) : std::nullopt;
            if (!colour)
                return wrongUsage("--background needs a colour of six hexadecimal digits, e.g. FFFFFF");
            make.background = *colour;
            makeOptions = true;
        } else if (argument == QLatin1String("--javascript")) {
            make.javascript = makeOptions = true;
        } else if (argument == QLatin1String("--page")) {
            make.page = makeOptions = true;
        } else if (argument == QLatin1String("--open")) {
            // Opening needs a page to open, so --open asks for the page as well.
            make.open = make.page = makeOptions = true;
        } else if (argument == QLatin1String("--html")) {
            make.html = makeOptions = true;
        } else if (argument == QLatin1String("--strict")) {
            make.strict = makeOptions = true;
        } else if (argument == QLatin1String("--batch")) {
            const std::optional<QString> list = value();
            // The second test refuses a repeated --batch; without it the later list would silently
            // replace the first.
            if (!list || batch)
                return wrongUsage("--batch needs one list file, or - for standard input");
            options.list = *list;
            batch = true;
        } else if (argument == QLatin1String("--inspect")) {
            const std::optional<QString> swf = value();
            // As with --batch, a repeat is refused, so exactly one SWF is inspected.
            if (!swf || inspect)
                return wrongUsage("--inspect needs one SWF file");
            options.inspected = *swf;
            inspect = true;
        } else {
            // Built directly because wrongUsage takes only fixed texts, and this one quotes the
            // argument.
            return UsageError{QStringLiteral("unknown option %1").arg(argument)};
        }
    }
    // The names and flags are complete only now, which is why the combinations are judged here and
    // not in the loop.
    return pickMode(std::move(options), positional, batch, inspect, makeOptions);
}

QLatin1StringView usage()
{
    // The view points at the static Usage array, so it stays valid for the whole run. It reads
    // each byte as one Latin-1 character, so the text must stay free of UTF-8 sequences.
    return QLatin1StringView(Usage);
}

} // namespace tollendar::cli
