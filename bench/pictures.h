#pragma once

// The six pictures the benchmarks write buttons for, made afresh on each
// run (the same bytes every time), and the button record they share.

#include "settings/buttonsettings.h"

#include <QDir>
#include <QString>

#include <vector>

namespace benchpictures {

[[nodiscard]] tollendar::ButtonSettings fixedRecord();

struct PictureCase {
    const char *name;
    QString file;
    bool jpeg;
};

// Writes the pictures into dir: a small, an HD and a 4000 x 4000 JPEG, a
// small GIF with a transparent corner, a 1000 x 1000 GIF of noise, and one
// of noise that entropy coding shrinks a little.
[[nodiscard]] std::vector<PictureCase> makePictures(const QDir &dir);

// A SWF file as FWS: a CWS one inflated; empty when it is neither.
[[nodiscard]] QByteArray uncompressedMovie(const QByteArray &file);

// The tag codes of the movie's bitmaps, read from its tag headers.
[[nodiscard]] const char *bitmapTagOf(const QByteArray &file);

// The size of the same movie as the peer writes it: a lossless bitmap's
// pixels deflated at level 9, and the movie CWS at level 9 where that is
// smaller. -1 when the file cannot be read.
[[nodiscard]] qsizetype peerRuleBytes(const QByteArray &file);

} // namespace benchpictures
