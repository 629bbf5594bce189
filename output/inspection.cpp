/*
 * Turns a parsed SWF movie into one line of JSON by appending to a single QByteArray, without a
 * JSON library. inspectFile reads the movie and hands it to inspectionJson, which writes the plain
 * values itself and sends both link lists through appendLinks. Text taken from the movie or the
 * path goes through appendJsonString, the one place that escapes; the other pieces are fixed words
 * and numbers. The helpers append at the end, so the order of statements is the order of keys.
 */
#include "output/inspection.h"

#include "io/readfile.h"
#include "swf/reader.h"

namespace tollendar {
namespace {

using swf::ActionText;
using swf::GetUrl2;

// Expects a code point up to U+10FFFF that is no surrogate; appendJsonString joins pairs and
// replaces lone halves before it calls this. U+20AC takes the three-byte branch and gives E2 82
// AC.
void appendUtf8(QByteArray &out, char32_t c)
{
    if (c < 0x80) {
        out.append(static_cast<char>(c));
    } else if (c < 0x800) {
        out.append(static_cast<char>(0xC0 | (c >> 6)));
        out.append(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.append(static_cast<char>(0xE0 | (c >> 12)));
        out.append(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.append(static_cast<char>(0xF0 | (c >> 18)));
        out.append(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.append(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// A JSON string in UTF-8. Every control character (C0, DEL, C1) and the
// line and paragraph separators are escaped, so the text stays one line in
// any reader; so is U+FEFF, which some parsers drop when it stands as it is.
// A lone surrogate becomes U+FFFD.
void appendJsonString(QByteArray &out, QStringView text)
{
    static constexpr char hex[] = "0123456789abcdef";
    out.append('"');
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // The bound is tested before the next unit is read, so a high surrogate at the very end
        // falls through to U+FFFD. D83D DE00 joins to U+1F600, and the extra ++i keeps its second
        // half from being read again.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        } else if (QChar::isSurrogate(c))
            c = 0xFFFD;
        switch (c) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '\b': out.append("\\b"); break;
        case '\f': out.append("\\f"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\t': out.append("\\t"); break;
        default:
            if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0xFEFF) {
                const char escape[] = {'\\', 'u', hex[(c >> 12) & 0xF], hex[(c >> 8) & 0xF], hex[(c >> 4) & 0xF],
                                       hex[c & 0xF]};
                out.append(escape, sizeof escape);
            } else {
                appendUtf8(out, c);
            }
        }
    }
    out.append('"');
}

// The bare null marks a value known only at run time. A null that the movie itself pushes arrives
// as the text "null" and is written in quotes, so the two stay apart.
void appendJsonText(QByteArray &out, const ActionText &text)
{
    if (text)
        appendJsonString(out, *text);
    else
        out.append("null");
}

// Twips as pixels: exact, since a twip is 0.05 pixel.
QByteArray pixels(std::int64_t twips)
{
    QByteArray out = twips < 0 ? "-" : "";
    const std::uint64_t magnitude = static_cast<std::uint64_t>(twips < 0 ? -twips : twips);
    out += QByteArray::number(magnitude / swf::Twips::PerPixel);
    // The remainder is 0 to 19, so this is 0 to 95 hundredths: 1234 twips give 61 and 14, hence 70
    // and "61.7"; 1 twip gives "0.05". A remainder of zero writes no point at all.
    if (const int hundredths = static_cast<int>(magnitude % swf::Twips::PerPixel) * 5) {
        out += '.';
        out += static_cast<char>('0' + hundredths / 10);
        if (hundredths % 10)
            out += static_cast<char>('0' + hundredths % 10);
    }
    return out;
}

const char *methodName(GetUrl2::Method method)
{
    switch (method) {
    case GetUrl2::Method::Get: return "GET";
    case GetUrl2::Method::Post: return "POST";
    case GetUrl2::Method::None: break;
    }
    return "NONE";
}

// The quotes are part of the result, because the unknown kind must be a bare null; the caller adds
// none, unlike for methodName.
const char *kindName(swf::LinkKind kind)
{
    switch (kind) {
    case swf::LinkKind::Link: return "\"link\"";
    case swf::LinkKind::LoadVariables: return "\"loadVariables\"";
    case swf::LinkKind::LoadMovie: return "\"loadMovie\"";
    case swf::LinkKind::Unknown: break;
    }
    return "null";
}

void appendLinks(QByteArray &out, const std::vector<swf::ButtonLink> &links)
{
    out += '[';
    for (std::size_t i = 0; i < links.size(); ++i) {
        const swf::ButtonLink &link = links[i];
        out += i ? ", {\"condition\": " : "{\"condition\": ";
        appendJsonString(out, link.condition);
        out += ", \"url\": ";
        appendJsonText(out, link.url);
        out += ", \"window\": ";
        appendJsonText(out, link.window);
        out += ", \"method\": \"";
        out += methodName(link.method);
        out += "\", \"fields\": [";
        // Fields are pairs in an array, not keys of an object: a name can be null or occur twice,
        // and the order of assignment is kept.
        for (std::size_t f = 0; f < link.fields.size(); ++f) {
            out += f ? ", [" : "[";
            appendJsonText(out, link.fields[f].first);
            out += ", ";
            appendJsonText(out, link.fields[f].second);
            out += ']';
        }
        out += "], \"kind\": ";
        out += kindName(link.kind);
        out += '}';
    }
    out += ']';
}

} // namespace

QByteArray inspectionJson(const swf::MovieInfo &movie, const QString &shownName)
{
    QByteArray out;
    out += "{\"file\": ";
    appendJsonString(out, shownName);
    out += ", \"version\": " + QByteArray::number(movie.version);
    out += ", \"compressed\": ";
    out += movie.compressed ? "true" : "false";
    // The first operand is widened so that the subtraction is done in 64 bits and far-apart bounds
    // cannot overflow. Bounds in reverse order give a negative size, which pixels writes with its
    // sign.
    out += ", \"width\": " + pixels(std::int64_t(movie.stage.xMax.value) - movie.stage.xMin.value);
    out += ", \"height\": " + pixels(std::int64_t(movie.stage.yMax.value) - movie.stage.yMin.value);
    const swf::Rgb background = movie.background.value_or(swf::Rgb{255, 255, 255});
    out += ", \"background\": \"#";
    // A channel below 16 has one hex digit and needs the padding: 10 becomes "a", then "0a", then
    // "0A".
    for (const std::uint8_t channel : {background.r, background.g, background.b})
        out += QByteArray::number(channel, 16).rightJustified(2, '0').toUpper();
    out += '"';
    out += ", \"buttons\": ";
    appendLinks(out, movie.buttons);
    out += ", \"avm\": " + QByteArray::number(movie.avm);
    out += ", \"frameLinks\": ";
    appendLinks(out, movie.frameLinks);
    out += "}\n";
    return out;
}

QByteArray inspectFile(const QString &path)
{
    const QString name = shownPath(path);
    return inspectionJson(swf::readMovieFile(path, name), name);
}

} // namespace tollendar
