// Draws the stock button pictures offered in the form's picture list
// ("egold1.jpg" to "egold18.jpg", "sp13.jpg" to "sp21.jpg") and the
// placeholder "NoImage.jpg", and writes them as baseline JPEGs.
//
// The pictures are committed in stock/, so the build never runs this. To draw
// them again after a change here (fonts: Debian fonts-dejavu-core and
// fonts-liberation, found through fontconfig):
//   cmake --build <build dir> --target make-stock
//   QT_QPA_PLATFORM=offscreen <build dir>/bin/make-stock stock

#include "ui/stockpictures.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

// Chooses more than the corner radius in drawPicture: Pill and Rounded also get the glossy upper
// half, Flat gets a bevel and a softer gradient, and Badge gets the panel on the left.
enum class Shape { Pill, Rounded, Flat, Badge };
// A button with None keeps the full width for its words; any other icon moves the left edge of the
// words, except on a Badge, where the panel moves it either way.
enum class Icon { None, Cart, Coin, Heart, Lock, Arrow };

// top and bottom are the ends of the vertical gradient. rim draws the outline and the Badge panel;
// text colours the words and, outside a Badge, the icon.
struct Palette {
    QColor top, bottom, rim, text;
};

// The rows of the table below fill these fields by position, so a field added or moved here
// changes the meaning of every row.
struct Picture {
    const char* file;
    int width, height;
    Shape shape;
    Palette colors;
    Icon icon;
    const char* caption;   // main words; "\n" splits into two lines
    const char* smallLine; // optional second, smaller line, or nullptr
};

// The table of pictures copies these palettes while it is initialised. Objects in one source file
// are initialised from top to bottom, so the palettes have to stay above the table.
const Palette gold{QColor(255, 222, 110), QColor(204, 146, 18), QColor(132, 88, 6), QColor(70, 40, 0)};
const Palette blue{QColor(96, 160, 240), QColor(16, 72, 168), QColor(10, 44, 110), Qt::white};
const Palette green{QColor(120, 206, 96), QColor(34, 128, 36), QColor(20, 80, 22), Qt::white};
const Palette red{QColor(238, 96, 80), QColor(168, 20, 16), QColor(110, 10, 8), Qt::white};
const Palette purple{QColor(178, 128, 222), QColor(96, 40, 150), QColor(60, 20, 96), Qt::white};
const Palette orange{QColor(255, 186, 84), QColor(230, 104, 0), QColor(150, 62, 0), Qt::white};
const Palette silver{QColor(250, 250, 252), QColor(168, 172, 182), QColor(100, 104, 112), QColor(30, 34, 44)};
const Palette black{QColor(84, 84, 90), QColor(12, 12, 16), QColor(0, 0, 0), QColor(255, 214, 90)};
const Palette teal{QColor(90, 200, 200), QColor(0, 110, 120), QColor(0, 70, 76), Qt::white};

