#pragma once

#include "settings/buttonsettings.h"

#include <QString>

#include <array>

namespace tollendar {

inline constexpr char DefaultsFileName[] = "defaults.tnd";

// Lines 1 to 8 of the defaults file, in the file's own order.
struct DefaultsValues {
    QString productname;
    QString email;
    QString returnurl;
    QString PaymentType;
    QString cancelurl;
    QString NoPaymentType;
    QString ipnurl;
    QString But_Name;
    // Line 9 is exactly "Yes": tick javascript. Anything else leaves it as it is.
    bool tickJavascript = false;
};

// Lines 1 to 8: the record's field of each line and where it is read into.
struct DefaultsField {
    QString ButtonSettings::*setting;
    QString DefaultsValues::*value;
};
[[nodiscard]] const std::array<DefaultsField, 8> &defaultsFields();

// 9 lines: the eight fields, then "Yes" or "No" for javascript.
void writeDefaultsFile(const QString &path, const ButtonSettings &settings);
[[nodiscard]] DefaultsValues readDefaultsFile(const QString &path);

// What reading the defaults does to the record: the eight fields replaced,
// javascript ticked when line 9 says so and never unticked.
void applyDefaults(ButtonSettings &settings, const DefaultsValues &values);

} // namespace tollendar
