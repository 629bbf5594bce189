#pragma once

#include <QString>

namespace tollendar {

inline constexpr char NoImageFileName[] = "NoImage.jpg";

// The picture lookup run on every change of the picture name text.
struct PictureLookup {
    enum class Step {
        LoadText,       // a file exists at text: load it, text unchanged
        ReplaceText,    // a file exists at myPath + text: set the text to that full path
        LoadPlaceholder // load myPath + "NoImage.jpg", text unchanged
    };
    Step step;
    QString path; // the file to load, or the new text
};
[[nodiscard]] PictureLookup lookupPicture(const QString &text, const QString &myPath);

// Create Button's fallback before its save dialog: the full path when no file
// exists at text and one exists at myPath + text, otherwise text unchanged.
[[nodiscard]] QString resolvePicture(const QString &text, const QString &myPath);

} // namespace tollendar
