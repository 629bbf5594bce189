// Writes the payment button for each of the bench's pictures and holds its
// bytes to the goal (at or below the peer's rule on the same movie); beside
// them, the time in this process against the floor of copying the picture
// file, and peak memory, as figures. Each picture runs in a child process of
// its own so that the memory peaks are separate.
//
//   run-benchmarks            make the pictures in a temporary folder, run all
//   run-benchmarks --one PICTURE FOLDER   (child) one picture, files written in FOLDER
//   run-benchmarks --pictures FOLDER      only make the pictures

#include "goals.h"
#include "pictures.h"
#include "output/buttonwriter.h"
#include "swf/picture.h"
#include "swf/producer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using benchpictures::fixedRecord;
using benchpictures::makePictures;

// The peak resident size of this process since it started. VmHWM belongs to
// the program's own address space; ru_maxrss would carry over the parent's
// peak through fork and exec.
long peakMemoryKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').first().toLong();
    }
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int runOne(const QString &picture, const QString &folder)
{
    const QDir dir(folder);
    const QString output = dir.filePath(QFileInfo(picture).completeBaseName() + QStringLiteral(".swf"));
    const QString copy = dir.filePath(QFileInfo(picture).completeBaseName() + QStringLiteral(".copy"));
    tollendar::ButtonSettings settings = fixedRecord();
    settings.But_Name = picture;
    const swf::Picture header = swf::loadPicture(picture);
    const QSize size(header.width, header.height);
    const qsizetype pictureBytes = QFileInfo(picture).size();

    const int repeats = int(std::clamp<qsizetype>(200'000'000 / std::max<qsizetype>(pictureBytes, 1), 5, 200));
    // Per round: the button to a new file, the button over the previous one,
    // and the floor (the picture's bytes read and written to a new file).
    std::vector<double> button, replacing, floor;
    auto elapsed = [](Clock::time_point start) {
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    for (int i = 0; i < repeats; ++i) {
        QFile::remove(output);
        auto start = Clock::now();
        tollendar::writePaymentButton(settings, size, output);
        button.push_back(elapsed(start));

        start = Clock::now();
        tollendar::writePaymentButton(settings, size, output);
        replacing.push_back(elapsed(start));

        QFile::remove(copy);
        start = Clock::now();
        {
            QFile in(picture);
            QFile out(copy);
            if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
                qFatal("floor: cannot open files");
            const QByteArray bytes = in.readAll();
            if (out.write(bytes) != bytes.size())
                qFatal("floor: cannot write");
        }
        floor.push_back(elapsed(start));
    }
    const long peakKiB = peakMemoryKiB();

    QFile result(output);
    if (!result.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(output));
    const QByteArray file = result.readAll();
    const qsizetype peer = benchpictures::peerRuleBytes(file);

    std::printf("%.4f %.4f %.4f %.4f %lld %lld %lld %ld %s %.4f\n", median(button),
                *std::min_element(button.begin(), button.end()), median(floor),
                *std::min_element(floor.begin(), floor.end()), (long long)file.size(), (long long)pictureBytes,
                (long long)peer, peakKiB, file.left(3).constData(), median(replacing));
    QFile::remove(copy);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--one"))
        return runOne(args[2], args[3]);
    if (args.size() == 3 && args[1] == QLatin1String("--pictures")) { // for profiling by hand
        (void)makePictures(QDir(args[2]));
        return 0;
    }

    QTemporaryDir dir;
    if (!dir.isValid())
        qFatal("no temporary folder");
    std::printf("Making the pictures...\n");
    std::fflush(stdout);
    const auto cases = makePictures(QDir(dir.path()));

    std::printf("\nBytes: the goal is %s (a lossless bitmap's pixels at level 9, the movie CWS at level 9 where "
                "smaller, applied to the same movie). Times in this process and memory are figures, without a goal.\n\n"
                "| picture | picture bytes | button bytes | form | peer's rule | bytes goal | "
                "button ms, new file (median / min) | floor ms (median / min) | ratio | replacing ms | ratio | "
                "peak RSS MiB |\n|---|---|---|---|---|---|---|---|---|---|---|---|\n",
                benchgoals::BytesGoal);
    std::fflush(stdout);
    int failures = 0;
    for (const auto &c : cases) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--one"), c.file, dir.path()});
        child.waitForFinished(-1);
        const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split(' ');
        if (child.exitCode() != 0 || f.size() != 10) {
            std::printf("| %s | failed: %s |\n", c.name, child.readAllStandardError().constData());
            ++failures;
            continue;
        }
        const double buttonMedian = f[0].toDouble(), buttonMin = f[1].toDouble();
        const double floorMedian = f[2].toDouble(), floorMin = f[3].toDouble();
        const long long written = f[4].toLongLong(), picture = f[5].toLongLong(), peer = f[6].toLongLong();
        const double peakMiB = f[7].toDouble() / 1024.0;
        const double replacingMedian = f[9].toDouble();
        std::printf("| %s | %lld | %lld | %s | %lld | %s | %.3f / %.3f | %.3f / %.3f | %.2f | %.3f | %.2f | %.1f |\n",
                    c.name, picture, written, f[8].constData(), peer,
                    benchgoals::verdict(peer >= 0 && written <= peer), buttonMedian, buttonMin, floorMedian,
                    floorMin, buttonMedian / floorMedian, replacingMedian, replacingMedian / floorMedian, peakMiB);
        std::fflush(stdout);
    }
    return failures ? 1 : 0;
}
