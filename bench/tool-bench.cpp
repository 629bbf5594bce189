// Whole-process figures of tollendar-make, each paired in one run with a
// floor that does the least the same job needs; the two run alternately
// (each pair in turn starting with the other) and are compared by their
// medians, in wall time and in CPU time (user + system, the steadier figure):
//   the button of each of the bench's pictures  against cp of the picture (figures)
//   --batch of 500 small buttons                against replace-floor, which only replaces
//                                               500 files atomically with the picture's bytes
//                                               (the goals in goals.h: CPU, wall time, and
//                                               system calls a line, counted with strace -c -f
//                                               where strace is installed)
// then where the time of one small button goes, from stages run in turn (a
// process that does nothing; one that loads Qt Core; one that also makes the
// application object; tollendar-make --version; the button), and the bytes
// of the button of each picture against the bytes goal.
//
//   tool-bench [PAIRS]   PAIRS for the single buttons (default 100); the batch takes a third
//                        of them, at least 30

#include "files/buttonfile.h"
#include "goals.h"
#include "pictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;
using Command = std::vector<QByteArray>;

QByteArray shown(const Command &command)
{
    QByteArray text;
    for (const QByteArray &part : command)
        text += (text.isEmpty() ? "" : " ") + QFileInfo(QString::fromLocal8Bit(part)).fileName().toLocal8Bit();
    return text;
}

struct Run {
    double wallMs = 0;
    double cpuMs = 0; // user + system of the process and its children
};

double milliseconds(const timeval &time)
{
    return double(time.tv_sec) * 1e3 + double(time.tv_usec) / 1e3;
}