// Sizes: 96 x 47 and 125 x 65 are the two sizes the demo page and the embed
// code use; 88 x 31 is the common small badge; the rest are a few wider ones.
const std::vector<Picture> pictures = {
    {"egold1.jpg", 96, 47, Shape::Pill, gold, Icon::None, "Buy Now", nullptr},
    {"egold2.jpg", 96, 47, Shape::Pill, blue, Icon::None, "Pay Now", nullptr},
    {"egold3.jpg", 96, 47, Shape::Pill, green, Icon::Cart, "Add to\nCart", nullptr},
    {"egold4.jpg", 96, 47, Shape::Pill, red, Icon::None, "Checkout", nullptr},
    {"egold5.jpg", 96, 47, Shape::Pill, purple, Icon::Heart, "Donate", nullptr},
    {"egold6.jpg", 125, 65, Shape::Rounded, gold, Icon::Coin, "Pay with\nGold", nullptr},
    {"egold7.jpg", 125, 65, Shape::Rounded, blue, Icon::None, "Buy Now", "with e-gold"},
    {"egold8.jpg", 125, 65, Shape::Rounded, silver, Icon::None, "Pay Now", "gold & silver"},
    {"egold9.jpg", 125, 65, Shape::Rounded, orange, Icon::Cart, "Add to\nCart", nullptr},
    {"egold10.jpg", 125, 65, Shape::Rounded, green, Icon::Heart, "Donate", "with e-gold"},
    {"egold11.jpg", 88, 31, Shape::Flat, gold, Icon::None, "Buy Now", nullptr},
    {"egold12.jpg", 88, 31, Shape::Flat, blue, Icon::None, "Pay Now", nullptr},
    {"egold13.jpg", 88, 31, Shape::Badge, black, Icon::Coin, "e-gold", "accepted here"},
    {"egold14.jpg", 120, 60, Shape::Rounded, teal, Icon::Arrow, "Subscribe", nullptr},
    {"egold15.jpg", 150, 50, Shape::Pill, red, Icon::Lock, "Checkout", nullptr},
    {"egold16.jpg", 96, 47, Shape::Rounded, black, Icon::None, "Order Now", nullptr},
    {"egold17.jpg", 150, 50, Shape::Badge, gold, Icon::Coin, "Pay with e-gold", "fast and secure"},
    {"egold18.jpg", 125, 65, Shape::Pill, gold, Icon::Coin, "Buy Gold", nullptr},
    {"sp13.jpg", 96, 47, Shape::Flat, orange, Icon::Cart, "Add to\nCart", nullptr},
    {"sp14.jpg", 96, 47, Shape::Flat, green, Icon::None, "Buy Now", nullptr},
    {"sp15.jpg", 96, 47, Shape::Flat, silver, Icon::Lock, "Checkout", nullptr},
    {"sp16.jpg", 125, 65, Shape::Flat, blue, Icon::Coin, "Pay Now", "with e-gold"},
    {"sp17.jpg", 125, 65, Shape::Flat, red, Icon::Heart, "Donate", "every bit helps"},
    {"sp18.jpg", 125, 65, Shape::Badge, silver, Icon::Cart, "Add to Cart", nullptr},
    {"sp19.jpg", 120, 40, Shape::Pill, orange, Icon::Arrow, "Buy Now", nullptr},
    {"sp20.jpg", 100, 30, Shape::Rounded, purple, Icon::None, "Order", nullptr},
    {"sp21.jpg", 160, 60, Shape::Badge, teal, Icon::Lock, "Pay Securely", "with e-gold"},
};

QFont captionFont(double pixels, bool bold = true)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // The size is cut to a whole number, so 12.5 and 12.0 give the same font. Qt accepts only
    // sizes above zero, hence the lower bound of 1.
    font.setPixelSize(std::max(1, int(pixels)));
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// A font at most `pixels` high in which every line fits `width`.
QFont fittingFont(const QStringList& lines, double pixels, double width, bool bold = true)
{
    // Tries sizes downwards in half-pixel steps and takes the first in which the widest line fits.
    // All lines share one size, so the longest word decides for both lines of a caption.
    for (double size = pixels; size > 6; size -= 0.5) {
        const QFont font = captionFont(size, bold);
        const QFontMetricsF metrics(font);
        bool fits = true;
        for (const QString& line : lines)
            fits = fits && metrics.horizontalAdvance(line) <= width;
        if (fits)
            return font;
    }
    // The floor: 6 pixels is returned without being measured, so a very long text may still be
    // wider than the box.
    return captionFont(6, bold);
}

