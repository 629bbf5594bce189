#pragma once

#include "settings/buttonsettings.h"
#include "swf/picture.h"

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

namespace tollendar {

// Writes the one-frame SWF payment button at outputPath: the picture named by
// settings.But_Name (relative names against the current directory) at
// pictureSize pixels, or at the picture's own size when none is given, on
// settings.PanelSWFBackColor; a click posts the non-empty payment fields to
// SciEndpointUrl in a new window. Throws Error naming the file and the
// reason; on failure nothing is written and an earlier file stays.
void writePaymentButton(const ButtonSettings &settings, std::optional<QSize> pictureSize, const QString &outputPath);
// The same with the picture read already, so that the stage and the bitmap
// come from one read of the file; settings.But_Name is not read.
void writePaymentButton(const ButtonSettings &settings, std::shared_ptr<const swf::Picture> picture,
                        std::optional<QSize> pictureSize, const QString &outputPath);

// The variables a click posts, in the order the button sets them: the
// non-empty payment fields, then an empty BAGGAGE_FIELDS.
[[nodiscard]] QList<std::pair<QString, QString>> paymentFields(const ButtonSettings &settings);

// The click's action list as the button carries it, encoded (for measuring).
[[nodiscard]] QByteArray encodedPaymentActions(const ButtonSettings &settings);

} // namespace tollendar
