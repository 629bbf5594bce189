// Decoding the lines of a button or defaults file from arbitrary bytes, in
// memory only (the disk round trip is the textfile target's).

#include "fuzzcheck.h"

#include "files/textfile.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    for (const int wanted : {13, 9, 1}) {
        const QStringList lines = tollendar::decodeTextLines(bytes, wanted);
        FUZZ_CHECK(lines.size() == wanted);
        for (const QString &line : lines)
            FUZZ_CHECK(!line.contains(u'\r') && !line.contains(u'\n'));
    }
    // Fewer lines are the first ones of more.
    const QStringList thirteen = tollendar::decodeTextLines(bytes, 13);
    FUZZ_CHECK(tollendar::decodeTextLines(bytes, 9) == thirteen.mid(0, 9));
    // What is decoded encodes back to text that decodes to the same lines,
    // unless a line holds an unpaired surrogate (UTF-8 cannot hold it) or the
    // first starts with U+FEFF (it reads back as a byte-order mark).
    bool representable = !thirteen.first().startsWith(QChar(0xFEFF));
    for (const QString &line : thirteen)
        for (const QChar c : line)
            representable = representable && !c.isSurrogate();
    if (representable)
        FUZZ_CHECK(tollendar::decodeTextLines(tollendar::encodeTextLines(thirteen), 13) == thirteen);
    return 0;
}
