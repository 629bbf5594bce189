#pragma once

// Reads what the buttons of any SWF file do when clicked, and what its frames
// open as it plays: the reader behind `tollendar-make --inspect`. The bytes are untrusted: every length is
// checked against what remains, and the movie is bounded in size.

#include "swf/movieinfo.h"

#include <QByteArray>
#include <QString>

namespace swf {

// The largest file read, and the largest movie a CWS or ZWS file may unpack to.
inline constexpr qint64 MaxMovieBytes = 256 * 1024 * 1024;

// Reads a whole SWF file (FWS, CWS inflated, ZWS unpacked) as players do: up
// to the length its header gives, or as far as a shorter file goes. Throws
// Error naming `shownName` with one reason: not a SWF file, a tag cut short,
// damaged, larger than MaxMovieBytes, or with more button and frame text
// than MaxInspectedText (swf/actionreader.h).
[[nodiscard]] MovieInfo readMovie(const QByteArray &bytes, const QString &shownName);

// The same for the SWF file at path (a regular file of at most
// MaxMovieBytes), named `shownName` in errors. Throws Error also when it is
// missing, a folder or not a regular file, or unreadable.
[[nodiscard]] MovieInfo readMovieFile(const QString &path, const QString &shownName);

} // namespace swf
