// Times writing the payment button for five pictures against the floor of
// copying the picture file, and reports sizes and peak memory. Each picture
// runs in a child process of its own so that the memory peaks are separate.
//
//   run-benchmarks            make the pictures in a temporary folder, run all
//   run-benchmarks --one PICTURE FOLDER   (child) one picture, files written in FOLDER
//   run-benchmarks --pictures FOLDER      only make the pictures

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
#include <zlib.h>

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

QByteArray deflated(const QByteArray &raw)
{
    uLongf size = compressBound(uLong(raw.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(raw.constData()),
              uLong(raw.size()), Z_BEST_COMPRESSION);
    out.truncate(qsizetype(size));
    return out;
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

    // The same movie deflated, for the small-picture size goal.
    swf::SWFMovie movie(size.width(), size.height(), 1.0, swf::Rgb{255, 255, 255});
    const qsizetype written = QFileInfo(output).size();
    QFile result(output);
    result.open(QIODevice::ReadOnly);
    const QByteArray file = result.readAll();
    QByteArray plain = file;
    if (file.startsWith("CWS")) {
        plain = file.left(8);
        plain[0] = 'F';
        QByteArray body;
        const std::uint32_t length = std::uint8_t(file[4]) | std::uint8_t(file[5]) << 8 | std::uint8_t(file[6]) << 16 |
                                     std::uint32_t(std::uint8_t(file[7])) << 24;
        body.resize(length - 8);
        uLongf bodySize = uLongf(body.size());
        uncompress(reinterpret_cast<Bytef *>(body.data()), &bodySize,
                   reinterpret_cast<const Bytef *>(file.constData() + 8), uLong(file.size() - 8));
        plain += body;
    }
    const qsizetype compressedMovie = 8 + deflated(plain.mid(8)).size();

    std::printf("%.4f %.4f %.4f %.4f %lld %lld %lld %lld %lld %ld %s %.4f\n", median(button),
                *std::min_element(button.begin(), button.end()), median(floor),
                *std::min_element(floor.begin(), floor.end()), (long long)written, (long long)pictureBytes,
                (long long)plain.size(), (long long)compressedMovie, (long long)tollendar::encodedPaymentActions(settings).size(),
                peakKiB, file.left(3).constData(), median(replacing));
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

    std::printf("\n| picture | picture bytes | button bytes | (form) | same movie deflated | action list | "
                "button - picture - actions | button ms, new file (median / min) | floor ms (median / min) | ratio | "
                "replacing ms | ratio | "
                "peak RSS MiB | memory goal MiB | goals missed |\n|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    std::fflush(stdout);
    int failures = 0;
    for (const auto &c : cases) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--one"), c.file, dir.path()});
        child.waitForFinished(-1);
        const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split(' ');
        if (child.exitCode() != 0 || f.size() != 12) {
            std::printf("| %s | failed: %s |\n", c.name, child.readAllStandardError().constData());
            ++failures;
            continue;
        }
        const double buttonMedian = f[0].toDouble(), buttonMin = f[1].toDouble();
        const double floorMedian = f[2].toDouble(), floorMin = f[3].toDouble();
        const long long written = f[4].toLongLong(), picture = f[5].toLongLong(), deflatedMovie = f[7].toLongLong();
        const long long actions = f[8].toLongLong();
        const double peakMiB = f[9].toDouble() / 1024.0;
        const double memoryGoal = 2.0 * picture / (1024.0 * 1024.0) + 32.0;
        const double replacingMedian = f[11].toDouble();
        QStringList missed;
        if (c.jpeg) {
            if (buttonMedian > 1.5 * floorMedian)
                missed << QStringLiteral("time");
            if (written > picture + actions + 80)
                missed << QStringLiteral("bytes");
            if (picture < 64 * 1024 && written > deflatedMovie)
                missed << QStringLiteral("deflated");
            if (peakMiB >= memoryGoal)
                missed << QStringLiteral("memory");
        } else if (written > picture) {
            missed << QStringLiteral("bytes");
        }
        const QByteArray missedText = (missed.isEmpty() ? QStringLiteral("none") : missed.join(QLatin1String(", "))).toUtf8();
        std::printf("| %s | %lld | %lld | %s | %lld | %lld | %lld | %.3f / %.3f | %.3f / %.3f | %.2f | %.3f | %.2f | "
                    "%.1f | %.1f | %s |\n",
                    c.name, picture, written, f[10].constData(), deflatedMovie, actions, written - picture - actions,
                    buttonMedian, buttonMin, floorMedian, floorMin, buttonMedian / floorMedian, replacingMedian,
                    replacingMedian / floorMedian, peakMiB, memoryGoal, missedText.constData());
        std::fflush(stdout);
    }
    std::printf("\nGoals: JPEG button time within 1.5 x the floor; JPEG button bytes at most picture + action "
                "list + 80 and, under 64 KiB, no larger than the same movie deflated; GIF button no larger than "
                "the GIF; peak memory for the 4000 x 4000 JPEG below 2 x its size + 32 MiB.\n");
    return failures ? 1 : 0;
}
