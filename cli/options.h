#pragma once

#include "swf/units.h"

#include <QLatin1StringView>
#include <QString>
#include <QStringList>

#include <variant>

namespace tollendar::cli {

// How each button of the run is made.
struct MakeOptions {
    swf::Rgb background{255, 255, 255};
    bool javascript = false;
    bool page = false; // --open sets it too: the page it opens is written first
    bool open = false;
    bool html = false;
    bool strict = false; // a value the payment service cannot take fails the button
};

enum class Mode { Make, Batch, Inspect };

struct Options {
    Mode mode = Mode::Make;
    MakeOptions make;
    QString buttonFile; // Make
    QString outputFile; // Make
    QString list;       // Batch: a file, or "-" for standard input
    QString inspected;  // Inspect
};

// The run only shows a text and ends with 0.
enum class Shown { Help, Version };

// The run ends with 2 and the problem above the usage.
struct UsageError {
    QString problem;
};

using ParsedArguments = std::variant<Options, Shown, UsageError>;

// The one reading of the arguments (the program's own name left out), in
// their order: --help (or -h) ends it where it stands, as does the first
// wrong use; --version stands alone. Only "--name" is an option, anything else a file name,
// and after "--" everything is.
[[nodiscard]] ParsedArguments parseArguments(const QStringList &arguments);

// The --help text.
[[nodiscard]] QLatin1StringView usage();

} // namespace tollendar::cli
