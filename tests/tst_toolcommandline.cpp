// tollendar-make's reading of its command line and of a batch list, in-process:
// every form the help shows, every wrong use, "--" anywhere; the list's lines
// and its bound.

#include "cli/batch.h"
#include "cli/options.h"
#include "io/error.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "tests/testfiles.h"

using namespace tollendar::cli;

namespace {

// Each channel is filled up to two digits, without which 0A0B0C would lose its zeros. Upper case
// makes the result independent of how the colour was typed.
QString hexColour(swf::Rgb colour)
{
    return QStringLiteral("%1%2%3")
        .arg(colour.r, 2, 16, QLatin1Char('0'))
        .arg(colour.g, 2, 16, QLatin1Char('0'))
        .arg(colour.b, 2, 16, QLatin1Char('0'))
        .toUpper();
}

// The reading in one line: "make [a.tnd] [x.swf] FFFFFF javascript",
// "batch [list] FFFFFF", "inspect [x.swf] FFFFFF", "help", "version" or
// "usage: problem". Names are bracketed, so an empty one shows.
QString describe(const ParsedArguments &parsed)
{
    // The parse result is one of three things: a text to show, a usage error or the options. Once
    // the first two are ruled out, std::get below must succeed; any other content would make it
    // throw.
    if (const auto *shown = std::get_if<Shown>(&parsed))
        return *shown == Shown::Help ? QStringLiteral("help") : QStringLiteral("version");
    if (const auto *error = std::get_if<UsageError>(&parsed))
        return QStringLiteral("usage: ") + error->problem;
    const Options &options = std::get<Options>(parsed);
    const auto named = [](const QString &name) { return QLatin1Char('[') + name + QLatin1Char(']'); };
    QStringList words;
    switch (options.mode) {
    case Mode::Make:
        words << QStringLiteral("make") << named(options.buttonFile) << named(options.outputFile);
        break;
    case Mode::Batch:
        words << QStringLiteral("batch") << named(options.list);
        break;
    case Mode::Inspect:
        words << QStringLiteral("inspect") << named(options.inspected);
        break;
    }
    // What the other modes would use stays empty.
    if (options.mode != Mode::Make && !(options.buttonFile.isEmpty() && options.outputFile.isEmpty()))
        words << QStringLiteral("(files set)");
    // These extra words stand in no expected text, so a field set in the wrong mode makes the row
    // fail and names the field.
    if (options.mode != Mode::Batch && !options.list.isEmpty())
        words << QStringLiteral("(list set)");
    if (options.mode != Mode::Inspect && !options.inspected.isEmpty())
        words << QStringLiteral("(inspected set)");
    const MakeOptions &make = options.make;
    // The colour is given in every mode, also for inspect, where it is merely the default. That is
    // why each expected reading of options has six digits after the names.
    words << hexColour(make.background);
    // The flags come out in this fixed order, however they were typed, so a row expects "page
    // open" and never "open page".
    const std::pair<bool, const char *> flags[] = {
        {make.javascript, "javascript"}, {make.page, "page"}, {make.open, "open"}, {make.html, "html"},
        {make.strict, "strict"}};
    for (const auto &[set, name] : flags) {
        if (set)
            words << QLatin1String(name);
    }
    return words.join(QLatin1Char(' '));
}

// The expected messages are written out in full, not taken from the parser, so a change of wording
// there must be made here too. The "usage: " in front is added by describe.
const QString Files = QStringLiteral("usage: give one button file and one SWF file");
const QString Colour = QStringLiteral("usage: --background needs a colour of six hexadecimal digits, e.g. FFFFFF");
const QString OneList = QStringLiteral("usage: --batch needs one list file, or - for standard input");
const QString NoPage = QStringLiteral("usage: --page and --open cannot be used with --batch: every button's page "
                                      "would be demobutton.htm");
const QString ListFiles = QStringLiteral("usage: --batch takes its files from the list, not from the command line");
const QString Alone = QStringLiteral("usage: --version takes no other option or file");
const QString OneSwf = QStringLiteral("usage: --inspect needs one SWF file");
const QString InspectAlone = QStringLiteral("usage: --inspect takes one SWF file and no other option or file");

// The views do not own their bytes. Copying them gives a list that can be compared with the
// table's and that does not depend on the buffer.
QByteArrayList asByteArrays(const QList<QByteArrayView> &views)
{
    QByteArrayList lines;
    for (const QByteArrayView view : views)
        lines.append(view.toByteArray());
    return lines;
}

} // namespace

