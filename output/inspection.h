#pragma once

// What tollendar-make --inspect prints: a SWF file's buttons as one line of JSON.

#include "swf/movieinfo.h"

#include <QByteArray>
#include <QString>

namespace tollendar {

// One JSON object on one line, then "\n", keys in this order:
// {"file", "version", "compressed", "width", "height", "background", "buttons":
// [{"condition", "url", "window", "method", "fields": [[name, value], ...],
// "kind"}], "avm", "frameLinks": [entries as in "buttons"]}; keys added
// later go last. "kind" is "link", "loadVariables", "loadMovie", or null
// when it depends on a target known only at run time.
// Width and height are pixels, with up to two decimals when the twips are
// not a multiple of 20; the background is "#RRGGBB", "#FFFFFF" when the
// movie sets none (what players show then); a value known only at run
// time is null. Control characters are escaped.
[[nodiscard]] QByteArray inspectionJson(const swf::MovieInfo &movie, const QString &shownName);

// Reads the SWF file at path and returns its inspectionJson, the file named
// as shownPath shows it. Throws Error as swf::readMovieFile does.
[[nodiscard]] QByteArray inspectFile(const QString &path);

} // namespace tollendar
