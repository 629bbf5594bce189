#pragma once

#include "output/demopage.h"
#include "settings/buttonsettings.h"

#include <QSize>
#include <QString>

#include <functional>
#include <optional>

namespace tollendar {

// The demo page's place for a SWF: "demobutton.htm" in the SWF's folder.
[[nodiscard]] QString demoPagePath(const QString &swfPath);

// Writes the demo page for the SWF at swfPath (native form) at pagePath,
// naming the embed file when one was written. A page that would replace the
// SWF itself is refused. Throws Error naming the file and the reason.
void writeButtonDemoPage(const QString &pagePath, const QString &swfPath, const std::optional<EmbedFileNames> &embed);

struct PublishOptions {
    bool javascript = false;   // the embed file beside the SWF
    bool page = false;         // the demo page in the SWF's folder
    bool html = false;         // the HTML form button beside the SWF
    std::optional<QSize> size; // the movie's size; the picture's own when none is given
};

// What Create Button writes, in its order: the SWF at swfPath, the embed
// file, the demo page; then the HTML form button. The picture is read once
// for all of them, and every file is checked before the first is written
// (replaceFile's refusals). `written` hears of each file once it is
// complete. The first error ends it (Error, naming the file); what was
// written stays.
void publishButton(const ButtonSettings &settings, const QString &swfPath, const PublishOptions &options,
                   const std::function<void(const QString &path)> &written);

} // namespace tollendar