class TestToolCommandLine : public QObject {
    Q_OBJECT

private slots:
    void arguments_data();
    void arguments();
    void everyOptionOfTheHelpIsKnown();
    void listLines_data();
    void listLines();
    void listLine_data();
    void listLine();
    void listBound();
};

// Each row holds the arguments without the program's name, and the one line that describe must
// make of them.
void TestToolCommandLine::arguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");

    // The forms the help shows.
    QTest::newRow("button and SWF") << QStringList{"a.tnd", "x.swf"} << "make [a.tnd] [x.swf] FFFFFF";
    // The colour is typed in mixed case and expected in upper case. --open is missing here because
    // it has its own row below.
    QTest::newRow("every option of a button")
        << QStringList{"--background", "0a0B0c", "--javascript", "--page", "--html", "a.tnd", "x.swf"}
        << "make [a.tnd] [x.swf] 0A0B0C javascript page html";
    // --open sets the page flag as well, although --page was not given.
    QTest::newRow("--open writes the page it opens") << QStringList{"--open", "a.tnd", "x.swf"}
                                                     << "make [a.tnd] [x.swf] FFFFFF page open";
    QTest::newRow("options after the files") << QStringList{"a.tnd", "x.swf", "--html", "--background", "FFFFFF"}
                                             << "make [a.tnd] [x.swf] FFFFFF html";
    QTest::newRow("an option between the files") << QStringList{"a.tnd", "--javascript", "x.swf"}
                                                 << "make [a.tnd] [x.swf] FFFFFF javascript";
    // A repeated --background replaces the earlier value; it is not an error, unlike a repeated
    // --batch or --inspect.
    QTest::newRow("the last colour counts") << QStringList{"--background", "000000", "--background", "ff8000", "a", "b"}
                                            << "make [a] [b] FF8000";
    QTest::newRow("an option twice") << QStringList{"--page", "--page", "a", "b"} << "make [a] [b] FFFFFF page";
    QTest::newRow("batch") << QStringList{"--batch", "list"} << "batch [list] FFFFFF";
    // The dash is handed on as the list's name; the parser itself does not treat it as a wrong
    // option.
    QTest::newRow("batch from standard input") << QStringList{"--batch", "-"} << "batch [-] FFFFFF";
    QTest::newRow("batch with the options of a button")
        << QStringList{"--background", "123456", "--javascript", "--html", "--batch", "shop list.txt"}
        << "batch [shop list.txt] 123456 javascript html";
    QTest::newRow("batch, options after the list") << QStringList{"--batch", "list", "--html"}
                                                   << "batch [list] FFFFFF html";
    QTest::newRow("inspect") << QStringList{"--inspect", "x.swf"} << "inspect [x.swf] FFFFFF";
    QTest::newRow("help") << QStringList{"--help"} << "help";
    QTest::newRow("-h: the short help") << QStringList{"-h"} << "help";
    // Two files have already been read, and the help still wins.
    QTest::newRow("-h after files") << QStringList{"a.tnd", "x.swf", "-h"} << "help";
    QTest::newRow("version") << QStringList{"--version"} << "version";
    QTest::newRow("strict") << QStringList{"--strict", "a.tnd", "x.swf"} << "make [a.tnd] [x.swf] FFFFFF strict";
    QTest::newRow("strict in a batch") << QStringList{"--batch", "l", "--strict"} << "batch [l] FFFFFF strict";
    // --strict belongs to making buttons, singly or in a batch, so with --inspect it counts as
    // another option.
    QTest::newRow("strict is not for inspect") << QStringList{"--strict", "--inspect", "x.swf"} << InspectAlone;

    // Names: anything that does not start with "--".
    QTest::newRow("one dash starts a name") << QStringList{"-x.tnd", "-y.swf"} << "make [-x.tnd] [-y.swf] FFFFFF";
    // Without the "--" in front, -h would ask for the help.
    QTest::newRow("-h after -- is a name") << QStringList{"--", "-h", "x.swf"} << "make [-h] [x.swf] FFFFFF";
    // Only the lower-case -h is an option; every other argument with a single dash is a name.
    QTest::newRow("-H is a name") << QStringList{"-H", "x.swf"} << "make [-H] [x.swf] FFFFFF";
    QTest::newRow("a dash alone is a name") << QStringList{"-", "x.swf"} << "make [-] [x.swf] FFFFFF";
    // An empty argument still counts as one of the two files, so the reading succeeds with an
    // empty name.
    QTest::newRow("an empty name") << QStringList{"", "x.swf"} << "make [] [x.swf] FFFFFF";
    QTest::newRow("names with blanks and non-ASCII")
        << QStringList{"Caf\u00e9 button.tnd", "\u2603.swf"} << "make [Caf\u00e9 button.tnd] [\u2603.swf] FFFFFF";
    // The argument after --batch is its value, whatever it looks like. The missing "html" at the
    // end shows that it was not read as an option too.
    QTest::newRow("a value is taken as it is") << QStringList{"--batch", "--html"} << "batch [--html] FFFFFF";
    QTest::newRow("a SWF named --help") << QStringList{"--inspect", "--help"} << "inspect [--help] FFFFFF";

    // --help and --version end the reading where they stand.
    QTest::newRow("--help before a wrong option") << QStringList{"--help", "--bogus"} << "help";
    QTest::newRow("--help after files") << QStringList{"a.tnd", "x.swf", "--help"} << "help";
    // --page with --batch is wrong, but combinations are judged after the last argument, and
    // --help ends the reading before that.
    QTest::newRow("--help with a wrong combination") << QStringList{"--page", "--batch", "l", "--help"} << "help";
    // Unlike --help, --version must be the only argument, whether the others stand before or after
    // it.
    QTest::newRow("--version with more") << QStringList{"--version", "extra"} << Alone;
    QTest::newRow("--version after an option") << QStringList{"--html", "--version"} << Alone;
    QTest::newRow("--version after a file") << QStringList{"x.tnd", "--version"} << Alone;
    // The arguments are read from left to right, and an unknown option ends the reading before
    // --help is reached.
    QTest::newRow("a wrong option before --help") << QStringList{"--bogus", "--help"} << "usage: unknown option --bogus";
    // The colour is checked as soon as it is read, not at the end, so its error comes before the
    // one about --version.
    QTest::newRow("a wrong colour before --version") << QStringList{"--background", "red", "--version"} << Colour;

    // "--" ends the options, wherever it stands.
    QTest::newRow("-- first") << QStringList{"--", "--x.tnd", "x.swf"} << "make [--x.tnd] [x.swf] FFFFFF";
    QTest::newRow("-- between the files") << QStringList{"a.tnd", "--", "--version"} << "make [a.tnd] [--version] FFFFFF";
    // The "--" is not a name itself, so there are still two files.
    QTest::newRow("-- last") << QStringList{"a.tnd", "x.swf", "--"} << "make [a.tnd] [x.swf] FFFFFF";
    QTest::newRow("-- after options") << QStringList{"--html", "--", "--help", "x.swf"} << "make [--help] [x.swf] FFFFFF html";
    // Only the first "--" ends the options. The second is a third name, and three names are one
    // too many.
    QTest::newRow("a second -- is a name") << QStringList{"--", "a.tnd", "--", "x.swf"} << Files;
    // The first ends the options, the other two are the button file and the SWF file.
    QTest::newRow("-- as two names") << QStringList{"--", "--", "--"} << "make [--] [--] FFFFFF";
    QTest::newRow("-- alone") << QStringList{"--"} << Files;
    QTest::newRow("-- before --batch") << QStringList{"--", "--batch", "list"} << "make [--batch] [list] FFFFFF";
    // Here "--" is the value of --batch and so does not end the options.
    QTest::newRow("-- as the list") << QStringList{"--batch", "--"} << "batch [--] FFFFFF";
    QTest::newRow("-- after the list") << QStringList{"--batch", "list", "--"} << "batch [list] FFFFFF";
    // The name after "--" is a file like any other, and a batch takes none from the command line.
    QTest::newRow("a file after -- in a batch") << QStringList{"--batch", "list", "--", "a.tnd"} << ListFiles;
    QTest::newRow("-- after the SWF inspected") << QStringList{"--inspect", "x.swf", "--"} << "inspect [x.swf] FFFFFF";
    // The "--" is taken as the colour and fails as one, since a value is read before its meaning
    // is considered.
    QTest::newRow("-- as the colour") << QStringList{"--background", "--", "a", "b"} << Colour;

    // Wrong uses.
    QTest::newRow("nothing") << QStringList{} << Files;
    QTest::newRow("one file") << QStringList{"a.tnd"} << Files;
    QTest::newRow("three files") << QStringList{"a.tnd", "x.swf", "y.swf"} << Files;
    // An option alone does not change the mode: it is still a button to be made, and its two files
    // are missing.
    QTest::newRow("an option without files") << QStringList{"--html"} << Files;
    QTest::newRow("an unknown option") << QStringList{"--bogus", "a", "b"} << "usage: unknown option --bogus";
    QTest::newRow("options are not abbreviated") << QStringList{"--back", "00FF00", "a", "b"}
                                                 << "usage: unknown option --back";
    QTest::newRow("options are case-sensitive") << QStringList{"--HTML", "a", "b"} << "usage: unknown option --HTML";
    // A value must be an argument of its own. The whole text up to its end is compared as the
    // option's name, and so it appears whole in the message.
    QTest::newRow("no value after =") << QStringList{"--background=00FF00", "a", "b"}
                                      << "usage: unknown option --background=00FF00";
    QTest::newRow("the first wrong option counts") << QStringList{"--one", "--two"} << "usage: unknown option --one";
    // The files were fine, but --background is the last argument and nothing is left to be its
    // value.
    QTest::newRow("a colour missing") << QStringList{"a", "b", "--background"} << Colour;
    QTest::newRow("five digits") << QStringList{"--background", "12345", "a", "b"} << Colour;
    QTest::newRow("seven digits") << QStringList{"--background", "1234567", "a", "b"} << Colour;
    QTest::newRow("not hexadecimal") << QStringList{"--background", "12345G", "a", "b"} << Colour;
    // This row and the next two have exactly six characters, and a usual number conversion would
    // accept a sign, a leading blank or 0x. So neither the length nor the conversion is enough;
    // every character has to be a hexadecimal digit.
    QTest::newRow("a sign") << QStringList{"--background", "+12345", "a", "b"} << Colour;
    QTest::newRow("a blank") << QStringList{"--background", " 12345", "a", "b"} << Colour;
    QTest::newRow("a 0x prefix") << QStringList{"--background", "0x1234", "a", "b"} << Colour;
    QTest::newRow("an empty colour") << QStringList{"--background", "", "a", "b"} << Colour;
    QTest::newRow("--batch without a list") << QStringList{"--batch"} << OneList;
    // Naming the same list again is as wrong as naming another one.
    QTest::newRow("two lists") << QStringList{"--batch", "list", "--batch", "list"} << OneList;
    // The order of the two options does not matter: this row and the next give the same message.
    QTest::newRow("--page with --batch") << QStringList{"--page", "--batch", "list"} << NoPage;
    QTest::newRow("--open with --batch") << QStringList{"--batch", "list", "--open"} << NoPage;
    QTest::newRow("--batch with files") << QStringList{"--batch", "list", "a.tnd", "x.swf"} << ListFiles;
    // One file would otherwise give the message about two files, so the batch is considered before
    // the names are counted.
    QTest::newRow("--batch with one file") << QStringList{"a.tnd", "--batch", "list"} << ListFiles;
    QTest::newRow("--inspect without a SWF") << QStringList{"--inspect"} << OneSwf;
    // A second --inspect is reported as a wrong number of SWF files, not as another option.
    QTest::newRow("two SWFs inspected") << QStringList{"--inspect", "x.swf", "--inspect", "y.swf"} << OneSwf;
    QTest::newRow("--inspect with --html") << QStringList{"--inspect", "x.swf", "--html"} << InspectAlone;
    QTest::newRow("--inspect with a colour") << QStringList{"--background", "000000", "--inspect", "x.swf"}
                                             << InspectAlone;
    QTest::newRow("--inspect with a file") << QStringList{"--inspect", "x.swf", "a.tnd"} << InspectAlone;
    QTest::newRow("--inspect with files") << QStringList{"--inspect", "x.swf", "a.tnd", "y.swf"} << InspectAlone;
    // With both modes given, the message is that of --inspect in either order, as the next row
    // shows.
    QTest::newRow("--inspect with --batch") << QStringList{"--inspect", "x.swf", "--batch", "list"} << InspectAlone;
    QTest::newRow("--batch with --inspect") << QStringList{"--batch", "list", "--inspect", "x.swf"} << InspectAlone;
}

