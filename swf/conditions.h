#pragma once

// The button events on which an action list runs, shared by the writer
// and the reader.

#include <cstdint>

namespace swf {

// Button events on which an action list runs.
enum class EActionCondition : int {
    CondIdleToOverUp = 1,      // the pointer rolls over
    CondOverUpToIdle = 2,      // the pointer rolls out
    CondOverUpToOverDown = 3,  // press
    CondOverDownToOutDown = 4, // drag out
    CondOutDownToOverDown = 5, // drag back over
    CondOutDownToIdle = 6,     // release outside
    CondOverDownToOverUp = 7,  // release: a click
    CondIdleToOverDown = 8,    // drag over (menu buttons)
    CondOverDownToIdle = 9,    // drag out (menu buttons)
};

// The bits of BUTTONCONDACTION's 16-bit condition field for one event.
[[nodiscard]] std::uint16_t conditionBits(EActionCondition condition);

// Above the events, the field's high seven bits hold a key code.
inline constexpr int KeyCodeShift = 9;

} // namespace swf
