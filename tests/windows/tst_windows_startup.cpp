// Windows only: the program started with command lines as Windows hands them
// over (GetCommandLineW), through the program's own main() and WinMain() with
// a probe that reports what the shown window holds.
#include "tests/testfiles.h"

#include <QDir>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

namespace {

struct Started {
    bool finished = false;
    int exitCode = -1;
    QMap<QString, QString> report;
};

// Starts the probe with exactly this command line, whatever program path it
// names, in the given working folder.
Started startWith(const QString &commandLine, const QString &workingFolder)
{
    const QString probe = QDir::toNativeSeparators(QStringLiteral(TOLLENDAR_STARTUP_PROBE));
    std::vector<wchar_t> line(commandLine.size() + 1, L'\0'); // CreateProcessW may write into it
    commandLine.toWCharArray(line.data());
    const std::wstring application = probe.toStdWString();

    const testfiles::Finished run = testfiles::runProgram(
        probe, {}, workingFolder, {.prepare = [&](QProcess &process) {
            process.setCreateProcessArgumentsModifier([&](QProcess::CreateProcessArguments *arguments) {
                arguments->applicationName = application.c_str();
                arguments->arguments = line.data();
            });
        }});
    Started started;
    started.finished = run.finished;
    started.exitCode = run.exitCode;
    for (const QString &entry : run.out.split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype equals = entry.indexOf(u'=');
        if (equals > 0)
            started.report.insert(entry.left(equals), entry.mid(equals + 1).trimmed());
    }
    return started;
}

QString native(const QString &path) { return QDir::toNativeSeparators(path); }

} // namespace

