#include "swf/actionreader.h"

#include "swf/codes.h"

#include <QStringDecoder>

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
    case A::DefineLocal2: case A::WaitForFrame2: case A::With: case A::If: case A::Call: case A::GotoFrame2:
        return {1, 0};
    case A::Not: case A::StringLength: case A::ToInteger: case A::GetVariable: case A::RandomNumber:
    case A::MbStringLength: case A::CharToAscii: case A::AsciiToChar: case A::MbCharToAscii: case A::MbAsciiToChar:
    case A::Delete2: case A::TypeOf: case A::TargetPath: case A::ToNumber: case A::ToString: case A::Increment:
    case A::Decrement:
        return {1, 1};
    case A::DefineLocal: case A::Extends:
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

void ActionReader::run(ByteCursor list, const QString &condition)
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
        case ActionCode::SetVariable: { // value on top, name below
            ActionText value = stack.pop();
            ActionText name = stack.pop();
            fieldsText += textSize(name) + textSize(value) + FieldCost;
            if (text_ + fieldsText > MaxInspectedText)
                refuseTooMuchText();
            fields.emplace_back(std::move(name), std::move(value));
            break;
        }
        case ActionCode::GetUrl2: { // target on top, URL below
            const std::uint8_t flags = body.u8();
            ActionText window = stack.pop();
            ActionText url = stack.pop();
            addLink(condition, std::move(url), std::move(window), methodOf(flags), fields, fieldsText);
            break;
        }
        case ActionCode::GetUrl: { // both strings in the record
            const QString url = decodeText(body.string(), version_);
            const QString window = decodeText(body.string(), version_);
            addLink(condition, url, window, GetUrl2::Method::None, fields, fieldsText);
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
    // The sizes of the value types after the type byte; only strings and
    // the constant pool's entries are known text.
    switch (type) {
    case 0: // string
        return decodeText(body.string(), version_);
    case 8: // constant, 8-bit index
    case 9: { // constant, 16-bit index
        const std::size_t index = type == 8 ? body.u8() : body.u16();
        if (index < pool.size())
            return pool[index];
        return std::nullopt; // players push undefined
    }
    case 2: case 3: // null, undefined
        return std::nullopt;
    case 4: case 5: // register, boolean
        body.skip(1);
        return std::nullopt;
    case 1: case 7: // float, integer
        body.skip(4);
        return std::nullopt;
    case 6: // double
        body.skip(8);
        return std::nullopt;
    default:
        refuse("the file is damaged (an ActionPush holds a value of an unknown type)");
    }
}

void ActionReader::addLink(const QString &condition, ActionText url, ActionText window, GetUrl2::Method method,
                           const std::vector<std::pair<ActionText, ActionText>> &fields, qint64 fieldsText)
{
    text_ += LinkCost + condition.size() + textSize(url) + textSize(window) + fieldsText;
    if (text_ > MaxInspectedText)
        refuseTooMuchText();
    links_.push_back(ButtonLink{condition, std::move(url), std::move(window), method, fields});
}

} // namespace swf
