// Lays out the Flash guide from its HTML source and prints it as an A4 PDF.
//
//   makepdf SOURCE.html OUTPUT.pdf PICTURE_FOLDER
//
// The <img> names of the source are the stock pictures found in PICTURE_FOLDER
// and two diagrams drawn here from them. Run with QT_QPA_PLATFORM=offscreen.
// The same input gives the same bytes: the creation date is SOURCE_DATE_EPOCH
// when that is set, and none otherwise.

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
#include <QBuffer>
#include <QDateTime>
#include <QHashFunctions>
#include <QMap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextObjectInterface>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>

namespace {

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

// A diagram is drawn in units of a 96 dpi picture scaled onto the page, so its
// lettering is sized for 96 dpi whatever the page's resolution.
QFont labelFont(const QPainter& p, double points, bool bold = false)
{
    return labelFont(points * 96.0 / p.device()->logicalDpiY(), bold);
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
    p.setFont(labelFont(p, 9, true));
    p.drawText(QRectF(box.left() - 30, box.bottom() + 4, box.width() + 60, 16), Qt::AlignHCenter, name);
    p.setFont(labelFont(p, 8));
    p.setPen(QColor(90, 90, 90));
    p.drawText(QRectF(box.left() - 30, box.bottom() + 19, box.width() + 60, 16), Qt::AlignHCenter, note);
}

// Figure 2: the folder on the server with the page, the movie and the button.
constexpr QSize FolderDiagramSize(430, 150);
void drawFolderDiagram(QPainter& p, const QImage& button)
{
    const int w = FolderDiagramSize.width(), h = FolderDiagramSize.height();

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
    p.setFont(labelFont(p, 8.5, true));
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
        p.setFont(labelFont(p, 7.5));
        p.drawText(QRectF(from.x(), from.y() - 17, to.x() - from.x(), 14), Qt::AlignCenter, label);
    };
    arrow(QPointF(103, 68), QPointF(184, 68), QStringLiteral("embeds"));
    arrow(QPointF(248, 68), QPointF(329, 68), QStringLiteral("loadMovie"));
}

// Figure 3: a browser window showing the merchant's movie with the button
// loaded into its holder.
constexpr QSize PageDiagramSize(430, 270);
void drawPageDiagram(QPainter& p, const QImage& button)
{
    const int w = PageDiagramSize.width(), h = PageDiagramSize.height();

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
    p.setFont(labelFont(p, 7));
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
    p.setFont(labelFont(p, 13, true));
    p.drawText(QRectF(stage.left() + 12, stage.top() + 8, stage.width() - 24, 22), Qt::AlignLeft,
               QStringLiteral("Gold Coin Shop"));
    p.setFont(labelFont(p, 7.5));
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
    p.setFont(labelFont(p, 7.5));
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
}

// The diagrams as objects of the text: drawn straight onto the page, where the
// PDF keeps their lines, fills and lettering as such, sharp at any zoom and
// searchable. As pictures they took three quarters of the file.
constexpr int DiagramObject = QTextFormat::UserObject + 1;
constexpr int DiagramKind = QTextFormat::UserProperty + 1;
enum class Diagram { Folder, Page };

QSize diagramSize(Diagram kind)
{
    return kind == Diagram::Folder ? FolderDiagramSize : PageDiagramSize;
}

class DiagramHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    explicit DiagramHandler(QImage button) : button_(std::move(button)) {}

    QSizeF intrinsicSize(QTextDocument* document, int, const QTextFormat& format) override
    {
        // As large as an <img> of that many pixels, which Qt sizes at 96 dpi on the page.
        const QPaintDevice* device = document->documentLayout()->paintDevice();
        const double scale = device ? device->logicalDpiY() / 96.0 : 1.0;
        return QSizeF(diagramSize(kind(format))) * scale;
    }

    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int, const QTextFormat& format) override
    {
        const Diagram diagram = kind(format);
        const QSize size = diagramSize(diagram);
        painter->save();
        painter->translate(rect.topLeft());
        painter->scale(rect.width() / size.width(), rect.height() / size.height());
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        if (diagram == Diagram::Folder)
            drawFolderDiagram(*painter, button_);
        else
            drawPageDiagram(*painter, button_);
        painter->restore();
    }

