/*
 * Turns the base font's measured character cell into the two factors that scale layout
 * coordinates, registering the font's substitutes before any base font is built.
 */
#include "ui/layoutscale.h"

#include <QFontMetricsF>
#include <QStringList>

#include <cmath>

namespace tollendar {

void registerFontSubstitutions()
{
    // The initialiser runs on the first call only, so repeated calls add no further substitutes.
    static const bool done = [] {
        QFont::insertSubstitutions(QStringLiteral("Microsoft Sans Serif"),
                                   QStringList() << QStringLiteral("Liberation Sans") << QStringLiteral("DejaVu Sans"));
        return true;
    }();
    (void)done;
}

QFont baseFont(double pointSize, bool bold)
{
    registerFontSubstitutions();
    QFont font(QStringLiteral("Microsoft Sans Serif"));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

const LayoutScale &LayoutScale::measured()
{
    // Measured on first use and then kept, so the QGuiApplication must already exist by then.
    static const LayoutScale scale = [] {
        const QFontMetricsF metrics(baseFont());
        // The average width over the 52 letters, rounded, and the line height,
        // as the 5 x 13 base cell was measured.
        const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
        const double width = std::round(metrics.horizontalAdvance(letters) / letters.size());
        const double height = std::ceil(metrics.height());
        // A 6 x 13 cell gives factors 1.2 and 1.0, so x(100) is 120; a zero measure leaves that
        // axis unscaled instead of collapsing it.
        return LayoutScale(width > 0 ? width / 5.0 : 1.0, height > 0 ? height / 13.0 : 1.0);
    }();
    return scale;
}

} // namespace tollendar
