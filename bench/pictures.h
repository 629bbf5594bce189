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

} // namespace benchpictures
