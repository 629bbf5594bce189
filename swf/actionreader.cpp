#include "swf/actionreader.h"

#include "swf/codes.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace swf {
namespace {

constexpr char ActionOverrun[] = "the file is damaged (an action's contents run past the action's end)";

static_assert(MaxInspectedText % (1024 * 1024) == 0, "the message names whole MiB");

[[noreturn]] void refuseTooMuchText()
{
    refuse(QStringLiteral("its buttons hold more than %1 MiB of text, more than is read here")
               .arg(MaxInspectedText >> 20));
}

// From version 6 on, players read strings as UTF-8 (a bad sequence becomes
// U+FFFD). Older files hold the author's code page, which the file does not
// name: UTF-8 when the bytes are valid UTF-8 (ASCII is), Latin-1 otherwise.
QString decodeText(QByteArrayView bytes, int version)
{
    // Stateless: a sequence cut at the end is an error, not kept for more.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8(bytes);
    if (version < 6 && utf8.hasError())
        return QString::fromLatin1(bytes);
    return text;
}

// What the abstract machine knows of an action it does not follow: how many
// values it takes and leaves.
struct StackEffect {
    int pops = 0;
    int pushes = 0;
    bool unknown = false; // a count read at run time: the stack is unknown after it
};

StackEffect stackEffect(ActionCode code)
{
    using A = ActionCode;
    switch (code) {
    case A::GetTime:
        return {0, 1};
    case A::Pop: case A::SetTarget2: case A::RemoveSprite: case A::Trace: case A::Throw: case A::Return:
    case A::WaitForFrame2: case A::With: case A::If: case A::Call: case A::GotoFrame2:
        return {1, 0};
    case A::Not: case A::StringLength: case A::ToInteger: case A::GetVariable: case A::RandomNumber:
    case A::MbStringLength: case A::CharToAscii: case A::AsciiToChar: case A::MbCharToAscii: case A::MbAsciiToChar:
    case A::Delete2: case A::TypeOf: case A::TargetPath: case A::ToNumber: case A::ToString: case A::Increment:
    case A::Decrement:
        return {1, 1};
    case A::Extends:
        return {2, 0};
    case A::Add: case A::Subtract: case A::Multiply: case A::Divide: case A::Equals: case A::Less: case A::And:
    case A::Or: case A::StringEquals: case A::StringAdd: case A::GetProperty: case A::StringLess: case A::CastOp:
    case A::Delete: case A::Modulo: case A::Add2: case A::Less2: case A::Equals2: case A::GetMember:
    case A::InstanceOf: case A::BitAnd: case A::BitOr: case A::BitXor: case A::BitLShift: case A::BitRShift:
    case A::BitURShift: case A::StrictEquals: case A::Greater: case A::StringGreater:
        return {2, 1};
    case A::SetProperty: case A::CloneSprite: case A::SetMember:
        return {3, 0};
    case A::StringExtract: case A::MbStringExtract:
        return {3, 1};
    case A::StartDrag: case A::ImplementsOp: case A::FsCommand2: case A::CallFunction: case A::NewObject:
    case A::InitArray: case A::InitObject: case A::Enumerate: case A::CallMethod: case A::NewMethod:
    case A::Enumerate2: case A::DefineFunction2: case A::Try: case A::DefineFunction:
        return {0, 0, true};
    default:
        // Frame and sound control, jumps, SetTarget, StoreRegister (which
        // only reads the top) and codes no player knows, which players skip.
        return {};
    }
}

// A number as AVM1 turns it into text: an integer as it is; otherwise 15
// significant digits without trailing zeros, in an exponent form ("1.5e+20",
// "1e-7") from 1e15 up and below 1e-5. The 15th digit is rounded from the
// exact value; players round their own digit loop, which differs only on
// rare ties.
QString numberText(double n)
{
    if (std::isnan(n))
        return QStringLiteral("NaN");
    if (std::isinf(n))
        return n > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (n == 0)
        return QStringLiteral("0");
    if (n >= -2147483648.0 && n <= 2147483647.0 && n == std::trunc(n))
        return QString::number(static_cast<qint64>(n));
    const QByteArray scientific = QByteArray::number(std::fabs(n), 'e', 14); // d.dddddddddddddde[+-]XX
    const qsizetype e = scientific.indexOf('e');
    const int exponent = scientific.sliced(e + 1).toInt();
    QByteArray digits = scientific.first(1) + scientific.sliced(2, e - 2);
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);
    QByteArray out = n < 0 ? "-" : "";
    if (exponent >= 15 || exponent < -5) {
        out += digits.first(1);
        if (digits.size() > 1)
            out += '.' + digits.sliced(1);
        out += (exponent < 0 ? "e-" : "e+") + QByteArray::number(std::abs(exponent));
    } else if (exponent >= 0) {
        const QByteArray padded = digits.leftJustified(exponent + 1, '0');
        out += padded.first(exponent + 1);
        if (padded.size() > exponent + 1)
            out += '.' + padded.sliced(exponent + 1);
    } else {
        out += "0." + QByteArray(-exponent - 1, '0') + digits;
    }
    return QString::fromLatin1(out);
}

