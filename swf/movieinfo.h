#pragma once

// What a reading of a SWF file tells: plain data, presented by the tool.

#include "swf/actions.h"
#include "swf/units.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace swf {

// A value the actions hand over, as the player turns it into text: a
// constant pushed (a string, or a number, boolean, null or undefined written
// as players write them), or nothing when it is only known at run time (a
// variable, a register, a function's result...).
using ActionText = std::optional<QString>;

// What a GetURL or GetURL2 does with its URL, as players decide it.
enum class LinkKind : std::uint8_t {
    Link,          // a page opened in a browser window or frame
    LoadVariables, // variables loaded into a timeline
    LoadMovie,     // a movie loaded into a level or a clip
    Unknown,       // it depends on a target known only at run time
};

// One GetURL or GetURL2 that a button event, or a frame, runs.
struct ButtonLink {
    // The event's name: press, release, releaseOutside, rollOver, rollOut,
    // dragOver, dragOut (in that order, joined with "+"), then
    // "keyPress:N" for a key code N; empty when the record names no event.
    // For a frame's actions: "frame:N" of the main timeline,
    // "sprite:ID/frame:N" of a sprite, "initAction:ID" for a sprite's
    // initialisation (frames counted from 1).
    QString condition;
    ActionText url;
    ActionText window;
    GetUrl2::Method method = GetUrl2::Method::None; // None for GetURL, and GetURL2's method 0 or 3
    // The variables the action list set (or declared with var) before it, in order.
    std::vector<std::pair<ActionText, ActionText>> fields;
    LinkKind kind = LinkKind::Link;
};

struct MovieInfo {
    int version = 0;
    bool compressed = false;
    Rect stage;                       // the header's frame size, in twips
    std::optional<Rgb> background;    // the first SetBackgroundColor
    std::vector<ButtonLink> buttons;  // in the order of the tags and their records
    // 2 when a FileAttributes first tag has the ActionScript 3 flag: the
    // movie's scripts are ABC, which is not read here.
    int avm = 1;
    // What the main timeline and its sprites run as frames play (DoAction,
    // DoInitAction), in the order of the tags.
    std::vector<ButtonLink> frameLinks;
};

} // namespace swf