// Starts the command with its standard output (and, when asked, its
// standard error) going to /dev/null; 0 when it cannot start.
pid_t spawnQuiet(const Command &command, bool quietErrors = false)
{
    std::vector<char *> argv;
    for (const QByteArray &part : command)
        argv.push_back(const_cast<char *>(part.constData()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (quietErrors)
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// From spawning the command to its end; a failed run ends the benchmark,
// since its time would mean nothing.
Run runOnce(const Command &command)
{
    const auto start = Clock::now();
    const pid_t pid = spawnQuiet(command);
    if (pid == 0)
        qFatal("tool-bench: cannot start %s", command.front().constData());
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        qFatal("tool-bench: %s failed (status %d)", shown(command).constData(), status);
    return Run{ms, milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime)};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Paired {
    Run tool, floor; // medians, ms
};

Paired paired(const Command &tool, const Command &floor, int pairs)
{
    runOnce(tool); // unmeasured: the file cache and the libraries warm for both
    runOnce(floor);
    std::vector<double> toolWall, floorWall, toolCpu, floorCpu;
    for (int i = 0; i < pairs; ++i) {
        Run t, f;
        if (i % 2 == 0) {
            t = runOnce(tool);
            f = runOnce(floor);
        } else {
            f = runOnce(floor);
            t = runOnce(tool);
        }
        toolWall.push_back(t.wallMs);
        floorWall.push_back(f.wallMs);
        toolCpu.push_back(t.cpuMs);
        floorCpu.push_back(f.cpuMs);
    }
    return Paired{{median(toolWall), median(toolCpu)}, {median(floorWall), median(floorCpu)}};
}

// The system calls of one run of the command and the processes it starts,
// as strace -c -f counts them; -1 where strace is not installed.
long long systemCalls(const Command &command)
{
    const QByteArray summary = "strace-summary.txt";
    Command traced = {"strace", "-f", "-c", "-o", summary};
    traced.insert(traced.end(), command.begin(), command.end());
    const pid_t pid = spawnQuiet(traced, true);
    int status = 0;
    if (pid == 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    QFile file(QString::fromLatin1(summary));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // The last line: "100.00 seconds usecs/call calls [errors] total"
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 5 && fields.last() == "total")
            return fields[3].toLongLong();
    }
    return -1;
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("tool-bench: cannot write %s", qPrintable(path));
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("tool-bench: cannot read %s", qPrintable(path));
    return file.readAll();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const int batchPairs = std::max(30, pairs / 3);
    constexpr int BatchButtons = 500;

    QTemporaryDir dir;
    if (!dir.isValid() || !QDir::setCurrent(dir.path()))
        qFatal("tool-bench: no temporary folder");
    std::printf("Making the pictures...\n");
    std::fflush(stdout);
    const auto pictures = benchpictures::makePictures(QDir(dir.path()));

    // One button file per picture, naming it by its full path; its text is
    // the one every batch line reuses.
    tollendar::ButtonSettings record = benchpictures::fixedRecord();
    QStringList buttonFiles;
    for (const auto &picture : pictures) {
        record.But_Name = picture.file;
        const QString buttonFile = QFileInfo(picture.file).fileName() + QStringLiteral(".tnd");
        tollendar::writeButtonFile(buttonFile, record);
        buttonFiles << buttonFile;
    }
    const QByteArray tool = TOLLENDAR_MAKE;
    const auto pictureNamed = [&](const char *file) {
        for (qsizetype i = 0; i < qsizetype(pictures.size()); ++i)
            if (QFileInfo(pictures[std::size_t(i)].file).fileName() == QLatin1String(file))
                return i;
        qFatal("tool-bench: no picture %s", file);
    };
    const qsizetype smallJpeg = pictureNamed("small.jpg");

    // The batch: 500 button files of the small JPEG, each written to a SWF
    // of its own; the floor writes the picture's bytes to 500 names of its own.
    QDir().mkdir(QStringLiteral("batch"));
    QDir().mkdir(QStringLiteral("floor"));
    const QByteArray smallButton = readBytes(buttonFiles[smallJpeg]);
    QByteArray batchList, floorList;
    for (int i = 0; i < BatchButtons; ++i) {
        const QByteArray name = QByteArray::number(i).rightJustified(3, '0');
        writeBytes(QStringLiteral("batch/b%1.tnd").arg(QString::fromLatin1(name)), smallButton);
        batchList += "batch/b" + name + ".tnd\tbatch/b" + name + ".swf\n";
        floorList += "batch/b" + name + ".tnd\tfloor/b" + name + ".swf\n";
    }
    writeBytes(QStringLiteral("batch.txt"), batchList);
    writeBytes(QStringLiteral("floor.txt"), floorList);

    const auto pictureFile = [&](qsizetype i) { return QFile::encodeName(pictures[std::size_t(i)].file); };
    const auto buttonFile = [&](qsizetype i) { return QFile::encodeName(buttonFiles[i]); };
    const auto swfOf = [&](qsizetype i) {
        return QFile::encodeName(QFileInfo(pictures[std::size_t(i)].file).fileName() + QStringLiteral(".swf"));
    };

    std::printf("\nWhole process: the button of each picture against cp of the picture, run alternately in pairs; "
                "medians (figures, without a goal).\n\n| picture | tollendar-make ms | CPU ms | cp ms | CPU ms | "
                "ratio | CPU ratio | pairs |\n|---|---|---|---|---|---|---|---|\n");
    std::fflush(stdout);
    double singleMs = 0;
    for (qsizetype i = 0; i < qsizetype(pictures.size()); ++i) {
        const Paired result =
            paired({tool, buttonFile(i), swfOf(i)}, {"cp", pictureFile(i), swfOf(i) + ".copy"}, pairs);
        std::printf("| %s | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %d |\n", pictures[std::size_t(i)].name,
                    result.tool.wallMs, result.tool.cpuMs, result.floor.wallMs, result.floor.cpuMs,
                    result.tool.wallMs / result.floor.wallMs, result.tool.cpuMs / result.floor.cpuMs, pairs);
        std::fflush(stdout);
        if (i == smallJpeg)
            singleMs = result.tool.wallMs;
    }

    const Command batch = {tool, "--batch", "batch.txt"};
    const Command floor = {REPLACE_FLOOR, pictureFile(smallJpeg), "floor.txt"};
    const Paired result = paired(batch, floor, batchPairs);
    const long long batchCalls = systemCalls(batch);
    const long long floorCalls = systemCalls(floor);
    const double wallRatio = result.tool.wallMs / result.floor.wallMs;
    const double cpuRatio = result.tool.cpuMs / result.floor.cpuMs;
    std::printf("\n--batch of %d buttons of the small JPEG against replace-floor (%d pairs, medians):\n\n"
                "| figure | tollendar-make | floor | ratio | goal |\n|---|---|---|---|---|\n",
                BatchButtons, batchPairs);
    std::printf("| CPU ms | %.2f | %.2f | %.2f | %s |\n", result.tool.cpuMs, result.floor.cpuMs, cpuRatio,
                benchgoals::atMost(cpuRatio, benchgoals::BatchCpuRatio).constData());
    std::printf("| wall ms | %.2f | %.2f | %.2f | %s |\n", result.tool.wallMs, result.floor.wallMs, wallRatio,
                benchgoals::atMost(wallRatio, benchgoals::BatchWallRatio).constData());
    if (batchCalls >= 0 && floorCalls >= 0) {
        const double perLine = double(batchCalls) / BatchButtons;
        std::printf("| system calls a line (strace -c -f) | %.1f | %.1f | | %s |\n", perLine,
                    double(floorCalls) / BatchButtons,
                    benchgoals::atMost(perLine, benchgoals::BatchCallsPerLine).constData());
    } else {
        std::printf("| system calls a line | not counted: strace is not installed | | | at most %g |\n",
                    benchgoals::BatchCallsPerLine);
    }
    std::printf("\nIn the batch one button takes %.3f ms; alone, with its own process, %.2f ms.\n",
                result.tool.wallMs / BatchButtons, singleMs);

    // Each stage does what the one before it does and more; run in turn,
    // each round starting with the next one.
    const std::vector<std::pair<const char *, Command>> stages = {
        {"a process that does nothing (true)", {"true"}},
        {"+ loading Qt Core and the libraries it needs (a program linking Qt Core that ends at once)", {CORE_MINIMAL}},
        {"+ the application object (QCoreApplication)", {CORE_MINIMAL, "app"}},
        {"+ tollendar-make's own libraries and its command line (--version)", {tool, "--version"}},
        {"+ the button of the small JPEG: read, build, replace the SWF", {tool, buttonFile(smallJpeg), "small.swf"}},
    };
    std::vector<std::vector<double>> stageMs(stages.size());
    for (const auto &stage : stages)
        runOnce(stage.second);
    for (int round = 0; round < pairs; ++round)
        for (std::size_t i = 0; i < stages.size(); ++i) {
            const std::size_t k = (i + std::size_t(round)) % stages.size();
            stageMs[k].push_back(runOnce(stages[k].second).wallMs);
        }
    std::printf("\nWhere the time of the small JPEG's button goes (%d rounds, medians):\n\n| stage | ms | more than the "
                "stage before |\n|---|---|---|\n",
                pairs);
    double before = 0;
    for (std::size_t i = 0; i < stages.size(); ++i) {
        const double ms = median(stageMs[i]);
        std::printf("| %s | %.2f | %+.2f |\n", stages[i].first, ms, i == 0 ? ms : ms - before);
        before = ms;
    }

    std::printf("\nBytes of the button of each picture (tollendar-make, default options); the goal: %s.\n\n"
                "| picture | picture bytes | button bytes | form | bitmap tag | peer's rule | goal |\n"
                "|---|---|---|---|---|---|---|\n",
                benchgoals::BytesGoal);
    for (qsizetype i = 0; i < qsizetype(pictures.size()); ++i) {
        runOnce({tool, buttonFile(i), swfOf(i)});
        const QByteArray file = readBytes(QFile::decodeName(swfOf(i)));
        const qsizetype peer = benchpictures::peerRuleBytes(file);
        std::printf("| %s | %lld | %lld | %s | %s | %lld | %s |\n", pictures[std::size_t(i)].name,
                    (long long)QFileInfo(pictures[std::size_t(i)].file).size(), (long long)file.size(),
                    file.left(3).constData(), benchpictures::bitmapTagOf(file), (long long)peer,
                    benchgoals::verdict(peer >= 0 && file.size() <= peer));
    }
    return 0;
}
