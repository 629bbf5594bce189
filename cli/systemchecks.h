#pragma once

#include <QString>

#include <optional>

namespace tollendar::cli {

// Why an argument cannot be taken as the name it is, before Qt reads the
// arguments, or nothing. On Linux an argument that is not UTF-8 would be
// turned into another name; Windows hands the arguments over as UTF-16.
[[nodiscard]] std::optional<QString> unreadableArgument(int argc, char **argv);

// Why --open cannot show a page in this session, or nothing. The desktop's
// opener on Linux needs a desktop session; Windows always has one.
[[nodiscard]] std::optional<QString> cannotOpenPages();

} // namespace tollendar::cli