class WindowsStartup : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString root_;      // native, no separator at the end
    QSize stockSize_;   // of the stock picture egold1.jpg

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        root_ = native(QDir(dir_.path()).canonicalPath());
        const QDir root(dir_.path());
        // Two program folders holding the stock picture and the placeholder,
        // one with a dot and a blank in its name, and a folder of button files.
        for (const char *folder : {"Tollendar", "Shop Tools.v2/Tollendar"}) {
            QVERIFY(root.mkpath(QLatin1String(folder)));
            for (const char *picture : {"egold1.jpg", "NoImage.jpg"})
                QVERIFY(QFile::copy(QStringLiteral(TOLLENDAR_BIN_DIR "/") + QLatin1String(picture),
                                    root.filePath(QLatin1String(folder) + u'/' + QLatin1String(picture))));
        }
        QVERIFY(root.mkpath(QStringLiteral("shop")));
        QStringList values(13);
        values[0] = QStringLiteral("Café ✓ 金");
        values[12] = QStringLiteral("egold1.jpg");
        QByteArray file;
        for (const QString &value : values)
            file += value.toUtf8() + "\r\n";
        QVERIFY(testfiles::writeFile(root.filePath(QStringLiteral("shop/b.tnd")), file));
        stockSize_ = QImageReader(QStringLiteral(TOLLENDAR_BIN_DIR "/egold1.jpg")).size();
        QVERIFY(stockSize_.isValid());
    }

    // The window is made in a single-threaded apartment, as the shell's
    // dialogs need, and the program ends with 0.
    void apartmentBeforeTheWindow()
    {
        const Started started = startWith(QStringLiteral("\"%1\\Tollendar\\tollendar.exe\"").arg(root_), root_);
        QVERIFY(started.finished);
        QCOMPARE(started.exitCode, 0);
        QVERIFY(started.report.value(QStringLiteral("apartment")).contains(QLatin1String("single-threaded")));
    }

    void commandLineOpensTheButtonFile_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<QString>("workingFolder"); // relative to the test folder
        QTest::addColumn<QString>("myPath");        // relative to the test folder
        QTest::addColumn<QString>("butName");       // "@" stands for the test folder
        const QString file = QStringLiteral("\"@\\shop\\b.tnd\"");
        QTest::newRow("expected form") << "\"@\\Tollendar\\tollendar.exe\" " + file << "shop"
                                       << "Tollendar\\" << "@\\Tollendar\\egold1.jpg";
        QTest::newRow("dot and blank in a folder") << "\"@\\Shop Tools.v2\\Tollendar\\tollendar.exe\" " + file << "shop"
                                                   << "Shop Tools.v2\\Tollendar\\" << "@\\Shop Tools.v2\\Tollendar\\egold1.jpg";
        QTest::newRow("unquoted program path") << "@\\Tollendar\\tollendar.exe " + file << "shop"
                                               << "Tollendar\\" << "@\\Tollendar\\egold1.jpg";
        QTest::newRow("blanks around the argument") << "\"@\\Tollendar\\tollendar.exe\"    " + file + "   " << "shop"
                                                    << "Tollendar\\" << "@\\Tollendar\\egold1.jpg";
        // Typed in a console in the program's folder: the folder is that one, in full.
        QTest::newRow("bare program path") << "tollendar.exe " + file << "Tollendar"
                                           << "Tollendar\\" << "egold1.jpg";
        QTest::newRow("relative program path") << "Tollendar\\tollendar.exe " + file << "."
                                               << "Tollendar\\" << "@\\Tollendar\\egold1.jpg";
    }

    void commandLineOpensTheButtonFile()
    {
        QFETCH(QString, commandLine);
        QFETCH(QString, workingFolder);
        QFETCH(QString, myPath);
        QFETCH(QString, butName);
        const Started started = startWith(commandLine.replace(u'@', root_), root_ + u'\\' + workingFolder);
        QVERIFY(started.finished);
        QCOMPARE(started.exitCode, 0);
        const auto &report = started.report;
        QVERIFY2(!report.contains(QStringLiteral("dialog")), qPrintable(report.value(QStringLiteral("dialog"))));
        QCOMPARE(report.value(QStringLiteral("productname")), QStringLiteral("Café ✓ 金"));
        QCOMPARE(report.value(QStringLiteral("MyPath")), root_ + u'\\' + myPath);
        QCOMPARE(report.value(QStringLiteral("openFileDialog1")), root_ + QStringLiteral("\\shop\\b.tnd"));
        QCOMPARE(report.value(QStringLiteral("But_Name")), butName.replace(u'@', root_));
        QCOMPARE(report.value(QStringLiteral("pictureBox2")),
                 QStringLiteral("%1x%2").arg(stockSize_.width()).arg(stockSize_.height()));
    }

    // A button file that does not exist: the Open dialog, and the folder the
    // program started in stays its folder.
    void missingButtonFileShowsTheOpenDialog()
    {
        const Started started =
            startWith(QStringLiteral("\"%1\\Tollendar\\tollendar.exe\" \"%1\\shop\\none.tnd\"").arg(root_), root_ + "\\shop");
        QVERIFY(started.finished);
        QCOMPARE(started.exitCode, 0);
        QCOMPARE(started.report.value(QStringLiteral("dialog")), QStringLiteral("openFileDialog1"));
        QCOMPARE(started.report.value(QStringLiteral("MyPath")), root_ + QStringLiteral("\\shop\\"));
        QCOMPARE(started.report.value(QStringLiteral("openFileDialog1")), QString());
    }

    // Started at the root of a drive, the program folder is that root with one backslash.
    void driveRootAsProgramFolder()
    {
        const QString drive = root_.left(3); // e.g. "C:\"
        QVERIFY2(drive.endsWith(QStringLiteral(":\\")), qPrintable(drive));
        const Started started = startWith(QStringLiteral("\"%1\\Tollendar\\tollendar.exe\"").arg(root_), drive);
        QVERIFY(started.finished);
        QCOMPARE(started.exitCode, 0);
        QCOMPARE(started.report.value(QStringLiteral("MyPath")), drive);
    }
};

QTEST_GUILESS_MAIN(WindowsStartup)
#include "tst_windows_startup.moc"
