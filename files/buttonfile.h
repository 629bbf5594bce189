#pragma once

#include "settings/buttonsettings.h"

#include <QStringList>

namespace tollendar {

// The 13 text fields of ButtonSettings, one per line, in their fixed order.
void writeButtonFile(const QString &path, const ButtonSettings &settings);

// The first 13 lines of the file; lines missing at the end are empty texts,
// lines after the 13th are not read.
[[nodiscard]] QStringList readButtonFile(const QString &path);

// The same for making a button from the file alone: one of fewer lines
// names no picture (its last line), and is refused as such, naming the
// file, rather than as a picture of no name.
[[nodiscard]] QStringList readButtonFileToMake(const QString &path);

} // namespace tollendar
