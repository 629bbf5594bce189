#pragma once

#include <QString>

#include <array>

namespace tollendar {

// A name shown in the currency or metal box and the payment service's code for it.
struct CodeEntry {
    const char *name;
    const char *code;
};

// In the order of the boxes' lists.
const std::array<CodeEntry, 23> &currencyTable();
const std::array<CodeEntry, 5> &metalTable();

// Exact, case-sensitive, untrimmed match; "1" for any other text, for either box.
[[nodiscard]] QString currencyCode(const QString &name);
[[nodiscard]] QString metalCode(const QString &name);

} // namespace tollendar