void TestToolCommandLine::arguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    // The reading is compared as one line of text, so a failed row prints both readings in words.
    QCOMPARE(describe(parseArguments(arguments)), expected);
}

// The help's own list of options, "  --name ...", against the reading: each
// is known, alone it is a wrong use or a text to show, never an unknown option.
void TestToolCommandLine::everyOptionOfTheHelpIsKnown()
{
    const QString help = usage();
    QVERIFY(help.startsWith(QLatin1String("Usage: tollendar-make ")));
    QVERIFY(help.endsWith(QLatin1Char('\n')));
    // With the multiline option, ^ matches at the start of each line, and two blanks must stand
    // before the dashes. The name may be empty, so the line that explains "--" is found as well.
    const QRegularExpression optionLine(QStringLiteral("^  (--[a-z]*)"), QRegularExpression::MultilineOption);
    QStringList named;
    for (const QRegularExpressionMatch &match : optionLine.globalMatch(help))
        named << match.captured(1);
    // The order counts too. An option added to the help has to be added here at the same place.
    QCOMPARE(named, (QStringList{"--background", "--javascript", "--page", "--open", "--html", "--strict", "--batch",
                                 "--inspect", "--version", "--help", "--"}));
    // The expression above captures only the first name of a line, so -h, which stands after
    // --help, is checked on its own.
    QVERIFY(help.contains(QLatin1String("  --help, -h ")));
    QCOMPARE(describe(parseArguments({QStringLiteral("-h")})), QStringLiteral("help"));
    // Every line fits a terminal of 80 columns.
    for (const QString &line : help.split(QLatin1Char('\n')))
        QVERIFY2(line.size() <= 80, qPrintable(line));
    for (const QString &option : std::as_const(named)) {
        // The "x" serves as a value where one is needed: --batch x is a complete reading,
        // --background x a wrong colour and --html x one file too few. All of these show that the
        // option itself is known.
        const QString reading = describe(parseArguments({option, QStringLiteral("x")}));
        QVERIFY2(!reading.contains(QLatin1String("unknown option")), qPrintable(option + QLatin1String(": ") + reading));
    }
}