// Draws the icon centred in the box. Every coordinate is a fraction of the box's shorter side, so
// one drawing serves all button sizes. The painter's pen, brush and font are restored at the end,
// so callers need not set them again on account of the icon. The coin has its own colours and
// ignores ink.
void drawIcon(QPainter& p, Icon icon, const QRectF& box, const QColor& ink)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double s = std::min(box.width(), box.height());
    const QPointF c = box.center();
    switch (icon) {
    case Icon::None:
        break;
    case Icon::Cart: {
        // The lower limit keeps the stroke visible in a small box; at s = 28.8 the width is about
        // 2.6 pixels.
        QPen pen(ink, std::max(1.2, s * 0.09), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const double l = c.x() - s * 0.45, t = c.y() - s * 0.32;
        QPainterPath basket;
        // One open stroke: the handle, down the slanted side, along the bottom, up the right side
        // and back along the rim to the slanted side.
        basket.moveTo(l, t);
        basket.lineTo(l + s * 0.18, t);
        basket.lineTo(l + s * 0.32, t + s * 0.5);
        basket.lineTo(l + s * 0.82, t + s * 0.5);
        basket.lineTo(l + s * 0.92, t + s * 0.16);
        basket.lineTo(l + s * 0.24, t + s * 0.16);
        p.drawPath(basket);
        p.setBrush(ink);
        p.drawEllipse(QPointF(l + s * 0.38, t + s * 0.7), s * 0.07, s * 0.07);
        p.drawEllipse(QPointF(l + s * 0.76, t + s * 0.7), s * 0.07, s * 0.07);
        break;
    }
    case Icon::Coin: {
        const double r = s * 0.46;
        // The highlight sits up and to the left of the centre. The far edge of the coin is about
        // 1.5 r from it, past the gradient's 1.3 r, and so takes the last, darkest colour.
        QRadialGradient shine(c - QPointF(r * 0.35, r * 0.35), r * 1.3);
        shine.setColorAt(0, QColor(255, 246, 180));
        shine.setColorAt(0.6, QColor(236, 180, 40));
        shine.setColorAt(1, QColor(170, 112, 10));
        p.setPen(QPen(QColor(120, 76, 4), std::max(1.0, s * 0.05)));
        p.setBrush(shine);
        p.drawEllipse(c, r, r);
        p.setPen(QPen(QColor(150, 98, 8), std::max(0.8, s * 0.035)));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, r * 0.76, r * 0.76);
        QFont font = captionFont(r * 1.05);
        p.setFont(font);
        p.setPen(QColor(120, 74, 0));
        p.drawText(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), Qt::AlignCenter, QStringLiteral("G"));
        break;
    }
    case Icon::Heart: {
        const double w = s * 0.8;
        QPainterPath heart;
        // Starts at the lower tip, curves up the left side to the notch and comes back down the
        // mirrored right side, so the outline closes itself.
        heart.moveTo(c.x(), c.y() + w * 0.42);
        heart.cubicTo(c.x() - w * 0.7, c.y() - w * 0.05, c.x() - w * 0.35, c.y() - w * 0.62, c.x(), c.y() - w * 0.22);
        heart.cubicTo(c.x() + w * 0.35, c.y() - w * 0.62, c.x() + w * 0.7, c.y() - w * 0.05, c.x(), c.y() + w * 0.42);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPath(heart);
        break;
    }
    case Icon::Lock: {
        const double w = s * 0.56, h = s * 0.44;
        // The body reaches from 0.2 h above the centre to 0.8 h below it, which leaves room for
        // the shackle on top.
        const QRectF body(c.x() - w / 2, c.y() - h * 0.2, w, h);
        p.setPen(QPen(ink, std::max(1.2, s * 0.1)));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree from three o'clock, anticlockwise, so
        // this is the upper half. Its ends lie at 0.25 h above the centre, just over the body's
        // top edge, and the thick pen closes the gap.
        p.drawArc(QRectF(c.x() - w * 0.32, c.y() - h * 0.95, w * 0.64, h * 1.4), 0, 180 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawRoundedRect(body, s * 0.06, s * 0.06);
        break;
    }
    case Icon::Arrow: {
        QPainterPath arrow;
        const double w = s * 0.6;
        arrow.moveTo(c.x() - w * 0.3, c.y() - w * 0.5);
        arrow.lineTo(c.x() + w * 0.4, c.y());
        arrow.lineTo(c.x() - w * 0.3, c.y() + w * 0.5);
        arrow.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPath(arrow);
        break;
    }
    }
    p.restore();
}

