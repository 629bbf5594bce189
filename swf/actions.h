#pragma once

#include "swf/codes.h"

#include <QByteArray>

#include <cstdint>
#include <variant>
#include <vector>

namespace swf {

// ActionPush of strings (value type 0), one record for all of them.
struct Push {
    std::vector<QByteArray> strings; // UTF-8, without the terminating NUL
};

// Pops a value and a name and assigns the value to that variable.
struct SetVariable {};

struct SetTarget {
    QByteArray target; // UTF-8; empty: the main timeline
};

// Pops a target and a URL and asks the host to load the URL there.
struct GetUrl2 {
    enum class Method : std::uint8_t { None = 0, Get = 1, Post = 2 };
    Method method = Method::None;
    bool loadTarget = false;    // target is a sprite path, not a window
    bool loadVariables = false; // load variables instead of a document

    // The format's own document lists the flag byte's fields in the opposite
    // order from the one players read: the method sits in the two low bits,
    // so POST is 0x02.
    [[nodiscard]] constexpr std::uint8_t flags() const
    {
        return static_cast<std::uint8_t>((loadVariables ? 0x80 : 0) | (loadTarget ? 0x40 : 0) |
                                          static_cast<std::uint8_t>(method));
    }
    [[nodiscard]] static constexpr GetUrl2 fromFlags(std::uint8_t flags)
    {
        return GetUrl2{static_cast<Method>(flags & 0x03), (flags & 0x40) != 0, (flags & 0x80) != 0};
    }
    // Open the URL in a browser window, sending the timeline's variables by POST.
    [[nodiscard]] static constexpr GetUrl2 postToWindow() { return GetUrl2{Method::Post, false, false}; }
};

// Any action without a body (code below FirstActionWithBody).
struct PlainAction {
    std::uint8_t code;
};

using Action = std::variant<Push, SetVariable, SetTarget, GetUrl2, PlainAction>;

// The most bytes an action's body can have: its length is a 16-bit field.
inline constexpr qsizetype MaxActionBodyBytes = 0xFFFF;

// The action records followed by ActionEndFlag. Throws Error when one record
// would exceed MaxActionBodyBytes.
[[nodiscard]] QByteArray encodeActions(const std::vector<Action> &actions);
void encodeAction(QByteArray &out, const Action &action);

} // namespace swf
