// Time from process start to the first shown window, for tollendar and for a
// minimal Qt main window, alternating, 10 runs each; prints the medians and
// their ratios. Then the same to the first painted frame, which the shown
// window is still waiting for: the start the user sees, whose ratio against
// the window with a menu bar stands beside its goal.
#include "../goals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

enum class Until { Shown, Painted };

double timeToShown(const QString &program, const QStringList &arguments = {}, Until until = Until::Shown)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Both programs get the probe that reports the shown window and ends them.
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(SHOWN_PROBE));
    if (until == Until::Painted)
        environment.insert(QStringLiteral("TOLLENDAR_SHOWN_PROBE_FRAME"), QStringLiteral("1"));
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    // tollendar's program folder is the folder it starts in.
    process.setWorkingDirectory(QStringLiteral(TOLLENDAR_BIN_DIR));
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    while (process.waitForReadyRead(30000)) {
        if (process.readAllStandardOutput().contains("shown")) {
            const double ms = clock.nsecsElapsed() / 1e6;
            process.waitForFinished(30000);
            return ms;
        }
    }
    std::fprintf(stderr, "startup-bench: %s never showed its window: %s\n", qPrintable(program),
                 process.readAllStandardError().constData());
    std::exit(1);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Medians {
    double tollendar;
    double empty;
    double menu;
};

Medians measure(Until until, int runs)
{
    const QString program = QStringLiteral(TOLLENDAR_PROGRAM);
    const QString minimal = QStringLiteral(MINIMAL_PROGRAM);
    const QStringList withMenu = {QStringLiteral("menu")};
    std::vector<double> tollendar;
    std::vector<double> empty;
    std::vector<double> menu;
    // One unmeasured run each, so that all start from a warm file cache.
    timeToShown(program, {}, until);
    timeToShown(minimal, {}, until);
    timeToShown(minimal, withMenu, until);
    for (int i = 0; i < runs; ++i) {
        tollendar.push_back(timeToShown(program, {}, until));
        empty.push_back(timeToShown(minimal, {}, until));
        menu.push_back(timeToShown(minimal, withMenu, until));
    }
    return {median(tollendar), median(empty), median(menu)};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const int runs = 10;
    const Medians shown = measure(Until::Shown, runs);
    std::printf("start-up to first shown window, median of %d runs:\n", runs);
    std::printf("  tollendar                      %8.1f ms\n", shown.tollendar);
    std::printf("  empty main window              %8.1f ms   ratio %5.2f\n", shown.empty, shown.tollendar / shown.empty);
    std::printf("  main window, menu bar, label   %8.1f ms   ratio %5.2f\n", shown.menu, shown.tollendar / shown.menu);
    const Medians painted = measure(Until::Painted, runs);
    std::printf("start-up to first painted frame, median of %d runs:\n", runs);
    std::printf("  tollendar                      %8.1f ms\n", painted.tollendar);
    std::printf("  empty main window              %8.1f ms   ratio %5.2f\n", painted.empty,
                painted.tollendar / painted.empty);
    std::printf("  main window, menu bar, label   %8.1f ms   ratio %5.2f (goal %s)\n", painted.menu,
                painted.tollendar / painted.menu,
                benchgoals::atMost(painted.tollendar / painted.menu, benchgoals::StartupRatio).constData());
    return 0;
}
