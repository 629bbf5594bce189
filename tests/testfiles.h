#pragma once

// Small file helpers shared by the tests.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

namespace testfiles {

// The file's bytes, or nothing when it cannot be read.
inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates or empties the file and writes the bytes; false when that fails.
inline bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// "line 1" to "line <count>", each followed by CR LF; the first `keep` of
// them, as texts, go into `first`.
inline QByteArray numberedLines(int count, QStringList &first, int keep = 13)
{
    QByteArray out;
    out.reserve(qsizetype(count) * 16);
    for (int i = 1; i <= count; ++i) {
        const QByteArray line = "line " + QByteArray::number(i);
        out += line + "\r\n";
        if (i <= keep)
            first << QString::fromLatin1(line);
    }
    return out;
}

} // namespace testfiles
