// The batch list from arbitrary bytes: its lines and each line's reading,
// checked against a small model of the format written from its description
// (LF or CR LF ends a line, a BOM may open the list or a line, a line is
// blank, two names separated by one tab, or an error), not from the code.

#include "fuzzcheck.h"

#include "cli/batch.h"
#include "io/error.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace {

using Bytes = std::string_view;

// The lines: split at LF, the piece after a last LF left out, one CR before
// each LF taken off, and a BOM at the very start.
std::vector<Bytes> modelLines(Bytes list)
{
    std::vector<Bytes> lines;
    std::size_t start = 0;
    while (start < list.size()) {
        const std::size_t end = list.find('\n', start);
        Bytes line = list.substr(start, end == Bytes::npos ? Bytes::npos : end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (lines.empty() && line.substr(0, 3) == "\xEF\xBB\xBF")
            line.remove_prefix(3);
        lines.push_back(line);
        if (end == Bytes::npos)
            break;
        start = end + 1;
    }
    return lines;
}

// Strict UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF),
// as code points; nothing when a byte breaks it.
std::optional<std::u32string> modelDecode(Bytes bytes)
{
    std::u32string out;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        int more = 0;
        char32_t code = 0;
        unsigned char low = 0x80, high = 0xBF; // the second byte's range
        if (b < 0x80) {
            code = b;
        } else if (b >= 0xC2 && b <= 0xDF) {
            more = 1, code = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            more = 2, code = b & 0x0F;
            low = b == 0xE0 ? 0xA0 : 0x80;
            high = b == 0xED ? 0x9F : 0xBF;
        } else if (b >= 0xF0 && b <= 0xF4) {
            more = 3, code = b & 0x07;
            low = b == 0xF0 ? 0x90 : 0x80;
            high = b == 0xF4 ? 0x8F : 0xBF;
        } else {
            return std::nullopt;
        }
        for (int k = 1; k <= more; ++k) {
            if (i + k >= bytes.size())
                return std::nullopt;
            const auto c = static_cast<unsigned char>(bytes[i + k]);
            if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF))
                return std::nullopt;
            code = (code << 6) | (c & 0x3F);
        }
        out.push_back(code);
        i += 1 + more;
    }
    return out;
}

// Unicode's white space: the C0 blanks, NEL and the separators.
bool modelSpace(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::u32string codePoints(const QString &text)
{
    std::u32string out;
    for (const char32_t c : text.toUcs4())
        out.push_back(c);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray list(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QList<QByteArrayView> lines = tollendar::cli::listLines(list);
    const std::vector<Bytes> expected = modelLines(Bytes(list.constData(), size));
    FUZZ_CHECK(std::size_t(lines.size()) == expected.size());
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const Bytes line = expected[std::size_t(n)];
        FUZZ_CHECK(Bytes(lines[n].data(), std::size_t(lines[n].size())) == line);

        // What the model makes of the line: not UTF-8, blank, two names, or not two names.
        std::optional<std::u32string> text = modelDecode(line);
        // A BOM that opens a later line goes too (lists joined by cat).
        if (text && !text->empty() && text->front() == U'\uFEFF')
            text->erase(0, 1);
        std::optional<std::pair<std::u32string, std::u32string>> names;
        bool blank = false;
        QString error;
        if (!text) {
            error = QStringLiteral("the line holds bytes that are not UTF-8");
        } else {
            blank = true;
            for (const char32_t c : *text)
                blank = blank && modelSpace(c);
            const std::size_t tab = text->find(U'\t');
            if (!blank) {
                if (tab != std::u32string::npos && tab > 0 && tab + 1 < text->size()
                    && text->find(U'\t', tab + 1) == std::u32string::npos)
                    names.emplace(text->substr(0, tab), text->substr(tab + 1));
                else
                    error = QStringLiteral("give the button file and the SWF file, separated by one tab");
            }
        }

        try {
            const std::optional<tollendar::cli::ListLine> read = tollendar::cli::parseListLine(lines[n]);
            FUZZ_CHECK(error.isEmpty());
            FUZZ_CHECK(read.has_value() == !blank);
            if (read) {
                FUZZ_CHECK(codePoints(read->buttonFile) == names->first);
                FUZZ_CHECK(codePoints(read->outputFile) == names->second);
            }
        } catch (const tollendar::Error &failure) {
            FUZZ_CHECK(failure.message() == error);
        }
    }
    return 0;
}
