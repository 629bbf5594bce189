// Lays out the Flash guide from its HTML source and prints it as an A4 PDF.
//
//   makepdf SOURCE.html OUTPUT.pdf PICTURE_FOLDER
//
// The <img> names of the source are the stock pictures found in PICTURE_FOLDER
// and two diagrams drawn here from them. Run with QT_QPA_PLATFORM=offscreen.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>
#include <QUrl>

#include <cstdio>
#include <stdexcept>

namespace {

// Diagrams are drawn at this many pixels per layout unit, so they stay sharp
// when the PDF is zoomed.
constexpr int Sharpness = 4;

QImage loadPicture(const QDir& folder, const QString& name)
{
    QImage image(folder.filePath(name));
    if (image.isNull())
        throw std::runtime_error("cannot read the picture " + QDir::toNativeSeparators(folder.filePath(name)).toStdString());
    return image;
}

QFont labelFont(double points, bool bold = false)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

void drawFile(QPainter& p, const QRectF& box, const QString& name, const QString& note, const QColor& tint)
{
    // A sheet with a folded corner.
    const double fold = box.width() * 0.22;
    QPainterPath sheet;
    sheet.moveTo(box.topLeft());
    sheet.lineTo(box.right() - fold, box.top());
    sheet.lineTo(box.right(), box.top() + fold);
    sheet.lineTo(box.bottomRight());
    sheet.lineTo(box.bottomLeft());
    sheet.closeSubpath();
    p.setPen(QPen(QColor(90, 90, 90), 1.2));
    p.setBrush(tint);
    p.drawPath(sheet);
    p.drawLine(QPointF(box.right() - fold, box.top()), QPointF(box.right() - fold, box.top() + fold));
    p.drawLine(QPointF(box.right() - fold, box.top() + fold), QPointF(box.right(), box.top() + fold));
    p.setPen(QColor(40, 40, 40));
    p.setFont(labelFont(9, true));
    p.drawText(QRectF(box.left() - 30, box.bottom() + 4, box.width() + 60, 16), Qt::AlignHCenter, name);
    p.setFont(labelFont(8));
    p.setPen(QColor(90, 90, 90));
    p.drawText(QRectF(box.left() - 30, box.bottom() + 19, box.width() + 60, 16), Qt::AlignHCenter, note);
}

// Figure 2: the folder on the server with the page, the movie and the button.
QImage drawFolderDiagram(const QImage& button)
{
    const int w = 430, h = 150;
    QImage image(w * Sharpness, h * Sharpness, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.scale(Sharpness, Sharpness);

    // The folder outline with its tab.
    QPainterPath folder;
    folder.moveTo(10, 22);
    folder.lineTo(10, 8);
    folder.lineTo(180, 8);
    folder.lineTo(192, 22);
    folder.lineTo(w - 10, 22);
    folder.lineTo(w - 10, h - 6);
    folder.lineTo(10, h - 6);
    folder.closeSubpath();
    p.setPen(QPen(QColor(180, 140, 40), 1.5));
    p.setBrush(QColor(255, 246, 214));
    p.drawPath(folder);
    p.setPen(QColor(120, 84, 0));
    p.setFont(labelFont(8.5, true));
    p.drawText(QRectF(16, 8, 170, 14), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("www.example.com/shop/"));

    drawFile(p, QRectF(45, 36, 52, 64), QStringLiteral("index.htm"), QStringLiteral("your page"), QColor(235, 242, 255));
    drawFile(p, QRectF(190, 36, 52, 64), QStringLiteral("shop.swf"), QStringLiteral("your movie"), QColor(235, 255, 235));
    drawFile(p, QRectF(335, 36, 52, 64), QStringLiteral("mybutton.swf"), QStringLiteral("from Tollendar"), QColor(255, 240, 225));
    // The button's own picture on its file.
    const QRectF thumb(338, 58, 46, 46.0 * button.height() / button.width());
    p.drawImage(thumb, button);

    // Arrows: the page embeds the movie, the movie loads the button.
    auto arrow = [&](QPointF from, QPointF to, const QString& label) {
        p.setPen(QPen(QColor(200, 90, 0), 1.6));
        p.drawLine(from, to);
        QPainterPath head;
        head.moveTo(to);
        head.lineTo(to + QPointF(-8, -4));
        head.lineTo(to + QPointF(-8, 4));
        head.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 90, 0));
        p.drawPath(head);
        p.setPen(QColor(160, 70, 0));
        p.setFont(labelFont(7.5));
        p.drawText(QRectF(from.x(), from.y() - 17, to.x() - from.x(), 14), Qt::AlignCenter, label);
    };
    arrow(QPointF(103, 68), QPointF(184, 68), QStringLiteral("embeds"));
    arrow(QPointF(248, 68), QPointF(329, 68), QStringLiteral("loadMovie"));
    p.end();
    return image;
}

