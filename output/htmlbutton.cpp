#include "output/htmlbutton.h"

#include "io/error.h"
#include "io/replacefile.h"
#include "output/buttonwriter.h"
#include "settings/addresses.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <new>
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

// The picture's bytes in base64, in pieces of a few MiB: each piece starts
// at a multiple of three bytes, so the pieces joined are the whole text's
// base64, and no copy of the whole text is made.
void appendBase64(std::vector<QByteArray> &pieces, const QByteArray &bytes)
{
    constexpr qsizetype PieceBytes = 3 * 1024 * 1024;
    for (qsizetype at = 0; at < bytes.size(); at += PieceBytes)
        pieces.push_back(QByteArray::fromRawData(bytes.constData() + at, std::min(PieceBytes, bytes.size() - at)).toBase64());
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

std::vector<QByteArray> htmlFormButtonPieces(const ButtonSettings &settings, const swf::Picture &picture)
{
    QByteArray head;
    head += "<form method=\"post\" action=\"" + attribute(QString::fromUtf8(SciEndpointUrl))
        + "\" target=\"_blank\" accept-charset=\"UTF-8\" style=\"display:inline;margin:0\">\n";
    for (const auto &[name, value] : paymentFields(settings))
        head += "<input type=\"hidden\" name=\"" + attribute(name) + "\" value=\"" + attribute(value) + "\">\n";
    // Only the picture shows, as with the SWF; a block image leaves no
    // baseline gap below it inside the button.
    head += "<button type=\"submit\" style=\"border:0;padding:0;margin:0;background:none;cursor:pointer\">\n";
    const auto *jpeg = std::get_if<swf::JpegPicture>(&picture.data);
    head += jpeg ? "<img src=\"data:image/jpeg;base64," : "<img src=\"data:image/gif;base64,";
    std::vector<QByteArray> pieces{head};
    appendBase64(pieces, jpeg ? jpeg->jpeg : std::get<swf::ColorMappedPicture>(picture.data).gif);
    QByteArray tail = "\" width=\"" + QByteArray::number(picture.width) + "\" height=\""
        + QByteArray::number(picture.height) + "\" alt=\"Pay with e-gold\" style=\"display:block\">\n";
    tail += "</button>\n";
    tail += "</form>\n";
    pieces.push_back(tail);
    return pieces;
}

QByteArray htmlFormButton(const ButtonSettings &settings, const swf::Picture &picture)
{
    QByteArray html;
    for (const QByteArray &piece : htmlFormButtonPieces(settings, picture))
        html += piece;
    return html;
}

void writeHtmlButton(const QString &path, const ButtonSettings &settings, const swf::Picture &picture)
{
    try {
        // Not waited for on the disk, like the SWF it goes with.
        replaceFile(path, htmlFormButtonPieces(settings, picture), WaitForDisk::No);
    } catch (const Error &error) {
        if (!error.file().isEmpty())
            throw;
        // A text that HTML cannot hold is reported without a file: name the page it was for.
        if (error.kind() != Error::Kind::Format)
            throw;
        throw Error(Error::Doing::Write, path, error.reason());
    } catch (const std::bad_alloc &) {
        throw Error(Error::Doing::Write, path, QStringLiteral("not enough memory to write it"));
    }
}

} // namespace tollendar
