// Reading a button file or a defaults file from arbitrary bytes, on disk:
// the streaming reader against the in-memory one, across the 64 KiB read
// boundary, and a write-read round trip (slow: every input goes to disk;
// textlines fuzzes the in-memory reading on its own, fast).

#include "fuzzcheck.h"

#include "files/buttonfile.h"
#include "files/defaultsfile.h"
#include "files/textfile.h"

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    const QStringList decoded = tollendar::decodeTextLines(bytes, 13);
    FUZZ_CHECK(decoded.size() == 13);
    for (const QString &line : decoded)
        FUZZ_CHECK(!line.contains(u'\r') && !line.contains(u'\n'));

    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.tnd"));
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(bytes) == bytes.size());
    }
    // The streaming reader and the in-memory one agree.
    const QStringList read = tollendar::readButtonFile(path);
    FUZZ_CHECK(read == decoded);

    // Again with the input moved onto the reader's 64 KiB chunk boundary, so
    // that a CR LF, a UTF-8 sequence or a UTF-16 code unit can be split
    // between two reads. The first byte picks the offset and the padding:
    // one long first line in UTF-8, or in UTF-16 behind its mark.
    if (size > 1) {
        const qsizetype offset = 65536 - 1 - (data[0] % 8);
        const QByteArray padding = data[0] & 8 ? (QByteArray("\xFF\xFE") + QByteArray("p\0", 2).repeated(32767)).left(offset)
                                               : QByteArray(offset, 'p');
        const QByteArray shifted = padding + bytes.mid(1);
        const QString shiftedPath = dir.filePath(QStringLiteral("shifted.tnd"));
        QFile file(shiftedPath);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(shifted) == shifted.size());
        file.close();
        FUZZ_CHECK(tollendar::readButtonFile(shiftedPath) == tollendar::decodeTextLines(shifted, 13));
    }

    const tollendar::DefaultsValues defaults = tollendar::readDefaultsFile(path);
    const QStringList nine = tollendar::decodeTextLines(bytes, 9);
    FUZZ_CHECK(defaults.But_Name == nine[7]);
    FUZZ_CHECK(defaults.tickJavascript == (nine[8] == QLatin1String("Yes")));

    // What was read writes back and reads again unchanged, but for unpaired
    // UTF-16 surrogates, which UTF-8 cannot hold, and a U+FEFF that starts the
    // file, which reads back as a byte-order mark.
    tollendar::ButtonSettings settings;
    settings.setTexts(read);
    tollendar::writeButtonFile(path, settings);
    QStringList expected;
    for (const QString &line : read) {
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        expected.append(utf8.decode(line.toUtf8()));
    }
    if (expected.front().startsWith(QChar(0xFEFF)))
        expected.front().remove(0, 1);
    FUZZ_CHECK(tollendar::readButtonFile(path) == expected);
    return 0;
}
