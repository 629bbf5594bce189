#pragma once

#include "settings/buttonsettings.h"
#include "swf/picture.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace tollendar {

// The HTML button's place beside the SWF: the SWF's name with ".html" for a
// final ".swf" (in any case), else with ".html" appended; absolute, native.
[[nodiscard]] QString htmlButtonPath(const QString &swfPath);

// The HTML form button for buyers without a Flash player: a stand-alone
// snippet (no <html> or <head>) that posts, in a new window, the fields the
// SWF posts, in the same order, to SciEndpointUrl; the picture is inlined as
// a data: URL. Plain ASCII: non-ASCII text is written as character
// references, so it reads the same in a page of any encoding; LF line ends.
// Throws Error (without a file) for a text that HTML cannot hold (a NUL).
[[nodiscard]] QByteArray htmlFormButton(const ButtonSettings &settings, const swf::Picture &picture);

// The same snippet in pieces that, joined, are htmlFormButton's bytes: the
// picture's base64 in pieces of a few MiB, with no copy of the whole.
[[nodiscard]] std::vector<QByteArray> htmlFormButtonPieces(const ButtonSettings &settings, const swf::Picture &picture);

// Replaces path atomically with htmlFormButton's snippet. Throws Error
// naming the file and the reason (not enough memory too); an earlier file
// then stays as it was.
void writeHtmlButton(const QString &path, const ButtonSettings &settings, const swf::Picture &picture);

} // namespace tollendar
