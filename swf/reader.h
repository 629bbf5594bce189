#pragma once

// Reads what the buttons of any SWF file do when clicked: the reader behind
// `tollendar-make --inspect`. The bytes are untrusted: every length is
// checked against what remains, and the movie is bounded in size.

#include "swf/actions.h"
#include "swf/units.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace swf {

// The largest file read, and the largest movie a CWS file may inflate to.
inline constexpr qint64 MaxMovieBytes = 256 * 1024 * 1024;
// The most text (UTF-16 units of URLs, windows and fields over all entries,
// and a few for each entry and field) that a reading collects; a hostile
// file could otherwise repeat one long constant-pool string millions of times.
inline constexpr qint64 MaxInspectedText = 16 * 1024 * 1024;

// A value the actions hand over: a constant string, or nothing when it is
// only known at run time (a number, a variable, a function's result...).
using ActionText = std::optional<QString>;

// One GetURL or GetURL2 that a button event runs.
struct ButtonLink {
    // The event's name: press, release, releaseOutside, rollOver, rollOut,
    // dragOver, dragOut (in that order, joined with "+"), then
    // "keyPress:N" for a key code N; empty when the record names no event.
    QString condition;
    ActionText url;
    ActionText window;
    GetUrl2::Method method = GetUrl2::Method::None;
    // The variables the action list set before it, in order.
    std::vector<std::pair<ActionText, ActionText>> fields;
};

struct MovieInfo {
    int version = 0;
    bool compressed = false;
    Rect stage;                       // the header's frame size, in twips
    std::optional<Rgb> background;    // the first SetBackgroundColor
    std::vector<ButtonLink> buttons;  // in the order of the tags and their records
};

// Reads a whole SWF file (FWS, or CWS inflated). Throws Error naming
// `shownName` with one reason: not a SWF file, cut short, damaged, or
// larger than MaxMovieBytes.
[[nodiscard]] MovieInfo readMovie(const QByteArray &bytes, const QString &shownName);

// One JSON object on one line, then "\n", keys in this order:
// {"file", "version", "compressed", "width", "height", "background", "buttons":
// [{"condition", "url", "window", "method", "fields": [[name, value], ...]}]}.
// Width and height are pixels, with up to two decimals when the twips are
// not a multiple of 20; the background is "#RRGGBB", "#FFFFFF" when the
// movie sets none (what players show then); a value known only at run
// time is null. Control characters are escaped.
[[nodiscard]] QByteArray inspectionJson(const MovieInfo &movie, const QString &shownName);

// Reads the SWF file at path (a regular file of at most MaxMovieBytes) and
// returns its inspectionJson, the file named as shownPath shows it. Throws
// Error when it is missing, a folder or not a regular file, unreadable, or
// not a SWF that readMovie reads.
[[nodiscard]] QByteArray inspectFile(const QString &path);

} // namespace swf
