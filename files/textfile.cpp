#include "files/textfile.h"

#include "io/error.h"
#include "io/replacefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#include <algorithm>
#include <limits>
#include <utility>

namespace tollendar {

namespace {

constexpr qint64 ReadChunkSize = 64 * 1024;

// Collects lines from decoded text that arrives in pieces. A CR at the very
// end of a piece may be the first half of a CR LF, so it waits for the next.
class LineSplitter {
public:
    explicit LineSplitter(int maxLines) : m_maxLines(maxLines) {}

    [[nodiscard]] bool full() const { return m_lines.size() >= m_maxLines; }
    // The longest line taken or still waiting for its end, in UTF-16 code units.
    [[nodiscard]] qsizetype longestLine() const { return std::max(m_longest, m_pending.size()); }

    void feed(const QString &text, bool atEnd)
    {
        m_pending += text;
        qsizetype start = 0;
        qsizetype i = m_scanFrom;
        const qsizetype n = m_pending.size();
        while (i < n && !full()) {
            const QChar c = m_pending.at(i);
            if (c == u'\n') {
                add(m_pending.mid(start, i - start));
                start = ++i;
            } else if (c == u'\r') {
                if (i + 1 < n) {
                    add(m_pending.mid(start, i - start));
                    i += m_pending.at(i + 1) == u'\n' ? 2 : 1;
                    start = i;
                } else if (atEnd) {
                    add(m_pending.mid(start, i - start));
                    start = ++i;
                } else {
                    break; // wait for the next piece
                }
            } else {
                ++i;
            }
        }
        m_pending.remove(0, start);
        m_scanFrom = i - start;
        if (atEnd && !full() && !m_pending.isEmpty()) {
            add(m_pending); // a last line without a line end
            m_pending.clear();
        }
    }

    QStringList takeLines()
    {
        while (m_lines.size() < m_maxLines)
            m_lines.append(QString());
        return std::move(m_lines);
    }

private:
    void add(const QString &line)
    {
        m_longest = std::max(m_longest, line.size());
        m_lines.append(line);
    }

    int m_maxLines;
    QStringList m_lines;
    QString m_pending;
    qsizetype m_scanFrom = 0;
    qsizetype m_longest = 0;
};

// Picks the decoder from a byte-order mark and returns how many bytes it takes.
qsizetype detectEncoding(const QByteArray &head, QStringConverter::Encoding &encoding)
{
    const auto starts = [&head](std::initializer_list<unsigned char> bom) {
        if (head.size() < qsizetype(bom.size()))
            return false;
        qsizetype i = 0;
        for (unsigned char b : bom) {
            if (static_cast<unsigned char>(head.at(i++)) != b)
                return false;
        }
        return true;
    };
    if (starts({0xEF, 0xBB, 0xBF})) {
        encoding = QStringConverter::Utf8;
        return 3;
    }
    if (starts({0xFF, 0xFE})) {
        encoding = QStringConverter::Utf16LE;
        return 2;
    }
    if (starts({0xFE, 0xFF})) {
        encoding = QStringConverter::Utf16BE;
        return 2;
    }
    encoding = QStringConverter::Utf8;
    return 0;
}

// Where the first CR or LF is; the size when there is none.
qsizetype firstLineEnd(const QByteArray &bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes.at(i) == '\n' || bytes.at(i) == '\r')
            return i;
    }
    return bytes.size();
}

// Where the bytes after the last CR or LF begin; 0 when there is none.
qsizetype afterLastLineEnd(const QByteArray &bytes)
{
    for (qsizetype i = bytes.size(); i > 0; --i) {
        const char c = bytes.at(i - 1);
        if (c == '\n' || c == '\r')
            return i;
    }
    return 0;
}

