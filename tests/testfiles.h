#pragma once

// Small file helpers shared by the tests, and the one way they run a program.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTest>

#include <functional>
#include <optional>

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

// A file of the program folder, which the build fills.
inline QString binFile(const QString &name)
{
    return QDir(QStringLiteral(TOLLENDAR_BIN_DIR)).filePath(name);
}

// Everything in a folder, hidden files included, by name as QDir sorts them.
inline QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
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

// A button file as the program writes it: twelve values and the picture,
// UTF-8, each line ended by CR LF. The item's name holds characters HTML escapes.
inline QByteArray buttonFile(const QString &picture, const QString &name = QStringLiteral("Gold Shop"))
{
    const QStringList lines{name, "12.50", "1", "1", "1234567", "https://shop.example/thanks",
                            "https://shop.example/cancel", "Item & <more>", "Thank you!", "https://shop.example/ipn",
                            "POST", "LINK", picture};
    QByteArray out;
    for (const QString &line : lines)
        out += line.toUtf8() + "\r\n";
    return out;
}

// ---- running programs ----------------------------------------------------------

struct RunOptions {
    QByteArray input = {}; // standard input, closed after it
    std::optional<QProcessEnvironment> environment = {}; // the test's own when not given
    bool bytes = false; // output as written; otherwise as text, with "\n" for the system's line ends
    int timeoutSeconds = 120;
    std::function<void(QProcess &)> prepare = {}; // anything else to set before the start
};

struct Finished {
    bool finished = false; // ended by itself in time
    int exitCode = -1; // -1: not started or killed after the time-out; -2: crashed
    QByteArray outBytes;
    QByteArray errBytes;
    QString out; // the same, read as UTF-8
    QString err;
};

// Runs program in folder (the test's current one when empty) and waits for
// it. A program that does not start, or does not end in time (it is killed),
// fails the test with a line that says so.
inline Finished runProgram(const QString &program, const QStringList &arguments, const QString &folder = {},
                           const RunOptions &options = {})
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    if (options.environment)
        process.setProcessEnvironment(*options.environment);
    if (options.prepare)
        options.prepare(process);
    process.start(options.bytes ? QIODevice::ReadWrite : QIODevice::ReadWrite | QIODevice::Text);
    Finished run;
    const QString command = (QStringList(program) + arguments).join(QLatin1Char(' '));
    if (!process.waitForStarted(options.timeoutSeconds * 1000)) {
        QTest::qFail(qPrintable(QStringLiteral("%1 did not start: %2").arg(command, process.errorString())),
                     __FILE__, __LINE__);
        return run;
    }
    process.write(options.input);
    process.closeWriteChannel();
    if (!process.waitForFinished(options.timeoutSeconds * 1000)) {
        process.kill();
        process.waitForFinished();
        QTest::qFail(qPrintable(QStringLiteral("%1 did not end within %2 s and was killed")
                                    .arg(command)
                                    .arg(options.timeoutSeconds)),
                     __FILE__, __LINE__);
        return run;
    }
    run.finished = true;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.outBytes = process.readAllStandardOutput();
    run.errBytes = process.readAllStandardError();
    run.out = QString::fromUtf8(run.outBytes);
    run.err = QString::fromUtf8(run.errBytes);
    return run;
}

// tollendar-make, as the build made it (under Wine in the Windows build).
inline Finished runTool(const QStringList &arguments, const QString &folder = {}, const RunOptions &options = {})
{
    return runProgram(QStringLiteral(TOLLENDAR_MAKE), arguments, folder, options);
}

} // namespace testfiles