// A SWF double: two little-endian 32-bit halves, the high one first.
double doubleOf(ByteCursor &body)
{
    const std::uint64_t high = body.u32();
    const std::uint64_t bits = (high << 32) | body.u32();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

float floatOf(ByteCursor &body)
{
    const std::uint32_t bits = body.u32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

const QLatin1String LevelPrefix("_level");

// GetURL's target "_level" and more: a movie loaded into a level (a number
// players cannot read loads nothing), never a page.
bool isGetUrlLevel(const QString &target)
{
    return target.size() > LevelPrefix.size() && target.startsWith(LevelPrefix);
}

// GetURL2's level: "_level" alone is level 0; after it a number as players
// read one (a sign, digits with a point and an exponent, inf or NaN),
// truncated to a whole level, which must not be negative.
bool isGetUrl2Level(const QString &target)
{
    if (!target.startsWith(LevelPrefix))
        return false;
    const QString number = target.sliced(LevelPrefix.size());
    if (number.isEmpty())
        return true;
    static const QRegularExpression numeral(QStringLiteral("^[+-]?(?:(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?|(?i:inf|infinity|nan))$"));
    if (!numeral.match(number).hasMatch())
        return false;
    const QStringView digits = QStringView(number).sliced(number.startsWith(u'+') || number.startsWith(u'-') ? 1 : 0);
    if (digits.compare(u"nan", Qt::CaseInsensitive) == 0)
        return true; // NaN makes level 0
    if (digits.startsWith(u'i', Qt::CaseInsensitive))
        return !number.startsWith(u'-');
    bool fits = false;
    const double level = number.toDouble(&fits);
    return fits ? level > -1 : !number.startsWith(u'-'); // beyond a double: infinite

}

// As players decide it: the load-variables flag loads into a clip or a level
// and otherwise opens a page with the variables; the load-target flag loads
// a movie into a clip; a level target loads a movie there; any other target
// opens a page.
LinkKind kindOf(std::uint8_t flags, const ActionText &window)
{
    const GetUrl2 getUrl2 = GetUrl2::fromFlags(flags);
    if (getUrl2.loadVariables && getUrl2.loadTarget)
        return LinkKind::LoadVariables;
    if (getUrl2.loadTarget)
        return LinkKind::LoadMovie;
    if (!window)
        return LinkKind::Unknown;
    if (isGetUrl2Level(*window))
        return getUrl2.loadVariables ? LinkKind::LoadVariables : LinkKind::LoadMovie;
    return LinkKind::Link;
}

GetUrl2::Method methodOf(std::uint8_t flags)
{
    // Method 3 is undefined; players send nothing for it.
    const GetUrl2::Method method = GetUrl2::fromFlags(flags).method;
    return method == GetUrl2::Method::Get || method == GetUrl2::Method::Post ? method : GetUrl2::Method::None;
}

qint64 textSize(const ActionText &text)
{
    return text ? text->size() : 0;
}

// What a field costs against MaxInspectedText beyond its text: about its
// JSON, so that a million one-byte assignments cannot fill the memory either.
constexpr qint64 FieldCost = 16;
constexpr qint64 LinkCost = 32;

// Deeper than twice this, the bottom of the abstract stack is let go (and
// reads as unknown): action lists that players run stay far below it, and a
// hostile one cannot grow a stack many times the size of the file.
constexpr std::size_t MaxStackDepth = 4096;

class AbstractStack {
public:
    void push(ActionText value)
    {
        if (values_.size() >= 2 * MaxStackDepth)
            values_.erase(values_.begin(), values_.begin() + MaxStackDepth);
        values_.push_back(std::move(value));
    }
    // Below the bottom, players pop undefined.
    ActionText pop()
    {
        if (values_.empty())
            return std::nullopt;
        ActionText top = std::move(values_.back());
        values_.pop_back();
        return top;
    }
    void forget() { values_.clear(); }

private:
    std::vector<ActionText> values_;
};

} // namespace

void ActionReader::run(ByteCursor list, const QString &condition, std::vector<ButtonLink> &links)
{
    AbstractStack stack;
    std::vector<QString> pool;
    std::vector<std::pair<ActionText, ActionText>> fields;
    qint64 fieldsText = 0;
    while (!list.atEnd()) {
        const std::uint8_t byte = list.u8();
        const auto code = static_cast<ActionCode>(byte);
        if (code == ActionCode::End)
            break;
        ByteCursor body = byte >= FirstActionWithBody ? list.take(list.u16(), ActionOverrun)
                                                      : ByteCursor(QByteArrayView(), ActionOverrun);
        switch (code) {
        case ActionCode::Push:
            while (!body.atEnd())
                stack.push(pushedValue(body, pool));
            break;
        case ActionCode::ConstantPool: { // replaces the one before
            pool.clear();
            const int count = body.u16();
            for (int i = 0; i < count; ++i)
                pool.push_back(decodeText(body.string(), version_));
            break;
        }
        // In a button's or a frame's actions, `var` lands on the timeline
        // they run in, as an assignment does: the request sends it too.
        case ActionCode::SetVariable:
        case ActionCode::DefineLocal: { // value on top, name below
            ActionText value = stack.pop();
            ActionText name = stack.pop();
            addField(fields, fieldsText, std::move(name), std::move(value));
            break;
        }
        case ActionCode::DefineLocal2: { // `var name;` declares it undefined unless it is set
            ActionText name = stack.pop();
            const bool set = name && std::any_of(fields.begin(), fields.end(), [&](const auto &field) {
                                 return field.first == name;
                             });
            if (!set) {
                ActionText value = name ? undefinedText() : ActionText();
                addField(fields, fieldsText, std::move(name), std::move(value));
            }
            break;
        }
        case ActionCode::GetUrl2: { // target on top, URL below
            const std::uint8_t flags = body.u8();
            ActionText window = stack.pop();
            ActionText url = stack.pop();
            const LinkKind kind = kindOf(flags, window);
            addLink(links, {condition, std::move(url), std::move(window), methodOf(flags), fields, kind}, fieldsText);
            break;
        }
        case ActionCode::GetUrl: { // both strings in the record
            const QString url = decodeText(body.string(), version_);
            const QString window = decodeText(body.string(), version_);
            const LinkKind kind = isGetUrlLevel(window) ? LinkKind::LoadMovie : LinkKind::Link;
            addLink(links, {condition, url, window, GetUrl2::Method::None, fields, kind}, fieldsText);
            break;
        }
        case ActionCode::PushDuplicate: {
            ActionText top = stack.pop();
            stack.push(top);
            stack.push(std::move(top));
            break;
        }
        case ActionCode::StackSwap: {
            ActionText top = stack.pop();
            ActionText below = stack.pop();
            stack.push(std::move(top));
            stack.push(std::move(below));
            break;
        }
        default: {
            const StackEffect effect = stackEffect(code);
            if (effect.unknown)
                stack.forget();
            for (int i = 0; i < effect.pops; ++i)
                stack.pop();
            for (int i = 0; i < effect.pushes; ++i)
                stack.push(std::nullopt);
        }
        }
    }
}

ActionText ActionReader::pushedValue(ByteCursor &body, const std::vector<QString> &pool) const
{
    const std::uint8_t type = body.u8();
    // Each value as the player writes it when it sends it; only a register
    // holds what the running movie alone knows.
    switch (type) {
    case 0: // string
        return decodeText(body.string(), version_);
    case 8: // constant, 8-bit index
    case 9: { // constant, 16-bit index
        const std::size_t index = type == 8 ? body.u8() : body.u16();
        if (index < pool.size())
            return pool[index];
        return undefinedText(); // players push undefined
    }
    case 1: // float
        return numberText(floatOf(body));
    case 2:
        return QStringLiteral("null");
    case 3:
        return undefinedText();
    case 4: // register
        body.skip(1);
        return std::nullopt;
    case 5: { // boolean: SWF 4 had none, and writes 1 and 0
        const bool value = body.u8() != 0;
        if (version_ < 5)
            return value ? QStringLiteral("1") : QStringLiteral("0");
        return value ? QStringLiteral("true") : QStringLiteral("false");
    }
    case 6:
        return numberText(doubleOf(body));
    case 7: // integer
        return QString::number(static_cast<std::int32_t>(body.u32()));
    default:
        refuse("the file is damaged (an ActionPush holds a value of an unknown type)");
    }
}

// Undefined as text: empty before SWF 7.
ActionText ActionReader::undefinedText() const
{
    return version_ < 7 ? QString() : QStringLiteral("undefined");
}

void ActionReader::addField(std::vector<std::pair<ActionText, ActionText>> &fields, qint64 &fieldsText, ActionText name,
                            ActionText value) const
{
    fieldsText += textSize(name) + textSize(value) + FieldCost;
    if (text_ + fieldsText > MaxInspectedText)
        refuseTooMuchText();
    fields.emplace_back(std::move(name), std::move(value));
}

void ActionReader::addLink(std::vector<ButtonLink> &links, ButtonLink link, qint64 fieldsText)
{
    text_ += LinkCost + link.condition.size() + textSize(link.url) + textSize(link.window) + fieldsText;
    if (text_ > MaxInspectedText)
        refuseTooMuchText();
    links.push_back(std::move(link));
}

} // namespace swf