// Lists are split as bytes, before any decoding, so the expected lines are byte arrays with their
// tabs still in them.
void TestToolCommandLine::listLines_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QByteArrayList>("lines");
    QTest::newRow("empty") << QByteArray() << QByteArrayList{};
    QTest::newRow("no line end") << QByteArray("a\tb") << QByteArrayList{"a\tb"};
    // The LF at the very end closes the second line and does not open a third, empty one.
    QTest::newRow("LF") << QByteArray("a\tb\nc\td\n") << QByteArrayList{"a\tb", "c\td"};
    QTest::newRow("CR LF") << QByteArray("a\tb\r\nc\td\r\n") << QByteArrayList{"a\tb", "c\td"};
    QTest::newRow("mixed, last without end") << QByteArray("a\r\nb\nc") << QByteArrayList{"a", "b", "c"};
    // Empty lines keep their place, so x is the fourth entry and the fourth line of the file.
    QTest::newRow("blank lines are counted") << QByteArray("\n\r\n\nx\n") << QByteArrayList{"", "", "", "x"};
    // Here the list differs from a button file, where a lone CR does end a line.
    QTest::newRow("a lone CR ends no line") << QByteArray("a\rb\n") << QByteArrayList{"a\rb"};
    // Only the CR directly before the LF belongs to the line end; the one before it is content.
    QTest::newRow("one CR comes off") << QByteArray("a\r\r\n") << QByteArrayList{"a\r"};
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF" "a\tb\r\n") << QByteArrayList{"a\tb"};
    // A list of just the mark has one empty line, while a list of no bytes has none.
    QTest::newRow("byte-order mark alone") << QByteArray("\xEF\xBB\xBF") << QByteArrayList{""};
    QTest::newRow("byte-order mark on a later line stays")
        << QByteArray("a\n\xEF\xBB\xBF" "b") << QByteArrayList{"a", "\xEF\xBB\xBF" "b"};
    // Both lengths are given so that the NUL does not cut the literals short.
    QTest::newRow("NUL inside a line") << QByteArray("a\0b\nc", 5) << QByteArrayList{QByteArray("a\0b", 3), "c"};
}

