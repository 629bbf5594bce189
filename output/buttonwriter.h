#pragma once

#include "settings/buttonsettings.h"

#include <QColor>
#include <QSize>
#include <QString>

namespace tollendar {

// Writes the one-frame SWF payment button at outputPath: the picture named by
// settings.But_Name (relative names against the current directory) at
// pictureSize pixels on the background colour; a click posts the non-empty
// payment fields to SciEndpointUrl in a new window. Throws Error naming the
// file and the reason; on failure nothing is written and an earlier file stays.
void writePaymentButton(const ButtonSettings &settings, QSize pictureSize, const QColor &background,
                        const QString &outputPath);

} // namespace tollendar
