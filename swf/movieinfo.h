#pragma once

// What a reading of a SWF file tells: plain data, presented by the tool.

#include "swf/actions.h"
#include "swf/units.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace swf {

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
    GetUrl2::Method method = GetUrl2::Method::None; // None for GetURL, and GetURL2's method 0 or 3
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

} // namespace swf