void TestToolCommandLine::listLines()
{
    QFETCH(QByteArray, list);
    QFETCH(QByteArrayList, lines);
    // The slot has the same name as the function it tests and would hide it, hence the full
    // qualification.
    QCOMPARE(asByteArrays(tollendar::cli::listLines(list)), lines);
}

void TestToolCommandLine::listLine_data()
{
    // "[button] [swf]", "blank", or the error's message.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("expected");
    const QString twoNames = QStringLiteral("give the button file and the SWF file, separated by one tab");
    const QString notUtf8 = QStringLiteral("the line holds bytes that are not UTF-8");
    QTest::newRow("two names") << QByteArray("a.tnd\tx.swf") << "[a.tnd] [x.swf]";
    // Blanks may be part of a file name, so the names are not trimmed.
    QTest::newRow("blanks stay in the names") << QByteArray(" a.tnd \t x.swf ") << "[ a.tnd ] [ x.swf ]";
    QTest::newRow("UTF-8 names") << QByteArray("Caf\xC3\xA9.tnd\t\xE2\x98\x83.swf") << "[Caf\u00e9.tnd] [\u2603.swf]";
    // parseListLine drops a mark by itself, so it gives the same names whether or not listLines
    // took it off before.
    QTest::newRow("a byte-order mark at the start is dropped")
        << QByteArray("\xEF\xBB\xBF" "a.tnd\tx.swf") << "[a.tnd] [x.swf]";
    QTest::newRow("one inside stays") << QByteArray("a.tnd\t\xEF\xBB\xBF" "x.swf") << "[a.tnd] [\uFEFFx.swf]";
    QTest::newRow("empty") << QByteArray() << "blank";
    QTest::newRow("blanks") << QByteArray("   ") << "blank";
    // This line has two tabs, yet it is not reported for them: whether a line is blank is decided
    // before its names are looked at.
    QTest::newRow("tabs and blanks") << QByteArray(" \t \t") << "blank";
    QTest::newRow("one name") << QByteArray("a.tnd") << twoNames;
    QTest::newRow("three names") << QByteArray("a.tnd\tx.swf\ty.swf") << twoNames;
    // Tabs in a row are not taken as one. There is an empty name between them, which makes three.
    QTest::newRow("two tabs") << QByteArray("a.tnd\t\tx.swf") << twoNames;
    // There is exactly one tab here, but both names beside it must also have at least one
    // character.
    QTest::newRow("no button file") << QByteArray("\tx.swf") << twoNames;
    QTest::newRow("no SWF file") << QByteArray("a.tnd\t") << twoNames;
    QTest::newRow("blanks for separator") << QByteArray("a.tnd    x.swf") << twoNames;
    QTest::newRow("not UTF-8") << QByteArray("\xFF\xFE\tx.swf") << notUtf8;
    // C0 AF spells the slash in two bytes where one is enough, which UTF-8 forbids. A lenient
    // decoder could turn it into a path separator.
    QTest::newRow("overlong form") << QByteArray("a\xC0\xAF.tnd\tx.swf") << notUtf8;
    // E2 98 starts a three-byte character whose last byte is absent.
    QTest::newRow("cut short") << QByteArray("a.tnd\tx\xE2\x98") << notUtf8;
    // The line has no tab either, but the wrong encoding is what gets reported, so it is checked
    // before the names.
    QTest::newRow("a blank line that is not UTF-8") << QByteArray(" \xFF ") << notUtf8;
}

