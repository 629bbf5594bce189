/*
 * Turns actions into the byte records a SWF player runs. For each entry encodeAction lets the
 * variant pick the matching Encoder overload, and a body is gathered in an array of its own first,
 * because its length is written before it. A text or body that is refused throws before any byte
 * of that action reaches the output.
 */
#include "swf/actions.h"

#include "swf/bitwriter.h"
#include "swf/error.h"

namespace swf {
namespace {

// An action record with a body: code, UI16 length, body.
void appendRecord(QByteArray &out, ActionCode code, const QByteArray &body)
{
    // Has to come before the cast below, which would write a body of 65536 bytes as length 0.
    if (body.size() > MaxActionBodyBytes)
        throw Error::formatLimit(QStringLiteral("An action of the button is %1 bytes long; the SWF format allows at most %2")
                        .arg(body.size())
                        .arg(groupedDigits(MaxActionBodyBytes)));
    appendU8(out, static_cast<std::uint8_t>(code));
    appendU16(out, static_cast<std::uint16_t>(body.size()));
    out.append(body);
}

// A NUL would end the string early and turn the rest of the record into garbage.
void checkNoNul(const QByteArray &s)
{
    if (s.contains('\0'))
        throw Error::formatLimit(
            QStringLiteral("A text of the button contains a NUL character, which SWF strings cannot hold"));
}

struct Encoder {
    QByteArray &out;

    void operator()(const Push &push) const
    {
        QByteArray body;
        // The last string ends on top of the stack, so for SetVariable the name goes before the
        // value. "a" and "b" give the body 00 61 00 00 62 00, of length 6.
        for (const QByteArray &s : push.strings) {
            checkNoNul(s);
            appendU8(body, 0); // value type 0: string
            appendString(body, s);
        }
        appendRecord(out, ActionCode::Push, body);
    }
    void operator()(const SetVariable &) const { appendU8(out, static_cast<std::uint8_t>(ActionCode::SetVariable)); }
    void operator()(const SetTarget &setTarget) const
    {
        checkNoNul(setTarget.target);
        QByteArray body;
        appendString(body, setTarget.target);
        appendRecord(out, ActionCode::SetTarget, body);
    }
    void operator()(const GetUrl2 &getUrl) const
    {
        QByteArray body;
        appendU8(body, getUrl.flags());
        appendRecord(out, ActionCode::GetUrl2, body);
    }
    // No length follows, so the code must stay below 0x80, or a reader would take the next bytes
    // for one.
    void operator()(const PlainAction &action) const { appendU8(out, action.code); }
};

} // namespace

void encodeAction(QByteArray &out, const Action &action)
{
    std::visit(Encoder{out}, action);
}

QByteArray encodeActions(const std::vector<Action> &actions)
{
    QByteArray out;
    for (const Action &action : actions)
        encodeAction(out, action);
    appendU8(out, static_cast<std::uint8_t>(ActionCode::End));
    return out;
}

} // namespace swf