private:
    static Diagram kind(const QTextFormat& format) { return Diagram(format.intProperty(DiagramKind)); }

    QImage button_;
};

// Puts a diagram object where the source has <img src="diagram-folder.png">
// or <img src="diagram-page.png">.
void placeDiagrams(QTextDocument& document)
{
    const QMap<QString, Diagram> names = {{QStringLiteral("diagram-folder.png"), Diagram::Folder},
                                          {QStringLiteral("diagram-page.png"), Diagram::Page}};
    QList<QPair<int, Diagram>> found;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.isImageFormat() || !names.contains(format.toImageFormat().name()))
                continue;
            for (int i = 0; i < fragment.length(); ++i) // equal images side by side share a fragment
                found.append({fragment.position() + i, names.value(format.toImageFormat().name())});
        }
    }
    if (found.size() != names.size())
        throw std::runtime_error("the source must show each diagram once");
    for (const auto& [position, diagram] : found) {
        QTextCursor cursor(&document);
        cursor.setPosition(position);
        cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        QTextCharFormat object;
        object.setObjectType(DiagramObject);
        object.setProperty(DiagramKind, int(diagram));
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), object);
    }
}

// "D:YYYYMMDDHHmmSSZ", the PDF form of a time.
QByteArray pdfDate(const QDateTime& time)
{
    return "D:" + time.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + 'Z';
}

// Qt's PDF writer dates the file by the clock, and tags a font subset's name
// (the "QJBAAA+" of "QJBAAA+DejaVuSans") only in the font's descriptor, not
// in its BaseFont, so readers take each subset for a whole font. Both are
// put right here, in the objects' dictionaries only (the streams stay as they
// are), and the cross-reference table is moved to match.
QByteArray normalisedPdf(const QByteArray& pdf, const std::optional<QDateTime>& created)
{
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    if (startxref < 0)
        throw std::runtime_error("the PDF writer wrote no cross-reference table");
    const qsizetype xref = pdf.mid(startxref + 9, 24).trimmed().split('\n').value(0).trimmed().toLongLong();
    static const QRegularExpression entry(QStringLiteral("(\\d{10}) (\\d{5}) n"));
    const QString table = QString::fromLatin1(pdf.mid(xref, startxref - xref));
    if (!table.startsWith(QLatin1String("xref")))
        throw std::runtime_error("the PDF's cross-reference table is not where its end says");

    struct Edit {
        qsizetype at;
        qsizetype length;
        QByteArray text;
    };
    // Each object's dictionary: from its offset up to its stream or its end.
    QList<QPair<qsizetype, qsizetype>> dictionaries;
    for (auto it = entry.globalMatch(table); it.hasNext();) {
        const qsizetype at = it.next().captured(1).toLongLong();
        qsizetype end = pdf.indexOf("endobj", at);
        const qsizetype stream = pdf.indexOf("stream", at);
        if (stream >= 0 && stream < end)
            end = stream;
        dictionaries.append({at, end});
    }
    const auto matches = [&](const QRegularExpression& pattern, auto&& each) {
        for (const auto& [at, end] : dictionaries) {
            const QString text = QString::fromLatin1(pdf.mid(at, end - at));
            for (auto it = pattern.globalMatch(text); it.hasNext();)
                each(at, it.next());
        }
    };
    QMap<QString, QString> tagged; // font name -> tagged subset name
    static const QRegularExpression fontName(QStringLiteral("/FontName /([A-Z]{6}\\+([^\\s/<>\\[\\]()]+))"));
    matches(fontName, [&](qsizetype, const QRegularExpressionMatch& m) { tagged.insert(m.captured(2), m.captured(1)); });

    QList<Edit> edits;
    static const QRegularExpression baseFont(QStringLiteral("/BaseFont /([^\\s/<>\\[\\]()]+)"));
    matches(baseFont, [&](qsizetype at, const QRegularExpressionMatch& m) {
        if (tagged.contains(m.captured(1)))
            edits.append({at + m.capturedStart(1), m.capturedLength(1), tagged.value(m.captured(1)).toLatin1()});
    });
    static const QRegularExpression creationDate(QStringLiteral("/CreationDate \\((D:[^)]*)\\)"));
    matches(creationDate, [&](qsizetype at, const QRegularExpressionMatch& m) {
        if (created)
            edits.append({at + m.capturedStart(1), m.capturedLength(1), pdfDate(*created)});
        else
            edits.append({at + m.capturedStart(0), m.capturedLength(0), {}});
    });
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.at < b.at; });

    QByteArray out;
    out.reserve(pdf.size() + 256);
    qsizetype from = 0;
    for (const Edit& edit : std::as_const(edits)) {
        out += pdf.mid(from, edit.at - from);
        out += edit.text;
        from = edit.at + edit.length;
    }
    out += pdf.mid(from, xref - from);
    const auto moved = [&](qsizetype offset) {
        qsizetype shift = 0;
        for (const Edit& edit : std::as_const(edits))
            if (edit.at < offset)
                shift += edit.text.size() - edit.length;
        return offset + shift;
    };
    const qsizetype newXref = out.size();
    QString newTable = table;
    for (auto it = entry.globalMatch(table); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        newTable.replace(m.capturedStart(1), 10,
                         QStringLiteral("%1").arg(moved(m.captured(1).toLongLong()), 10, 10, QLatin1Char('0')));
    }
    out += newTable.toLatin1();
    out += "startxref\n" + QByteArray::number(newXref) + "\n%%EOF\n";
    return out;
}

