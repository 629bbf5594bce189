/*
 * Lets the text fields of a ButtonSettings be handled by position. texts and setTexts both walk
 * textFields, so a list from one can be given back to the other.
 */
#include "settings/buttonsettings.h"

namespace tollendar {

const std::array<QString ButtonSettings::*, ButtonSettings::TextFieldCount> &ButtonSettings::textFields()
{
    // Must keep the same order as textFieldNames, position by position. An entry left out would
    // still compile and leave a null member pointer at the end.
    static const std::array<QString ButtonSettings::*, TextFieldCount> fields = {
        &ButtonSettings::productname, &ButtonSettings::price,       &ButtonSettings::quantity,
        &ButtonSettings::tax,         &ButtonSettings::email,       &ButtonSettings::returnurl,
        &ButtonSettings::cancelurl,   &ButtonSettings::transaction, &ButtonSettings::vendor,
        &ButtonSettings::ipnurl,      &ButtonSettings::PaymentType, &ButtonSettings::NoPaymentType,
        &ButtonSettings::But_Name,
    };
    return fields;
}

const std::array<const char *, ButtonSettings::TextFieldCount> &ButtonSettings::textFieldNames()
{
    static const std::array<const char *, TextFieldCount> names = {
        "productname", "price",   "quantity", "tax",         "email",         "returnurl", "cancelurl",
        "transaction", "vendor",  "ipnurl",   "PaymentType", "NoPaymentType", "But_Name",
    };
    return names;
}

QStringList ButtonSettings::texts() const
{
    QStringList out;
    out.reserve(TextFieldCount);
    for (auto member : textFields())
        out.append(this->*member);
    return out;
}

void ButtonSettings::setTexts(const QStringList &values)
{
    const auto &fields = textFields();
    // A short list also overwrites defaults: two values set productname and price, and the other
    // eleven fields become empty, PaymentType's "LINK" included.
    for (int i = 0; i < TextFieldCount; ++i)
        this->*fields[i] = i < values.size() ? values[i] : QString();
}

} // namespace tollendar