// Text with a one-pixel shadow in the direction that suits its colour.
void drawCaption(QPainter& p, const QRectF& box, const QString& text, const QFont& font, const QColor& ink)
{
    p.setFont(font);
    // Lightness runs from 0 to 255. White (255) and the yellow text of the black palette (172)
    // count as light; the brown text of gold (35) counts as dark.
    const bool lightInk = ink.lightness() > 140;
    p.setPen(lightInk ? QColor(0, 0, 0, 110) : QColor(255, 255, 255, 140));
    // The shadow is drawn first so that the ink covers it. Light ink gets a dark shadow one pixel
    // right and down, dark ink a pale one straight below.
    p.drawText(box.translated(lightInk ? 1 : 0, lightInk ? 1 : 1), Qt::AlignCenter, text);
    p.setPen(ink);
    p.drawText(box, Qt::AlignCenter, text);
}

// Paints in layers from back to front: shadow, body, gloss or bevel, rim, panel or icon, words.
// Later layers cover earlier ones, so the order matters.
QImage drawPicture(const Picture& pic)
{
    const int w = pic.width, h = pic.height;
    // A new QImage has undefined pixels, so it must be filled before anything is painted. The
    // format has no transparency, and neither has JPEG.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white); // pages that carry buttons are mostly white
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // The one-pixel margin holds the outer half of the rim's stroke and the shifted shadow.
    const QRectF outer(1, 1, w - 2, h - 2);
    double radius = 0;
    switch (pic.shape) {
    // For a height of 47 a Pill gets 22.5, half the body's height and so fully round ends, and
    // Rounded gets 9.4.
    case Shape::Pill: radius = (h - 2) / 2.0; break;
    case Shape::Rounded: radius = h * 0.2; break;
    case Shape::Flat: radius = 2; break;
    case Shape::Badge: radius = 4; break;
    }
    QPainterPath body;
    body.addRoundedRect(outer, radius, radius);

    // A soft drop shadow, then the body.
    p.fillPath(body.translated(0.8, 1.0), QColor(0, 0, 0, 40));
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0, pic.colors.top);
    fill.setColorAt(1, pic.colors.bottom);
    if (pic.shape == Shape::Flat) {
        // Setting a colour at a position already used replaces it, so these two lines override the
        // stops above and bring the ends of the gradient closer together.
        fill.setColorAt(0, pic.colors.top.darker(104));
        fill.setColorAt(1, pic.colors.bottom.lighter(112));
    }
    p.fillPath(body, fill);

    if (pic.shape == Shape::Pill || pic.shape == Shape::Rounded) {
        // The glossy upper half.
        QPainterPath gloss;
        // On a 96 x 47 Pill this is 78.25 wide and 20.7 high, starting at x = 8.875, so the sheen
        // stays clear of the round ends.
        const QRectF g(outer.left() + radius * 0.35, outer.top() + 1.2, outer.width() - radius * 0.7, outer.height() * 0.46);
        gloss.addRoundedRect(g, radius * 0.8, radius * 0.8);
        QLinearGradient sheen(0, g.top(), 0, g.bottom());
        sheen.setColorAt(0, QColor(255, 255, 255, 160));
        sheen.setColorAt(1, QColor(255, 255, 255, 20));
        p.fillPath(gloss, sheen);
    }
    if (pic.shape == Shape::Flat) {
        // A bevel: light at the top and left, dark at the bottom and right.
        p.setPen(QPen(QColor(255, 255, 255, 150), 1));
        // Half-pixel coordinates centre a one-pixel pen on a pixel row, which keeps the line sharp
        // under antialiasing. The light lines stop one pixel earlier than the dark ones so that
        // the two do not overlap in the corners.
        p.drawLine(QPointF(2.5, 2.5), QPointF(w - 3.5, 2.5));
        p.drawLine(QPointF(2.5, 2.5), QPointF(2.5, h - 3.5));
        p.setPen(QPen(QColor(0, 0, 0, 70), 1));
        p.drawLine(QPointF(2.5, h - 2.5), QPointF(w - 2.5, h - 2.5));
        p.drawLine(QPointF(w - 2.5, 2.5), QPointF(w - 2.5, h - 2.5));
    }

    // Drawn after the fills, so that the stroke covers their edges.
    p.setPen(QPen(pic.colors.rim, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(body);

    // Room for the words, with the icon on the left when there is one.
    QRectF textBox = outer.adjusted(radius * 0.35 + 3, 2, -(radius * 0.35 + 3), -2);
    if (pic.shape == Shape::Badge) {
        // The badge: an emblem panel on the left in the rim colour, words on the right.
        const double panel = std::min(h - 2.0, w * 0.3);
        QPainterPath left;
        left.addRoundedRect(QRectF(outer.left(), outer.top(), panel, outer.height()), radius, radius);
        left.addRect(QRectF(outer.left() + radius, outer.top(), panel - radius, outer.height()));
        p.fillPath(left.simplified(), pic.colors.rim);
        drawIcon(p, pic.icon, QRectF(outer.left() + 2, outer.top() + 2, panel - 4, outer.height() - 4), Qt::white);
        // On an 88 x 31 badge the panel is 26.4 wide, so the words start at x = 29.4.
        textBox.setLeft(outer.left() + panel + 2);
    } else if (pic.icon != Icon::None) {
        // For 96 x 47 the width decides: min(29.14, 28.8) gives an icon of 28.8 pixels.
        const double size = std::min(h * 0.62, w * 0.3);
        const QRectF iconBox(textBox.left(), (h - size) / 2, size, size);
        drawIcon(p, pic.icon, iconBox, pic.colors.text);
        textBox.setLeft(iconBox.right() + 2);
    }

    const QString caption = QString::fromUtf8(pic.caption);
    // The split lines serve only to measure the font. The caption is drawn whole, and drawText
    // breaks it at the "\n" itself.
    const QStringList lines = caption.split('\n');
    const bool withSmall = pic.smallLine != nullptr;
    // Must match the share of the height given to the upper box below; the small line gets the
    // remaining 0.38.
    const double lineShare = withSmall ? 0.62 : 1.0;
    // A two-line caption on a 96 x 47 button has 41 pixels of height: 41 / 2 * 0.86 = 17.6. A
    // single line there would get 35.3 and is held to 20.
    const double maxPixels = std::min(textBox.height() * lineShare / lines.size() * 0.86, 20.0);
    const QFont font = fittingFont(lines, maxPixels, textBox.width());
    if (withSmall) {
        const QRectF top(textBox.left(), textBox.top(), textBox.width(), textBox.height() * 0.62);
        const QRectF bottom(textBox.left(), top.bottom() - 1, textBox.width(), textBox.height() * 0.38);
        drawCaption(p, top.adjusted(0, 2, 0, 0), caption, font, pic.colors.text);
        const QString small = QString::fromUtf8(pic.smallLine);
        // On the 88 x 31 badge the lower box is 9.5 high, so the search starts at 7.6, which gives
        // a 7-pixel font.
        const QFont smallFont = fittingFont({small}, std::min(bottom.height() * 0.8, 11.0), textBox.width(), false);
        p.setFont(smallFont);
        p.setPen(pic.colors.text);
        p.drawText(bottom, Qt::AlignHCenter | Qt::AlignTop, small);
    } else {
        drawCaption(p, textBox, caption, font, pic.colors.text);
    }
    // The return value is made before the local painter is destroyed, so the painter is ended here
    // to let go of the image first.
    p.end();
    return image;
}

// The placeholder shown when the picture name finds no file.
QImage drawNoImage()
{
    const int w = 125, h = 65;
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(238, 238, 238));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(150, 150, 150), 1, Qt::DashLine));
    // Half-pixel edges again, for a sharp one-pixel dashed line.
    p.drawRect(QRectF(1.5, 1.5, w - 3, h - 3));

    // A crossed-out picture frame.
    const QRectF frame(8, 17, 30, 24);
    p.setPen(QPen(QColor(120, 120, 120), 1.5));
    p.setBrush(Qt::white);
    p.drawRect(frame);
    QPainterPath hills;
    // Two peaks with a dip between them, kept two pixels inside the frame: from (10, 39) over (19,
    // 27), (25, 33) and (29, 29) to (36, 39).
    hills.moveTo(frame.left() + 2, frame.bottom() - 2);
    hills.lineTo(frame.left() + 11, frame.top() + 10);
    hills.lineTo(frame.left() + 17, frame.top() + 16);
    hills.lineTo(frame.left() + 21, frame.top() + 12);
    hills.lineTo(frame.right() - 2, frame.bottom() - 2);
    hills.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(170, 170, 170));
    p.drawPath(hills);
    p.setPen(QPen(QColor(200, 30, 30), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(frame.left() - 3, frame.bottom() + 3), QPointF(frame.right() + 3, frame.top() - 3));

    p.setPen(QColor(60, 60, 60));
    p.setFont(captionFont(14));
    p.drawText(QRectF(42, 10, w - 46, 26), Qt::AlignCenter, QStringLiteral("No Image"));
    const QString reason = QStringLiteral("picture not found");
    // Measured two pixels narrower than the box it is drawn in, 77 against 79.
    p.setFont(fittingFont({reason}, 10, w - 48, false));
    p.drawText(QRectF(42, 33, w - 46, 24), Qt::AlignHCenter | Qt::AlignTop,
               reason);
    p.end();
    return image;
}

