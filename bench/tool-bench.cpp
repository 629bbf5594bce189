// Whole-process figures of tollendar-make, each paired in one run with a
// floor that does the least the same job needs; the two run alternately
// (each pair in turn starting with the other) and are compared by their
// medians:
//   the button of the small JPEG          against cp of the picture (goal: at most 3 x)
//   the button of the noisy 1000 x 1000 GIF against cp of the picture (goal: at most 12 x)
//   --batch of 500 small buttons          against replace-floor, which only replaces
//                                          500 files atomically with the picture's bytes
//                                          (goal: at most 1.5 x)
// then where the time of one small button goes, from stages run in turn (a
// process that does nothing; one that loads Qt Core; one that also makes the
// application object; tollendar-make --version; the button), and the bytes
// of the button of each of the bench's five pictures.
//
//   tool-bench [PAIRS]   PAIRS for the single buttons (default 100); the batch takes a third
//                        of them, at least 30

#include "files/buttonfile.h"
#include "pictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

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

// Milliseconds from spawning the command to its end, standard output
// thrown away; a failed run ends the benchmark, since its time would mean nothing.
double runOnce(const Command &command)
{
    std::vector<char *> argv;
    for (const QByteArray &part : command)
        argv.push_back(const_cast<char *>(part.constData()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        qFatal("tool-bench: cannot start %s", argv[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        qFatal("tool-bench: %s failed (status %d)", shown(command).constData(), status);
    return ms;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Paired {
    double tool = 0, floor = 0; // medians, ms
    double pairRatio = 0;       // the median of each pair's ratio
};

Paired paired(const Command &tool, const Command &floor, int pairs)
{
    runOnce(tool); // unmeasured: the file cache and the libraries warm for both
    runOnce(floor);
    std::vector<double> toolMs, floorMs, ratios;
    for (int i = 0; i < pairs; ++i) {
        double t = 0, f = 0;
        if (i % 2 == 0) {
            t = runOnce(tool);
            f = runOnce(floor);
        } else {
            f = runOnce(floor);
            t = runOnce(tool);
        }
        toolMs.push_back(t);
        floorMs.push_back(f);
        ratios.push_back(t / f);
    }
    return Paired{median(toolMs), median(floorMs), median(ratios)};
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

// The name of the movie's bitmap tag, read from the file's tag headers.
const char *bitmapTagOf(const QByteArray &file)
{
    if (file.size() < 8)
        return "?";
    QByteArray plain = file;
    if (file.startsWith("CWS")) {
        const uLong length = uchar(file[4]) | uchar(file[5]) << 8 | uchar(file[6]) << 16 | uLong(uchar(file[7])) << 24;
        QByteArray body(qsizetype(length) - 8, Qt::Uninitialized);
        uLongf size = uLongf(body.size());
        if (uncompress(reinterpret_cast<Bytef *>(body.data()), &size, reinterpret_cast<const Bytef *>(file.constData() + 8),
                       uLong(file.size() - 8)) != Z_OK)
            return "?";
        plain = file.left(8) + body;
    }
    const int rectBits = uchar(plain[8]) >> 3;
    qsizetype at = 8 + (5 + 4 * rectBits + 7) / 8 + 4;
    while (at + 2 <= plain.size()) {
        const int header = uchar(plain[at]) | uchar(plain[at + 1]) << 8;
        qsizetype length = header & 0x3F;
        at += 2;
        if (length == 0x3F && at + 4 <= plain.size()) {
            length = qsizetype(uchar(plain[at]) | uchar(plain[at + 1]) << 8 | uchar(plain[at + 2]) << 16 |
                               quint32(uchar(plain[at + 3])) << 24);
            at += 4;
        }
        switch (header >> 6) {
        case 20: return "DefineBitsLossless";
        case 21: return "DefineBitsJPEG2";
        case 36: return "DefineBitsLossless2";
        case 0: return "none";
        }
        at += length;
    }
    return "?";
}

const char *verdict(double ratio, double goal)
{
    return ratio <= goal ? "met" : "missed";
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
    const qsizetype noisyGif = pictureNamed("noisy.gif");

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
    struct Job {
        QByteArray what;
        Command tool, floor;
        int pairs;
        double goal;
    };
    const std::vector<Job> jobs = {
        {"button of the small JPEG (" + QByteArray::number(QFileInfo(pictures[smallJpeg].file).size()) + " B)",
         {tool, buttonFile(smallJpeg), "small.swf"},
         {"cp", pictureFile(smallJpeg), "small.copy"},
         pairs,
         3.0},
        {"button of the noisy 1000 x 1000 GIF (" + QByteArray::number(QFileInfo(pictures[noisyGif].file).size()) + " B)",
         {tool, buttonFile(noisyGif), "noisy.swf"},
         {"cp", pictureFile(noisyGif), "noisy.copy"},
         pairs,
         12.0},
        {"--batch of 500 buttons of the small JPEG",
         {tool, "--batch", "batch.txt"},
         {REPLACE_FLOOR, pictureFile(smallJpeg), "floor.txt"},
         batchPairs,
         1.5},
    };

    std::printf("\nWhole process: tollendar-make against the least the same job needs, run alternately in pairs; "
                "medians of the pairs.\n\n| job | tollendar-make | ms | floor | ms | ratio of the medians | "
                "median of the pair ratios | pairs | goal |\n|---|---|---|---|---|---|---|---|---|\n");
    std::fflush(stdout);
    double batchMs = 0, singleMs = 0;
    for (const Job &job : jobs) {
        const Paired result = paired(job.tool, job.floor, job.pairs);
        const double ratio = result.tool / result.floor;
        std::printf("| %s | %s | %.2f | %s | %.2f | %.2f | %.2f | %d | at most %.1f: %s |\n", job.what.constData(),
                    shown(job.tool).constData(), result.tool, shown(job.floor).constData(), result.floor, ratio,
                    result.pairRatio, job.pairs, job.goal, verdict(ratio, job.goal));
        std::fflush(stdout);
        if (job.tool.size() == 3 && job.tool[1] == "--batch")
            batchMs = result.tool;
        else if (singleMs == 0)
            singleMs = result.tool;
    }
    std::printf("\nIn the batch one button takes %.3f ms; alone, with its own process, %.2f ms.\n",
                batchMs / BatchButtons, singleMs);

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
            stageMs[k].push_back(runOnce(stages[k].second));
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

    std::printf("\nBytes of the button of each of the bench's five pictures (tollendar-make, default options):\n\n"
                "| picture | picture bytes | button bytes | form | bitmap tag |\n|---|---|---|---|---|\n");
    for (qsizetype i = 0; i < qsizetype(pictures.size()); ++i) {
        const QString swf = QFileInfo(pictures[std::size_t(i)].file).fileName() + QStringLiteral(".swf");
        runOnce({tool, buttonFile(i), QFile::encodeName(swf)});
        const QByteArray file = readBytes(swf);
        std::printf("| %s | %lld | %lld | %s | %s |\n", pictures[std::size_t(i)].name,
                    (long long)QFileInfo(pictures[std::size_t(i)].file).size(), (long long)file.size(),
                    file.left(3).constData(), bitmapTagOf(file));
    }
    return 0;
}
