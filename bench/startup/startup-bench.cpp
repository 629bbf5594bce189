// Time from process start to the first shown window, for tollendar and for a
// minimal Qt main window, alternating, 10 runs each; prints the medians and
// their ratios, the one against the window with a menu bar beside its goal.
#include "../goals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double timeToShown(const QString &program, const QStringList &arguments = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Both programs get the probe that reports the shown window and ends them.
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(SHOWN_PROBE));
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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const int runs = 10;
    std::vector<double> tollendar;
    std::vector<double> empty;
    std::vector<double> menu;
    const QString program = QStringLiteral(TOLLENDAR_PROGRAM);
    const QString minimal = QStringLiteral(MINIMAL_PROGRAM);
    const QStringList withMenu = {QStringLiteral("menu")};
    // One unmeasured run each, so that all start from a warm file cache.
    timeToShown(program);
    timeToShown(minimal);
    timeToShown(minimal, withMenu);
    for (int i = 0; i < runs; ++i) {
        tollendar.push_back(timeToShown(program));
        empty.push_back(timeToShown(minimal));
        menu.push_back(timeToShown(minimal, withMenu));
    }
    const double t = median(tollendar);
    const double e = median(empty);
    const double m = median(menu);
    std::printf("start-up to first shown window, median of %d runs:\n", runs);
    std::printf("  tollendar                      %8.1f ms\n", t);
    std::printf("  empty main window              %8.1f ms   ratio %5.2f\n", e, t / e);
    std::printf("  main window, menu bar, label   %8.1f ms   ratio %5.2f (goal %s)\n", m, t / m,
                benchgoals::atMost(t / m, benchgoals::StartupRatio).constData());
    return 0;
}
