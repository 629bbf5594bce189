#pragma once

#include "swf/units.h"

#include <QString>
#include <QStringList>

#include <array>

namespace tollendar {

// Everything the merchant enters for one payment button.
struct ButtonSettings {
    QString productname;
    QString price;
    QString quantity = QStringLiteral("1"); // holds the currency's code, despite its name
    QString tax = QStringLiteral("0");      // holds the metal's code, despite its name
    QString email;
    QString returnurl;
    QString cancelurl;
    QString transaction;
    QString vendor;
    QString ipnurl;
    QString PaymentType = QStringLiteral("LINK");
    QString NoPaymentType = QStringLiteral("LINK");
    QString But_Name;
    swf::Rgb PanelSWFBackColor{255, 255, 255};
    bool javascript = false;

    static constexpr int TextFieldCount = 13;
    // New empties the first ten text fields.
    static constexpr int ClearedByNewCount = 10;

    // The thirteen text fields in their fixed order: button file lines and
    // the order in which the button sets its variables.
    static const std::array<QString ButtonSettings::*, TextFieldCount> &textFields();
    static const std::array<const char *, TextFieldCount> &textFieldNames();

    [[nodiscard]] QStringList texts() const;
    // Missing entries become the empty text; extra entries are ignored.
    void setTexts(const QStringList &values);
};

} // namespace tollendar
