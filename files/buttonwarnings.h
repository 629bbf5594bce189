#pragma once

// Values of a button file that the payment service cannot take. The window
// and the tool take every line as it stands; the tool says which ones the
// service will refuse, so that a typed name is not sent for a code.

#include "settings/buttonsettings.h"

#include <QStringList>

namespace tollendar {

// One reason per value, in line order, each naming its line ("line 3: ..."): a currency (line 3) or metal code (line 4) not in the tables, a
// return or cancel method (lines 11, 12) other than POST, GET or LINK, a
// return, cancel or status address (lines 6, 7, 10) that is not http:// or
// https:// followed by a host. An empty value is not sent and is no reason.
[[nodiscard]] QStringList paymentServiceProblems(const ButtonSettings &settings);

} // namespace tollendar
