/*
 * Maps each button event to its single bit in the condition field, so that several events can be
 * joined with OR.
 */
#include "swf/conditions.h"

#include <stdexcept>

namespace swf {

// The enumerators are numbered in another order than the bits: CondOverDownToOverUp is 7 but sits
// at bit 3, so the value cannot serve as a shift.
std::uint16_t conditionBits(EActionCondition condition)
{
    // Bit positions of the 16-bit little-endian field as players read it.
    switch (condition) {
    case EActionCondition::CondIdleToOverUp: return 1u << 0;
    case EActionCondition::CondOverUpToIdle: return 1u << 1;
    case EActionCondition::CondOverUpToOverDown: return 1u << 2;
    case EActionCondition::CondOverDownToOverUp: return 1u << 3;
    case EActionCondition::CondOverDownToOutDown: return 1u << 4;
    case EActionCondition::CondOutDownToOverDown: return 1u << 5;
    case EActionCondition::CondOutDownToIdle: return 1u << 6;
    case EActionCondition::CondIdleToOverDown: return 1u << 7;
    case EActionCondition::CondOverDownToIdle: return 1u << 8;
    }
    throw std::invalid_argument("unknown button condition");
}

} // namespace swf
