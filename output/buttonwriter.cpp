#include "output/buttonwriter.h"

#include "settings/addresses.h"
#include "io/error.h"
#include "swf/producer.h"


#include <array>

namespace tollendar {
namespace {

struct Variable {
    const char *name;
    QString ButtonSettings::*field;
};

// The variables the button sends, in the order it sets them.
constexpr std::array<Variable, 12> Variables = {{
    {"PAYEE_NAME", &ButtonSettings::productname},
    {"PAYMENT_AMOUNT", &ButtonSettings::price},
    {"PAYMENT_UNITS", &ButtonSettings::quantity},
    {"PAYMENT_METAL_ID", &ButtonSettings::tax},
    {"PAYEE_ACCOUNT", &ButtonSettings::email},
    {"PAYMENT_URL", &ButtonSettings::returnurl},
    {"NOPAYMENT_URL", &ButtonSettings::cancelurl},
    {"PAYMENT_ID", &ButtonSettings::transaction},
    {"SUGGESTED_MEMO", &ButtonSettings::vendor},
    {"STATUS_URL", &ButtonSettings::ipnurl},
    {"PAYMENT_URL_METHOD", &ButtonSettings::PaymentType},
    {"NOPAYMENT_URL_METHOD", &ButtonSettings::NoPaymentType},
}};

constexpr auto Click = swf::EActionCondition::CondOverDownToOverUp;
static_assert(static_cast<int>(Click) == 7);

// ActionGetURL2 opening a browser window and posting the variables: the
// action code 154 and then its flag byte 2, one SingleAction each.
constexpr auto GetUrl2Code = static_cast<std::uint8_t>(swf::ActionCode::GetUrl2);
constexpr std::uint8_t PostToWindow = swf::GetUrl2::postToWindow().flags();
static_assert(GetUrl2Code == 154 && PostToWindow == 2);

// The click's actions: open SciEndpointUrl in a new window, posting the
// non-empty fields and an empty BAGGAGE_FIELDS.
swf::SWFAction paymentAction(const ButtonSettings &settings)
{
    swf::SWFAction action(Click);
    action.PushString(QString::fromUtf8(SciEndpointUrl));
    action.PushString(QStringLiteral("_blank"));
    for (const auto &[name, value] : paymentFields(settings))
        action.SetVariable(name, value);
    action.SetTarget(QString());
    action.SingleAction(GetUrl2Code);
    action.SingleAction(PostToWindow);
    return action;
}

} // namespace

QList<std::pair<QString, QString>> paymentFields(const ButtonSettings &settings)
{
    QList<std::pair<QString, QString>> fields;
    for (const Variable &variable : Variables) {
        const QString &text = settings.*variable.field;
        // Only the exactly empty text means "not given"; blanks are sent.
        if (!text.isEmpty())
            fields.append({QString::fromLatin1(variable.name), text});
    }
    fields.append({QStringLiteral("BAGGAGE_FIELDS"), QString()});
    return fields;
}

QByteArray encodedPaymentActions(const ButtonSettings &settings)
{
    return paymentAction(settings).encoded();
}

void writePaymentButton(const ButtonSettings &settings, std::optional<QSize> pictureSize, const QString &outputPath)
{
    writePaymentButton(settings, std::make_shared<const swf::Picture>(swf::loadPicture(settings.But_Name)),
                       pictureSize, outputPath);
}

void writePaymentButton(const ButtonSettings &settings, std::shared_ptr<const swf::Picture> picture,
                        std::optional<QSize> pictureSize, const QString &outputPath)
{
    swf::SWFImage image(QPointF(0, 0), std::move(picture));
    const QSize size = pictureSize ? *pictureSize : QSize(image.width(), image.height());
    swf::SWFMovie movie(size.width(), size.height(), 1.0, settings.PanelSWFBackColor);
    swf::SWFFrame frame(movie);
    image.AddAction(paymentAction(settings));
    frame.AddObject(image, 1);
    movie.AddFrame(frame);
    try {
        movie.CreateMovie(outputPath);
    } catch (const Error &error) {
        // A value that SWF cannot hold is reported without a file: name the movie it was for.
        if (error.kind() != Error::Kind::Format)
            throw;
        throw Error(Error::Doing::Write, outputPath, error.reason());
    }
}

} // namespace tollendar
