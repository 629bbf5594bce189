// The program itself: main and WinMain start the window, run the event loop
// until the window closes, and return 0.
#include <QDir>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <utility>

class Program : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    // Set (or, with a null value, removed) for the next start.
    QList<std::pair<QString, QString>> environmentChanges;

    // Runs tollendar in the temporary folder; the shown probe it loads
    // reports its shown window and ends it.
    QProcess *start(const QStringList &arguments, bool offscreen = true)
    {
        auto *process = new QProcess(this);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (offscreen)
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("shownprobe"));
        // The program's folder holds the plug-ins of a desktop only; the
        // offscreen platform comes from the Qt the tests are built with.
        environment.insert(QStringLiteral("QT_PLUGIN_PATH"),
                           QLibraryInfo::path(QLibraryInfo::PluginsPath) + QDir::listSeparator()
                               + QStringLiteral(TOLLENDAR_SHOWN_PROBE_PATH));
        for (const auto &[name, value] : std::as_const(environmentChanges)) {
            if (value.isNull())
                environment.remove(name);
            else
                environment.insert(name, value);
        }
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

    void withoutADisplay_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("wayland");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("starts");
        QTest::newRow("neither is set") << QString() << QString() << QStringList() << false;
        QTest::newRow("both are empty") << "" << "" << QStringList() << false;
        QTest::newRow("a button file changes nothing") << QString() << QString() << QStringList{"shop.tnd"} << false;
        QTest::newRow("Qt's -platform option chooses one") << QString() << QString()
                                                          << QStringList{"-platform", "offscreen"} << true;
    }

    // Without any display Qt would abort with a core dump; the program says
    // why it cannot start and where to go instead.
    void withoutADisplay()
    {
#ifndef Q_OS_LINUX
        QSKIP("a display server is a matter of Linux desktops");
#else
        QFETCH(QString, display);
        QFETCH(QString, wayland);
        QFETCH(QStringList, arguments);
        QFETCH(bool, starts);
        environmentChanges = {{QStringLiteral("DISPLAY"), display},
                              {QStringLiteral("WAYLAND_DISPLAY"), wayland},
                              {QStringLiteral("QT_QPA_PLATFORM"), QString()}};
        QProcess *process = start(arguments, false);
        environmentChanges.clear();
        QVERIFY(process->waitForFinished(30000));
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        if (starts) {
            QCOMPARE(process->exitCode(), 0);
            return;
        }
        QCOMPARE(process->exitCode(), 1);
        QCOMPARE(QString::fromLocal8Bit(process->readAllStandardError()),
                 QStringLiteral("tollendar: no graphical display was found (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                                "start Tollendar in a desktop session, or use tollendar-make to make buttons without "
                                "a window\n"));
        QCOMPARE(process->readAllStandardOutput(), QByteArray());
#endif
    }
};

QTEST_GUILESS_MAIN(Program)
#include "tst_program.moc"
