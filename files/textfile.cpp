#include "files/textfile.h"

#include "io/error.h"
#include "io/replacefile.h"
#include "io/systemfile.h"

#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

namespace tollendar {

namespace {

constexpr qint64 ReadChunkSize = 64 * 1024;

// Collects lines from decoded text that arrives in pieces. A CR at the very
// end of a piece may be the first half of a CR LF, so it waits for the next.
class LineSplitter {
public:
    explicit LineSplitter(int maxLines) : maxLines_(maxLines) {}

    [[nodiscard]] bool full() const { return lines_.size() >= maxLines_; }
    // The longest line taken or still waiting for its end, in UTF-16 code units.
    [[nodiscard]] qsizetype longestLine() const { return std::max(longest_, pending_.size()); }

    void feed(const QString &text, bool atEnd)
    {
        pending_ += text;
        qsizetype start = 0;
        qsizetype i = scanFrom_;
        const qsizetype n = pending_.size();
        while (i < n && !full()) {
            const QChar c = pending_.at(i);
            if (c == u'\n') {
                add(pending_.mid(start, i - start));
                start = ++i;
            } else if (c == u'\r') {
                if (i + 1 < n) {
                    add(pending_.mid(start, i - start));
                    i += pending_.at(i + 1) == u'\n' ? 2 : 1;
                    start = i;
                } else if (atEnd) {
                    add(pending_.mid(start, i - start));
                    start = ++i;
                } else {
                    break; // wait for the next piece
                }
            } else {
                ++i;
            }
        }
        pending_.remove(0, start);
        scanFrom_ = i - start;
        if (atEnd && !full() && !pending_.isEmpty()) {
            add(pending_); // a last line without a line end
            pending_.clear();
        }
    }

    QStringList takeLines(int *found)
    {
        if (found)
            *found = int(lines_.size());
        while (lines_.size() < maxLines_)
            lines_.append(QString());
        return std::move(lines_);
    }

private:
    void add(const QString &line)
    {
        longest_ = std::max(longest_, line.size());
        lines_.append(line);
    }

    int maxLines_;
    QStringList lines_;
    QString pending_;
    qsizetype scanFrom_ = 0;
    qsizetype longest_ = 0;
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
QStringList decodeLines(NextChunk next, int maxLines, qint64 maxLineBytes, TooLong tooLong, int *found = nullptr)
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
    return splitter.takeLines(found);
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

QStringList readTextLines(const QString &path, int maxLines, int *found)
{
    const auto fail = [&path](const QString &reason) { throw Error(Error::Doing::Read, path, reason); };
    if (const std::optional<QString> problem = systemfile::currentFolderProblem(path))
        fail(*problem);
    // A device or a pipe may never end: only regular files are read, and the
    // type is the opened file's, so that nothing put in its place can wait.
    systemfile::File file;
    if (!file.openToRead(path))
        fail(file.reason());
    if (file.type() == systemfile::File::Type::Folder)
        fail(QStringLiteral("it is a folder, not a file"));
    return decodeLines(
        [&file, &fail] {
            QByteArray chunk(ReadChunkSize, Qt::Uninitialized);
            const qint64 got = file.read(chunk.data(), chunk.size());
            if (got < 0)
                fail(file.reason());
            chunk.truncate(qsizetype(got));
            return chunk;
        },
        maxLines, MaxLineBytes, [&fail] {
            fail(QStringLiteral("a line is longer than %1 MiB, far more than any value").arg(MaxLineBytes >> 20));
        },
        found);
}

void writeTextLines(const QString &path, const QStringList &lines)
{
    // Small files of the user's own values: worth the wait for the disk.
    replaceFile(path, {encodeTextLines(lines)}, WaitForDisk::Yes);
}

bool fileExists(const QString &path)
{
    return systemfile::isFile(path);
}

} // namespace tollendar