void TestToolCommandLine::listLine()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, expected);
    QString reading;
    try {
        // There are three outcomes: two names, no value for a blank line, or an Error. Each
        // becomes a text so that one column can hold them all.
        const std::optional<ListLine> names = parseListLine(line);
        // Both names go into a single arg call, so a name that contains "%2" is not replaced by
        // the other.
        reading = names ? QStringLiteral("[%1] [%2]").arg(names->buttonFile, names->outputFile) : QStringLiteral("blank");
    } catch (const tollendar::Error &error) {
        reading = error.message();
    }
    QCOMPARE(reading, expected);
}

// A list of 64 MiB is read; one byte more is refused before it is read.
void TestToolCommandLine::listBound()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("list"));
    QFile list(path);
    QVERIFY(list.open(QIODevice::WriteOnly));
    // Growing the file fills it with zeros, so 64 MiB need not be built in memory and written.
    QVERIFY(list.resize(64 * 1024 * 1024));
    list.close();
    // The bound itself is allowed: all 67108864 bytes must come back.
    QCOMPARE(readList(path).size(), 64 * 1024 * 1024);

    // The file is closed by now, and QFile then resizes it by its name. One byte more, 67108865,
    // is the smallest size to be refused.
    QVERIFY(list.resize(64 * 1024 * 1024 + 1));
    try {
        (void)readList(path);
        QFAIL("a list over the bound was read");
    } catch (const tollendar::Error &error) {
        // The whole message is compared, so it must name the list with the platform's separators
        // as well as state the bound.
        QCOMPARE(error.message(),
                 QStringLiteral("Could not read %1: a list is longer than 64 MiB").arg(QDir::toNativeSeparators(path)));
    }
}

// The parser and the list reader need no window, so a QCoreApplication is enough to run the slots.
QTEST_GUILESS_MAIN(TestToolCommandLine)
#include "tst_toolcommandline.moc"