// Figure 3: a browser window showing the merchant's movie with the button
// loaded into its holder.
QImage drawPageDiagram(const QImage& button)
{
    const int w = 430, h = 270;
    QImage image(w * Sharpness, h * Sharpness, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.scale(Sharpness, Sharpness);

    // Browser frame, title bar and address bar.
    const QRectF frame(6, 6, w - 12, h - 12);
    p.setPen(QPen(QColor(110, 110, 120), 1.2));
    p.setBrush(QColor(246, 246, 248));
    p.drawRoundedRect(frame, 6, 6);
    QLinearGradient bar(0, frame.top(), 0, frame.top() + 22);
    bar.setColorAt(0, QColor(222, 226, 236));
    bar.setColorAt(1, QColor(196, 202, 216));
    p.setBrush(bar);
    p.drawRoundedRect(QRectF(frame.left(), frame.top(), frame.width(), 22), 6, 6);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(frame.left() + 50, frame.top() + 4, frame.width() - 60, 14), 3, 3);
    p.setPen(QColor(80, 80, 90));
    p.setFont(labelFont(7));
    p.drawText(QRectF(frame.left() + 56, frame.top() + 4, frame.width() - 70, 14), Qt::AlignVCenter,
               QStringLiteral("http://www.example.com/shop/index.htm"));
    for (int i = 0; i < 3; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(i == 0 ? QColor(230, 90, 80) : i == 1 ? QColor(240, 190, 60) : QColor(110, 190, 90));
        p.drawEllipse(QPointF(frame.left() + 12 + i * 12, frame.top() + 11), 4, 4);
    }

    // The merchant's movie: a stage with a heading and some products.
    const QRectF stage(frame.left() + 24, frame.top() + 36, frame.width() - 48, frame.height() - 52);
    QLinearGradient stageFill(stage.topLeft(), stage.bottomRight());
    stageFill.setColorAt(0, QColor(40, 34, 70));
    stageFill.setColorAt(1, QColor(76, 54, 110));
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(stageFill);
    p.drawRect(stage);
    p.setPen(QColor(255, 220, 120));
    p.setFont(labelFont(13, true));
    p.drawText(QRectF(stage.left() + 12, stage.top() + 8, stage.width() - 24, 22), Qt::AlignLeft,
               QStringLiteral("Gold Coin Shop"));
    p.setFont(labelFont(7.5));
    p.setPen(QColor(220, 210, 240));
    p.drawText(QRectF(stage.left() + 12, stage.top() + 30, 150, 14), Qt::AlignLeft, QStringLiteral("shop.swf, your own movie"));
    for (int i = 0; i < 2; ++i) {
        const QRectF item(stage.left() + 14 + i * 74, stage.top() + 50, 62, 62);
        p.setPen(QPen(QColor(200, 190, 230), 0.8));
        p.setBrush(QColor(255, 255, 255, 30));
        p.drawRect(item);
        QRadialGradient coin(item.center() - QPointF(6, 6), 30);
        coin.setColorAt(0, QColor(255, 246, 180));
        coin.setColorAt(1, QColor(190, 130, 20));
        p.setBrush(coin);
        p.setPen(QPen(QColor(130, 86, 6), 1));
        p.drawEllipse(item.center(), 21, 21);
    }

    // The holder and the loaded button, with the measures of its position.
    const QPointF origin(stage.left() + 200, stage.top() + 130);
    const QSizeF size(button.width() * 1.0, button.height() * 1.0);
    const QRectF placed(origin, size);
    p.drawImage(placed, button);
    p.setPen(QPen(QColor(255, 200, 60), 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(placed.adjusted(-3, -3, 3, 3));
    p.setFont(labelFont(7.5));
    p.setPen(QColor(255, 230, 150));
    p.drawText(QRectF(placed.left() - 3, placed.bottom() + 6, 170, 14), Qt::AlignLeft,
               QStringLiteral("buttonHolder: mybutton.swf"));

    p.setPen(QPen(QColor(140, 220, 255), 1));
    p.drawLine(QPointF(stage.left(), origin.y()), QPointF(origin.x() - 4, origin.y()));
    p.drawLine(QPointF(origin.x(), stage.top()), QPointF(origin.x(), origin.y() - 4));
    p.setPen(QColor(160, 228, 255));
    p.drawText(QRectF(stage.left(), origin.y() - 14, origin.x() - stage.left(), 12), Qt::AlignCenter, QStringLiteral("_x"));
    p.drawText(QRectF(origin.x() + 4, stage.top() + (origin.y() - stage.top()) / 2 - 6, 30, 12), Qt::AlignLeft,
               QStringLiteral("_y"));
    p.end();
    return image;
}

void makePdf(const QString& sourcePath, const QString& outputPath, const QDir& pictures)
{
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + QDir::toNativeSeparators(sourcePath).toStdString() + ": " +
                                 source.errorString().toStdString());
    const QString html = QString::fromUtf8(source.readAll());

    QTextDocument document;
    document.setDefaultFont(labelFont(10.5));
    for (const QString& name : pictures.entryList({QStringLiteral("*.jpg")}, QDir::Files))
        document.addResource(QTextDocument::ImageResource, QUrl(name), loadPicture(pictures, name));
    const QImage button = loadPicture(pictures, QStringLiteral("egold1.jpg"));
    document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("diagram-folder.png")), drawFolderDiagram(button));
    document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("diagram-page.png")), drawPageDiagram(button));
    document.setHtml(html);

    // Replace the file only once the whole PDF is written.
    QSaveFile out(outputPath);
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + QDir::toNativeSeparators(outputPath).toStdString() + ": " +
                                 out.errorString().toStdString());
    {
        QPdfWriter writer(&out);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // QTextDocument::print() adds margins of its own (2 cm) and the page numbers.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        writer.setResolution(300);
        writer.setTitle(document.metaInformation(QTextDocument::DocumentTitle));
        writer.setCreator(QStringLiteral("Tollendar"));
        document.print(&writer);
    }
    if (!out.commit())
        throw std::runtime_error("cannot write " + QDir::toNativeSeparators(outputPath).toStdString() + ": " +
                                 out.errorString().toStdString());
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: makepdf SOURCE.html OUTPUT.pdf PICTURE_FOLDER\n");
        return 2;
    }
    try {
        makePdf(args[1], args[2], QDir(args[3]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "makepdf: %s\n", e.what());
        return 1;
    }
    return 0;
}