// Reads pieces from next() until it gives nothing or maxLines lines are
// complete; tooLong() is called (and must throw) when the line being read
// grows past maxLineBytes.
template <typename NextChunk, typename TooLong>
QStringList decodeLines(NextChunk next, int maxLines, qint64 maxLineBytes, TooLong tooLong)
{
    QByteArray chunk = next();
    while (chunk.size() < 3 && !chunk.isEmpty()) {
        const QByteArray more = next();
        if (more.isEmpty())
            break;
        chunk += more;
    }
    QStringConverter::Encoding encoding;
    chunk.remove(0, detectEncoding(chunk, encoding));

    // The mark was taken off above; a second one is part of the text.
    QStringDecoder decoder(encoding, QStringConverter::Flag::ConvertInitialBom);
    LineSplitter splitter(maxLines);
    bool atEnd = false;
    // Qt's UTF-8 decoder, left inside a sequence at the end of one piece,
    // drops the first byte of the next piece when the sequence proves
    // invalid, and that byte may be a line end. A line end is one byte in
    // UTF-8 and leaves the decoder clean, so UTF-8 goes to it in whole lines:
    // what follows the last line end waits here for the rest of its line.
    QByteArray held;
    while (!atEnd && !splitter.full()) {
        atEnd = chunk.isEmpty(); // a read of nothing is the end of the file
        QByteArray piece;
        if (encoding != QStringConverter::Utf8 || atEnd) {
            piece = held + chunk;
            held.clear();
        } else if (const qsizetype end = afterLastLineEnd(chunk); end == 0) {
            held += chunk; // the line goes on
        } else {
            // The held line ends in this piece: its bytes are counted before
            // the end is cut off, or a line up to a piece longer would pass.
            if (held.size() + firstLineEnd(chunk) > maxLineBytes)
                tooLong();
            piece = held + chunk.left(end);
            held = chunk.mid(end);
        }
        // Invalid bytes decode to U+FFFD; a cut sequence at the very end is dropped.
        splitter.feed(decoder.decode(piece), atEnd);
        // UTF-8 is counted in bytes before it is decoded; UTF-16 at two
        // bytes a unit, the lines ended in this piece too.
        const qint64 longest = encoding == QStringConverter::Utf8 ? held.size() : 2 * splitter.longestLine();
        if (longest > maxLineBytes)
            tooLong();
        if (!atEnd)
            chunk = next();
    }
    return splitter.takeLines();
}

} // namespace

QByteArray encodeTextLines(const QStringList &lines)
{
    QByteArray out;
    for (const QString &line : lines) {
        out += line.toUtf8();
        out += "\r\n";
    }
    return out;
}

QStringList decodeTextLines(const QByteArray &bytes, int maxLines)
{
    // In memory already: no line is too long to keep.
    bool given = false;
    return decodeLines([&] { return std::exchange(given, true) ? QByteArray() : bytes; }, maxLines,
                       std::numeric_limits<qint64>::max(), [] {});
}

QStringList readTextLines(const QString &path, int maxLines)
{
    QFile file(path);
    const QFileInfo info(path);
    if (info.isDir())
        throw Error(Error::Doing::Read, path, QStringLiteral("it is a folder, not a file"));
    // A device or a pipe may never end: only regular files are read.
    if (info.exists() && !info.isFile())
        throw Error(Error::Doing::Read, path, QStringLiteral("it is not a regular file"));
    if (!file.open(QIODevice::ReadOnly))
        throw Error(Error::Doing::Read, path, file.errorString());
    return decodeLines(
        [&file, &path] {
            const QByteArray chunk = file.read(ReadChunkSize);
            if (file.error() != QFileDevice::NoError)
                throw Error(Error::Doing::Read, path, file.errorString());
            return chunk;
        },
        maxLines, MaxLineBytes, [&path] {
            throw Error(Error::Doing::Read, path,
                        QStringLiteral("a line is longer than %1 MiB, far more than any value").arg(MaxLineBytes >> 20));
        });
}


void writeTextLines(const QString &path, const QStringList &lines)
{
    // Small files of the user's own values: worth the wait for the disk.
    replaceFile(path, {encodeTextLines(lines)}, WaitForDisk::Yes);
}

bool fileExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

QString sameFileKey(const QString &path)
{
#ifdef Q_OS_UNIX
    // An existing file is its device and inode: one look, whatever links
    // and spellings lead to it. (A NUL would end the name early here.)
    struct stat status {};
    if (!path.isEmpty() && !path.contains(QChar(0)) && ::stat(QFile::encodeName(path).constData(), &status) == 0)
        return QStringLiteral("file %1:%2").arg(quint64(status.st_dev)).arg(quint64(status.st_ino));
    return QStringLiteral("name ") + QDir::cleanPath(QFileInfo(path).absoluteFilePath());
#else
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // Windows compares names without regard to case.
    return (canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical).toCaseFolded();
#endif
}

bool sameFile(const QString &a, const QString &b)
{
    return sameFileKey(a) == sameFileKey(b);
}

} // namespace tollendar