std::optional<QDateTime> sourceDateEpoch()
{
    const QByteArray value = qgetenv("SOURCE_DATE_EPOCH");
    if (value.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 seconds = value.toLongLong(&ok);
    if (!ok || seconds < 0)
        throw std::runtime_error("SOURCE_DATE_EPOCH is not a number of seconds: " + value.toStdString());
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

void makePdf(const QString& sourcePath, const QString& outputPath, const QDir& pictures)
{
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + QDir::toNativeSeparators(sourcePath).toStdString() + ": " +
                                 source.errorString().toStdString());
    const QString html = QString::fromUtf8(source.readAll());
    const std::optional<QDateTime> created = sourceDateEpoch();

    QTextDocument document;
    // Any spacing between letters turns ligatures off, so that "ffle" and "fi"
    // stay letters a reader can search and copy (the npm package's name):
    // here a 64th of a pixel at 300 dpi, which no eye sees.
    QFont font = labelFont(10.5);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.0 / 64);
    document.setDefaultFont(font);
    for (const QString& name : pictures.entryList({QStringLiteral("*.jpg")}, QDir::Files))
        document.addResource(QTextDocument::ImageResource, QUrl(name), loadPicture(pictures, name));
    DiagramHandler diagrams(loadPicture(pictures, QStringLiteral("egold1.jpg")));
    document.documentLayout()->registerHandler(DiagramObject, &diagrams);
    document.setHtml(html);
    placeDiagrams(document);

    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // QTextDocument::print() adds margins of its own (2 cm) and the page numbers.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        writer.setResolution(300);
        writer.setTitle(document.metaInformation(QTextDocument::DocumentTitle));
        writer.setCreator(QStringLiteral("Tollendar"));
        document.print(&writer);
    }
    pdf = normalisedPdf(pdf, created);

    // Replace the file only once the whole PDF is written.
    QSaveFile out(outputPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(pdf) != pdf.size() || !out.commit())
        throw std::runtime_error("cannot write " + QDir::toNativeSeparators(outputPath).toStdString() + ": " +
                                 out.errorString().toStdString());
}

} // namespace

int main(int argc, char** argv)
{
    // The writer keeps its fonts in a hash and writes them in its order.
    QHashSeed::setDeterministicGlobalSeed();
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

#include "makepdf.moc"
