// Times writing the payment button for five pictures against the floor of
// copying the picture file, and reports sizes and peak memory. Each picture
// runs in a child process of its own so that the memory peaks are separate.
//
//   run-benchmarks            make the pictures in a temporary folder, run all
//   run-benchmarks --one PICTURE FOLDER   (child) one picture, files written in FOLDER
//   run-benchmarks --pictures FOLDER      only make the pictures

#include "output/buttonwriter.h"
#include "swf/picture.h"
#include "swf/producer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <gif_lib.h>
#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

tollendar::ButtonSettings fixedRecord()
{
    tollendar::ButtonSettings s;
    s.setTexts({"Gold Shop", "12.50", "1", "1", "1234567", "https://shop.example/thanks",
                "https://shop.example/cancel", "Madden 06 for Xbox 360", "Thank you!", "https://shop.example/ipn",
                "POST", "LINK", QString()});
    return s;
}

// A small linear congruential generator: the same pictures on every run.
struct Random {
    std::uint32_t state;
    std::uint32_t next()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
};

// Smooth colour fields with a little grain, as a photograph has.
QImage photoLike(int width, int height, std::uint32_t seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    Random random{seed};
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int grain = int(random.next() % 17) - 8;
            const int r = (x * 255 / width + (y / 37) * 9) & 0xFF;
            const int g = (y * 255 / height + ((x / 53) % 5) * 20) & 0xFF;
            const int b = ((x + y) * 128 / (width + height) + 64) & 0xFF;
            line[x] = qRgb(std::clamp(r + grain, 0, 255), std::clamp(g + grain, 0, 255), std::clamp(b + grain, 0, 255));
        }
    }
    return image;
}

bool writeJpeg(const QString &path, const QImage &image, int quality)
{
    QImageWriter writer(path, "jpeg");
    writer.setQuality(quality);
    return writer.write(image);
}

bool writeGif(const QString &path, int width, int height, int colorBits, const std::vector<GifByteType> &indices,
              int transparent)
{
    int error = 0;
    GifFileType *gif = EGifOpenFileName(path.toLocal8Bit().constData(), false, &error);
    if (!gif)
        return false;
    std::vector<GifColorType> colors(std::size_t(1) << colorBits);
    for (std::size_t i = 0; i < colors.size(); ++i)
        colors[i] = GifColorType{GifByteType(i * 37), GifByteType(255 - i * 11), GifByteType(i * 5 + 40)};
    ColorMapObject *map = GifMakeMapObject(int(colors.size()), colors.data());
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, width, height, colorBits, 0, map) == GIF_OK;
    if (ok && transparent >= 0) {
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, transparent};
        GifByteType extension[4];
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(EGifGCBToExtension(&control, extension)),
                              extension) == GIF_OK;
    }
    ok = ok && EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
    std::vector<GifByteType> row(static_cast<std::size_t>(width));
    for (int y = 0; ok && y < height; ++y) {
        std::copy_n(indices.begin() + std::ptrdiff_t(y) * width, width, row.begin());
        ok = EGifPutLine(gif, row.data(), width) == GIF_OK;
    }
    GifFreeMapObject(map);
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

struct PictureCase {
    const char *name;
    QString file;
    bool jpeg;
};

std::vector<PictureCase> makePictures(const QDir &dir)
{
    std::vector<PictureCase> cases;
    auto add = [&](const char *name, const char *file, bool ok) {
        if (!ok)
            qFatal("could not make %s", file);
        cases.push_back({name, dir.filePath(QLatin1String(file)), QByteArray(file).endsWith(".jpg")});
    };
    add("JPEG 96 x 47 q90", "small.jpg", writeJpeg(dir.filePath("small.jpg"), photoLike(96, 47, 1), 90));
    add("JPEG 1920 x 1080 q85", "hd.jpg", writeJpeg(dir.filePath("hd.jpg"), photoLike(1920, 1080, 2), 85));
    add("JPEG 4000 x 4000 q85", "big.jpg", writeJpeg(dir.filePath("big.jpg"), photoLike(4000, 4000, 3), 85));

    std::vector<GifByteType> small(125 * 65);
    for (int y = 0; y < 65; ++y)
        for (int x = 0; x < 125; ++x)
            small[y * 125 + x] = (x < 12 && y < 12) ? 0 : GifByteType(1 + ((x / 8 + y / 8) % 15));
    add("GIF 125 x 65, transparent corner", "small.gif", writeGif(dir.filePath("small.gif"), 125, 65, 4, small, 0));

    std::vector<GifByteType> noisy(1000 * 1000);
    Random random{4};
    for (auto &v : noisy)
        v = GifByteType(random.next() & 0xFF);
    add("GIF 1000 x 1000, noise", "noisy.gif", writeGif(dir.filePath("noisy.gif"), 1000, 1000, 8, noisy, -1));
    return cases;
}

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
        makePictures(QDir(args[2]));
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
