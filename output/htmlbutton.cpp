#include "output/htmlbutton.h"

#include "io/error.h"
#include "io/replacefile.h"
#include "output/buttonwriter.h"
#include "settings/addresses.h"

#include <QDir>
#include <QFileInfo>

#include <variant>

namespace tollendar {
namespace {

void appendReference(QByteArray &out, char32_t code)
{
    out += "&#" + QByteArray::number(static_cast<uint>(code)) + ';';
}

// A text for an attribute in double quotes. Everything but printable ASCII
// is written as a character reference, so a page in windows-1252 (one
// without a charset, like the demo page) reads the same text as a UTF-8 page,
// and a line break stays one: the parser turns a literal CR into LF.
QByteArray attribute(QStringView text)
{
    QByteArray out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        char32_t code = unit;
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
            code = QChar::surrogateToUcs4(unit, text[++i].unicode());
        else if (QChar::isSurrogate(unit))
            code = 0xFFFD; // what a UTF-8 encoder makes of half a pair
        switch (code) {
        case 0:
            throw Error::formatLimit(
                QStringLiteral("A text of the button contains a NUL character, which HTML cannot hold"));
        case '&': out += "&amp;"; continue;
        case '<': out += "&lt;"; continue;
        case '>': out += "&gt;"; continue;
        case '"': out += "&quot;"; continue;
        case '\'': out += "&#39;"; continue;
        }
        if (code >= 0x20 && code < 0x7F)
            out += static_cast<char>(code);
        else if (code >= 0x80 && code <= 0x9F)
            // A reference here means windows-1252's character (&#128; is the
            // euro sign): these controls can only be written as they are.
            out += QString(QChar(unit)).toUtf8();
        else
            appendReference(out, code);
    }
    return out;
}

QByteArray dataUrl(const swf::Picture &picture)
{
    if (const auto *jpeg = std::get_if<swf::JpegPicture>(&picture.data))
        return "data:image/jpeg;base64," + jpeg->jpeg.toBase64();
    return "data:image/gif;base64," + std::get<swf::ColorMappedPicture>(picture.data).gif.toBase64();
}

} // namespace

QString htmlButtonPath(const QString &swfPath)
{
    const QFileInfo info(swfPath);
    QString name = info.fileName();
    if (name.endsWith(QLatin1String(".swf"), Qt::CaseInsensitive))
        name.chop(4);
    return QDir::toNativeSeparators(info.absoluteDir().filePath(name + QLatin1String(".html")));
}

QByteArray htmlFormButton(const ButtonSettings &settings, const swf::Picture &picture)
{
    QByteArray html;
    html += "<form method=\"post\" action=\"" + attribute(QString::fromUtf8(SciEndpointUrl))
        + "\" target=\"_blank\" accept-charset=\"UTF-8\" style=\"display:inline;margin:0\">\n";
    for (const auto &[name, value] : paymentFields(settings))
        html += "<input type=\"hidden\" name=\"" + attribute(name) + "\" value=\"" + attribute(value) + "\">\n";
    // Only the picture shows, as with the SWF; a block image leaves no
    // baseline gap below it inside the button.
    html += "<button type=\"submit\" style=\"border:0;padding:0;margin:0;background:none;cursor:pointer\">\n";
    html += "<img src=\"" + dataUrl(picture) + "\" width=\"" + QByteArray::number(picture.width) + "\" height=\""
        + QByteArray::number(picture.height) + "\" alt=\"Pay with e-gold\" style=\"display:block\">\n";
    html += "</button>\n";
    html += "</form>\n";
    return html;
}

void writeHtmlButton(const QString &path, const ButtonSettings &settings, const swf::Picture &picture)
{
    QByteArray html;
    try {
        html = htmlFormButton(settings, picture);
    } catch (const Error &error) {
        // A text that HTML cannot hold is reported without a file: name the page it was for.
        if (error.kind() != Error::Kind::Format)
            throw;
        throw Error(Error::Doing::Write, path, error.reason());
    }
    // Not waited for on the disk, like the SWF it goes with.
    replaceFile(path, {html}, WaitForDisk::No);
}

} // namespace tollendar
