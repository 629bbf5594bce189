// The program itself: main and WinMain start the window, run the event loop
// until the window closes, and return 0.
#include <QDir>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class Program : public QObject {
    Q_OBJECT

    QTemporaryDir folder;

    // Runs tollendar in the temporary folder; the shown probe it loads
    // reports its shown window and ends it.
    QProcess *start(const QStringList &arguments)
    {
        auto *process = new QProcess(this);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("shownprobe"));
        // The program's folder holds the plug-ins of a desktop only; the
        // offscreen platform comes from the Qt the tests are built with.
        environment.insert(QStringLiteral("QT_PLUGIN_PATH"),
                           QLibraryInfo::path(QLibraryInfo::PluginsPath) + QDir::listSeparator()
                               + QStringLiteral(TOLLENDAR_SHOWN_PROBE_PATH));
        process->setProcessEnvironment(environment);
        process->setWorkingDirectory(folder.path());
        process->start(QStringLiteral(TOLLENDAR_PROGRAM), arguments);
        return process;
    }

private slots:
    void initTestCase() { QVERIFY(folder.isValid()); }

    void startsShowsTheWindowAndReturnsZero()
    {
        QProcess *process = start({});
        QVERIFY(process->waitForFinished(30000));
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(process->exitCode(), 0);
        QVERIFY(process->readAllStandardOutput().contains("shown"));
    }
};

QTEST_GUILESS_MAIN(Program)
#include "tst_program.moc"
