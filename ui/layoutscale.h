#pragma once

#include <QFont>
#include <QRect>
#include <QSize>
namespace tollendar {

// The window's base font: "Microsoft Sans Serif" (or its substitute) at
// 8.25 pt, regular or bold.
[[nodiscard]] QFont baseFont(double pointSize = 8.25, bool bold = false);

// Registers the substitutes for "Microsoft Sans Serif"; safe to call again.
void registerFontSubstitutions();

// Layout coordinates are given for a base font whose average character cell
// is 5 x 13 pixels; they are scaled by the measured cell of the real font.
class LayoutScale {
public:
    LayoutScale(double sx, double sy) : sx_(sx), sy_(sy) {}

    // Measured once from the base font.
    [[nodiscard]] static const LayoutScale &measured();

    [[nodiscard]] double sx() const { return sx_; }
    [[nodiscard]] double sy() const { return sy_; }
    [[nodiscard]] int x(int value) const { return qRound(value * sx_); }
    [[nodiscard]] int y(int value) const { return qRound(value * sy_); }
    [[nodiscard]] QSize size(int w, int h) const { return {x(w), y(h)}; }
    [[nodiscard]] QRect rect(int left, int top, int w, int h) const { return {x(left), y(top), x(w), y(h)}; }

private:
    double sx_;
    double sy_;
};

} // namespace tollendar
