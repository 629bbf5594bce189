#pragma once

// Reads what the buttons of any SWF file do when clicked: the reader behind
// `tollendar-make --inspect`. The bytes are untrusted: every length is
// checked against what remains, and the movie is bounded in size.

#include "swf/movieinfo.h"

#include <QByteArray>
#include <QString>

namespace swf {

// The largest file read, and the largest movie a CWS file may inflate to.
inline constexpr qint64 MaxMovieBytes = 256 * 1024 * 1024;

// Reads a whole SWF file (FWS, or CWS inflated). Throws Error naming
// `shownName` with one reason: not a SWF file, cut short, damaged, larger
// than MaxMovieBytes, or with more button text than MaxInspectedText
// (swf/actionreader.h).
[[nodiscard]] MovieInfo readMovie(const QByteArray &bytes, const QString &shownName);

// The same for the SWF file at path (a regular file of at most
// MaxMovieBytes), named `shownName` in errors. Throws Error also when it is
// missing, a folder or not a regular file, or unreadable.
[[nodiscard]] MovieInfo readMovieFile(const QString &path, const QString &shownName);

} // namespace swf