// Throws std::runtime_error with the path and Qt's reason when the file cannot be written; main
// turns that into a message and exit code 1.
void writeJpeg(const QImage& image, const QString& path)
{
    QImageWriter writer(path, "jpeg");
    writer.setQuality(92);
    writer.setProgressiveScanWrite(false);
    // Computes compression tables for each picture, which makes the file smaller without changing
    // its pixels.
    writer.setOptimizedWrite(true);
    if (!writer.write(image))
        throw std::runtime_error("cannot write " + path.toStdString() + ": " + writer.errorString().toStdString());
}

} // namespace

// Checks the arguments, the font and the list of names before writing anything. Returns 2 for
// wrong usage and 1 for any other failure; files written before a failure stay in the folder.
int main(int argc, char** argv)
{
    // Qt's fonts need the application object, so it has to come before the first QFont.
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: make-stock STOCK_FOLDER\n");
        return 2;
    }
    // Qt silently substitutes another font for a missing one. QFontInfo tells which family was
    // really matched, so the pictures are never drawn in a substitute.
    const QFontInfo used(captionFont(12));
    if (used.family() != QLatin1String("DejaVu Sans")) {
        std::fprintf(stderr, "make-stock: the font DejaVu Sans is missing (Debian fonts-dejavu-core)\n");
        return 1;
    }
    // The folder is not created here; if it does not exist, the first writeJpeg throws.
    const QDir out(args[1]);
    // Exactly the pictures the program offers.
    QStringList drawn, offered;
    for (const Picture& pic : pictures)
        drawn << QString::fromUtf8(pic.file);
    for (const char* name : tollendar::StockPictureNames)
        offered << QLatin1String(name);
    // Compares order and duplicates as well as names, so a new picture needs the same place in
    // both lists.
    if (drawn != offered) {
        std::fprintf(stderr, "make-stock: the pictures drawn are not those of cmake/StockPictures.cmake\n");
        return 1;
    }
    try {
        for (const Picture& pic : pictures)
            writeJpeg(drawPicture(pic), out.filePath(QString::fromUtf8(pic.file)));
        // The placeholder has no row in the table, so the comparison above does not cover it.
        writeJpeg(drawNoImage(), out.filePath(QStringLiteral("NoImage.jpg")));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-stock: %s\n", e.what());
        return 1;
    }
    return 0;
}
