// The installed copy: `cmake --install` of this build into a temporary
// prefix, judged as a user and a packager meet it. The window is the
// installed program itself, started through the installed launcher (or the
// desktop entry's Exec line) in a new home folder under Qt's offscreen
// platform, with a probe loaded into it from outside (tests/install/probe.cpp)
// that reports what it shows and does what a user would.
//
// With TOLLENDAR_INSTALLED_PREFIX set (tests/deb/check-package), the same
// checks judge an installation made elsewhere, the Debian package unpacked
// into a temporary root: then nothing is installed here, the manual pages
// are compressed and the licence is in the copyright file.

#include "files/buttonfile.h"
#include "files/defaultsfile.h"
#include "settings/buttonsettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <unistd.h>

#include "tests/testfiles.h"

namespace {

const QString ButtonType = QStringLiteral("application/x-tollendar-button");

// Every file the window and the tool expect beside themselves.
QStringList programFiles()
{
    QStringList names = {QStringLiteral("NoImage.jpg")};
    for (int n = 1; n <= 18; ++n)
        names << QStringLiteral("egold%1.jpg").arg(n);
    for (int n = 13; n <= 21; ++n)
        names << QStringLiteral("sp%1.jpg").arg(n);
    names << QStringLiteral("egold.chm") << QStringLiteral("tollendarinflash.pdf");
    return names;
}

QString canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

// What a link holds, as written (QFileInfo only gives it made absolute).
QString linkText(const QString &path)
{
    QByteArray buffer(4096, '\0');
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), buffer.data(), size_t(buffer.size()));
    return length < 0 ? QString() : QFile::decodeName(buffer.left(length));
}

QString pictureSize(const QString &path)
{
    const QSize size = QImageReader(path).size();
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

struct Finished {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    QMultiMap<QString, QString> lines; // the probe's key=value lines

    QString value(const QString &key) const { return lines.value(key); }
};

// Runs program to its end, its output as written.
Finished run(const QString &program, const QStringList &arguments, const QString &folder = {},
             const std::optional<QProcessEnvironment> &environment = {})
{
    const testfiles::Finished done =
        testfiles::runProgram(program, arguments, folder, {.environment = environment, .bytes = true});
    Finished result{done.exitCode, done.outBytes, done.errBytes, {}};
    for (const QByteArray &line : result.out.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            result.lines.insert(QString::fromUtf8(line.left(equals)), QString::fromUtf8(line.mid(equals + 1)));
    }
    return result;
}

// A button file as the window saves it.
void writeButton(const QString &path, const QString &product, const QString &picture)
{
    tollendar::ButtonSettings settings;
    settings.productname = product;
    settings.But_Name = picture;
    QDir().mkpath(QFileInfo(path).absolutePath());
    tollendar::writeButtonFile(path, settings);
}

} // namespace

class TestInstall : public QObject {
    Q_OBJECT

    QTemporaryDir root;
    QString prefix;
    bool packaged = false; // the Debian package's tree rather than cmake --install's
    QString stubs; // a stand-in for the desktop's opener, so that no browser starts

    QString installed(const QString &relative) const { return prefix + QLatin1Char('/') + relative; }
    static QString bin() { return QStringLiteral(TOLLENDAR_INSTALL_BINDIR); }
    static QString programs() { return QStringLiteral(TOLLENDAR_INSTALL_LIBEXECDIR "/tollendar"); }
    static QString files() { return QStringLiteral(TOLLENDAR_INSTALL_DATADIR "/tollendar"); }
    static QString data() { return QStringLiteral(TOLLENDAR_INSTALL_DATADIR); }
    static QString doc() { return QStringLiteral(TOLLENDAR_INSTALL_DOCDIR); }

    // A manual page as installed: the package compresses it.
    QString manualPage(const QString &name) const
    {
        return QStringLiteral(TOLLENDAR_INSTALL_MANDIR "/man1/") + name + (packaged ? QStringLiteral(".1.gz") : QStringLiteral(".1"));
    }

    QString newFolder(const QString &name) const
    {
        const QString path = root.filePath(name);
        QDir(path).removeRecursively();
        QDir().mkpath(path);
        return canonical(path);
    }

    // The desktop's environment: a home folder, XDG_DATA_HOME as given (a
    // null text: unset), the installation's bin on PATH.
    QProcessEnvironment environment(const QString &home, const QString &dataHome, const QString &base) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString &name : environment.keys())
            if (name.startsWith(QLatin1String("TOLLENDAR_")) || name.startsWith(QLatin1String("XDG_")))
                environment.remove(name);
        environment.insert(QStringLiteral("HOME"), home);
        if (!dataHome.isNull())
            environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        environment.insert(QStringLiteral("PATH"), stubs + QLatin1Char(':') + base + QLatin1Char('/') + bin() +
                                                       QLatin1Char(':') + qEnvironmentVariable("PATH"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QT_PLUGIN_PATH"), QLibraryInfo::path(QLibraryInfo::PluginsPath));
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TOLLENDAR_PROBE));
        // A sanitizer build wants its run-time first; the probe is loaded before it.
        // The probe ends the window at once after Create Button, while the
        // desktop's opener it started still runs: the process object that
        // would go when the opener ends is still there, which is no leak of
        // a window that lives on (the window tests check for leaks).
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           qEnvironmentVariable("ASAN_OPTIONS") + QStringLiteral(":verify_asan_link_order=0:detect_leaks=0"));
        return environment;
    }

    // The Exec line of the installed desktop entry, as the desktop runs it:
    // the field code %f replaced by the file, or dropped without one.
    QStringList execLine(const QString &file) const
    {
        QSettings entry(installed(data() + QStringLiteral("/applications/tollendar.desktop")), QSettings::IniFormat);
        QStringList words = entry.value(QStringLiteral("Desktop Entry/Exec")).toString().split(QLatin1Char(' '));
        QStringList command;
        for (const QString &word : words) {
            if (word == QLatin1String("%f")) {
                if (!file.isEmpty())
                    command << file;
            } else {
                command << word;
            }
        }
        return command;
    }

    // Starts a command of the installation (its first word looked up on the
    // environment's PATH, as a desktop does) in the folder given.
    Finished start(QStringList command, const QString &folder, const QProcessEnvironment &environment,
                   const QMap<QString, QString> &probe = {})
    {
        QProcessEnvironment withProbe = environment;
        for (auto it = probe.begin(); it != probe.end(); ++it)
            withProbe.insert(it.key(), it.value());
        const QString program =
            QStandardPaths::findExecutable(command.takeFirst(), environment.value(QStringLiteral("PATH")).split(QLatin1Char(':')));
        return run(program, command, folder, withProbe);
    }

    // The tool of an installation, in a folder of its own with a button file
    // that names a stock picture bare.
    void checkToolFindsStockPictures(const QString &base)
    {
        const QString work = newFolder(QStringLiteral("tool-work"));
        writeButton(work + QStringLiteral("/shop.tnd"), QStringLiteral("Shop"), QStringLiteral("egold3.jpg"));
        const Finished made = run(base + QLatin1Char('/') + bin() + QStringLiteral("/tollendar-make"),
                                  {QStringLiteral("shop.tnd"), QStringLiteral("shop.swf")}, work);
        QVERIFY2(made.exitCode == 0, made.err.constData());
        QVERIFY(QFileInfo(work + QStringLiteral("/shop.swf")).size() > 0);
    }

    // The window of an installation started as the desktop menu starts it,
    // a stock picture typed, Create Button with "Use this button as Default".
    void checkFirstStart(const QString &base, bool fromDesktopEntry, const QString &dataHome, const QString &expectedFolder,
                         const QString &home)
    {
        const QString site = newFolder(QStringLiteral("site"));
        const QStringList command =
            fromDesktopEntry ? execLine(QString()) : QStringList{base + QLatin1Char('/') + bin() + QStringLiteral("/tollendar")};
        const Finished run = start(command, home, environment(home, dataHome, base),
                                   {{QStringLiteral("TOLLENDAR_PROBE_PICTURE"), QStringLiteral("egold3.jpg")},
                                    {QStringLiteral("TOLLENDAR_PROBE_SAVE"), site + QStringLiteral("/shop.swf")}});
        QVERIFY2(run.exitCode == 0, run.out + run.err);
        QVERIFY2(run.lines.contains(QStringLiteral("done")), run.out + run.err);
        QVERIFY2(!run.lines.contains(QStringLiteral("error")), qPrintable(run.lines.values(QStringLiteral("error")).join('\n')));
        QVERIFY2(!run.lines.contains(QStringLiteral("dialog")), run.out);

        // Started in the per-user folder, which links every installed file.
        QCOMPARE(run.value(QStringLiteral("cwd")), expectedFolder);
        for (const QString &name : programFiles()) {
            const QFileInfo link(expectedFolder + QLatin1Char('/') + name);
            QVERIFY2(link.isSymLink(), qPrintable(name));
            QCOMPARE(link.canonicalFilePath(), canonical(base + QLatin1Char('/') + files() + QLatin1Char('/') + name));
        }
        // The typed stock name shows that picture at its size.
        QCOMPARE(run.value(QStringLiteral("typed")), pictureSize(base + QLatin1Char('/') + files() + QStringLiteral("/egold3.jpg")));

        // Create Button wrote the button and, with the option ticked, the
        // defaults into the per-user folder, not beside the program.
        QCOMPARE(run.value(QStringLiteral("saving")), site + QStringLiteral("/shop.swf"));
        QVERIFY(QFileInfo(site + QStringLiteral("/shop.swf")).size() > 0);
        QVERIFY(QFileInfo::exists(site + QStringLiteral("/demobutton.htm")));
        const QString defaults = expectedFolder + QStringLiteral("/defaults.tnd");
        QVERIFY2(QFileInfo::exists(defaults), qPrintable(QDir(expectedFolder).entryList(QDir::Files).join(' ')));
        QCOMPARE(tollendar::readDefaultsFile(defaults).But_Name, QStringLiteral("egold3.jpg"));
        QVERIFY(!QFileInfo::exists(base + QLatin1Char('/') + programs() + QStringLiteral("/defaults.tnd")));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(root.isValid());
        stubs = newFolder(QStringLiteral("stubs"));
        QVERIFY(testfiles::writeFile(stubs + QStringLiteral("/xdg-open"), "#!/bin/sh\nexit 0\n"));
        QFile(stubs + QStringLiteral("/xdg-open")).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        const QString given = qEnvironmentVariable("TOLLENDAR_INSTALLED_PREFIX");
        if (!given.isEmpty()) {
            packaged = true;
            prefix = canonical(given);
            QVERIFY2(QFileInfo(prefix).isDir(), qPrintable(given));
            return;
        }
        for (const char *dir : {TOLLENDAR_INSTALL_BINDIR, TOLLENDAR_INSTALL_LIBEXECDIR, TOLLENDAR_INSTALL_DATADIR})
            if (QDir::isAbsolutePath(QLatin1String(dir)))
                QSKIP("the installation folders are absolute: nothing to install into a temporary prefix");
        prefix = canonical(root.path()) + QStringLiteral("/prefix");

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DESTDIR"));
        const Finished done = run(QStringLiteral(TOLLENDAR_CMAKE),
                                  {QStringLiteral("--install"), QStringLiteral(TOLLENDAR_BUILD_DIR), QStringLiteral("--prefix"), prefix},
                                  {}, environment);
        QVERIFY2(done.exitCode == 0, done.out + done.err);
    }

    void installsEveryFile_data()
    {
        QTest::addColumn<QString>("path");
        const QStringList paths = {
            bin() + QStringLiteral("/tollendar"),
            bin() + QStringLiteral("/tollendar-make"),
            programs() + QStringLiteral("/tollendar"),
            programs() + QStringLiteral("/tollendar-make"),
            data() + QStringLiteral("/applications/tollendar.desktop"),
            data() + QStringLiteral("/mime/packages/tollendar.xml"),
            manualPage(QStringLiteral("tollendar")),
            manualPage(QStringLiteral("tollendar-make")),
        };
        for (const QString &path : paths)
            QTest::newRow(qPrintable(path)) << path;
        const QStringList docs = packaged ? QStringList{QStringLiteral("copyright"), QStringLiteral("changelog.Debian.gz"),
                                                        QStringLiteral("README.md.gz")}
                                          : QStringList{QStringLiteral("LICENSE"), QStringLiteral("README.md")};
        for (const QString &name : docs)
            QTest::newRow(qPrintable(name)) << doc() + QLatin1Char('/') + name;
        for (const QString &name : programFiles())
            QTest::newRow(qPrintable(name)) << files() + QLatin1Char('/') + name;
        for (int size : {16, 32, 48, 64, 128, 256})
            QTest::addRow("icon %d", size) << data() + QStringLiteral("/icons/hicolor/%1x%1/apps/tollendar.png").arg(size);
    }

    void installsEveryFile()
    {
        QFETCH(QString, path);
        QVERIFY2(QFileInfo(installed(path)).isFile(), qPrintable(installed(path)));
    }

    void installsTheBuildsFiles()
    {
        // The program's files as the build made them; the licence as written.
        // The help documents carry the date of the build that made them (a
        // package build's is its changelog's), so the package's are known
        // by their kind.
        const QMap<QString, QByteArray> dated = {{QStringLiteral("egold.chm"), "ITSF"},
                                                 {QStringLiteral("tollendarinflash.pdf"), "%PDF-"}};
        for (const QString &name : programFiles()) {
            const QByteArray bytes = testfiles::readFile(installed(files() + QLatin1Char('/') + name));
            if (packaged && dated.contains(name))
                QVERIFY2(bytes.size() > 1000 && bytes.startsWith(dated.value(name)), qPrintable(name));
            else
                QVERIFY2(bytes == testfiles::readFile(QStringLiteral(TOLLENDAR_BIN_DIR "/") + name), qPrintable(name));
        }
        const QByteArray license = testfiles::readFile(QStringLiteral(TOLLENDAR_SOURCE_DIR "/LICENSE"));
        QVERIFY(license.contains("the Tollendar developers"));
        if (!packaged) {
            QCOMPARE(testfiles::readFile(installed(doc() + QStringLiteral("/LICENSE"))), license);
            return;
        }
        // The package has the licence only in its copyright file, whose
        // Expat paragraph holds the text line for line, indented by one blank.
        QVERIFY(!QFileInfo::exists(installed(doc() + QStringLiteral("/LICENSE"))));
        const QByteArray copyright = testfiles::readFile(installed(doc() + QStringLiteral("/copyright")));
        QVERIFY(copyright.startsWith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"));
        QVERIFY(copyright.contains("\nCopyright: 2026 the Tollendar developers\nLicense: Expat\n"));
        const QList<QByteArray> lines = license.split('\n');
        const qsizetype from = lines.indexOf("Permission is hereby granted, free of charge, to any person obtaining a copy");
        QVERIFY(from > 0);
        QByteArray text = "\nLicense: Expat\n";
        for (qsizetype i = from; i < lines.size(); ++i)
            text += lines[i].isEmpty() ? QByteArray(i + 1 < lines.size() ? " .\n" : "") : " " + lines[i] + "\n";
        QVERIFY2(copyright.endsWith(text), copyright.constData());
    }

    void programsFolderLinksTheirFiles()
    {
        // Both programs look for their files beside themselves: the links
        // lead there, relative, so that the whole tree may be moved.
        for (const QString &name : programFiles()) {
            const QString link = installed(programs() + QLatin1Char('/') + name);
            QVERIFY2(QFileInfo(link).isSymLink(), qPrintable(link));
            QVERIFY2(QDir::isRelativePath(linkText(link)), qPrintable(linkText(link)));
            QCOMPARE(canonical(link), canonical(installed(files() + QLatin1Char('/') + name)));
        }
        const QString tool = installed(bin() + QStringLiteral("/tollendar-make"));
        QVERIFY(QFileInfo(tool).isSymLink());
        QVERIFY(QDir::isRelativePath(linkText(tool)));
        QCOMPARE(canonical(tool), canonical(installed(programs() + QStringLiteral("/tollendar-make"))));
        QVERIFY(QFileInfo(installed(bin() + QStringLiteral("/tollendar"))).isExecutable());
        QVERIFY(testfiles::readFile(installed(bin() + QStringLiteral("/tollendar"))).startsWith("#!/bin/sh\n"));
    }

    void installedToolFindsTheStockPictures() { checkToolFindsStockPictures(prefix); }

    void desktopEntryIsValid()
    {
        const QString entry = installed(data() + QStringLiteral("/applications/tollendar.desktop"));
        const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        QVERIFY2(!validator.isEmpty(), "desktop-file-validate is not installed (scripts/install-deps --test)");
        const Finished checked = run(validator, {entry});
        QVERIFY2(checked.exitCode == 0 && checked.out.isEmpty() && checked.err.isEmpty(), checked.out + checked.err);

        // It starts the launcher with the file, opens button files, and
        // shows the installed icon.
        QCOMPARE(execLine(QStringLiteral("FILE")), (QStringList{QStringLiteral("tollendar"), QStringLiteral("FILE")}));
        QSettings settings(entry, QSettings::IniFormat);
        QVERIFY(settings.value(QStringLiteral("Desktop Entry/MimeType")).toString().split(QLatin1Char(';')).contains(ButtonType));
        const QString icon = settings.value(QStringLiteral("Desktop Entry/Icon")).toString();
        QVERIFY(QFileInfo::exists(installed(data() + QStringLiteral("/icons/hicolor/48x48/apps/") + icon + QStringLiteral(".png"))));
    }

    void mimeTypeMatchesButtonFiles()
    {
        // The shared MIME database's own compiler reads the package, in a
        // data folder of its own that XDG_DATA_DIRS names.
        const QString dataFolder = newFolder(QStringLiteral("mime-data"));
        const QString database = dataFolder + QStringLiteral("/mime");
        QDir().mkpath(database + QStringLiteral("/packages"));
        QVERIFY(QFile::copy(installed(data() + QStringLiteral("/mime/packages/tollendar.xml")),
                            database + QStringLiteral("/packages/tollendar.xml")));
        const QString compiler = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
        QVERIFY2(!compiler.isEmpty(), "update-mime-database is not installed (scripts/install-deps --test)");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_DIRS"), dataFolder);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataFolder);
        const Finished compiled = run(compiler, {database}, {}, environment);
        QVERIFY2(compiled.exitCode == 0 && compiled.err.isEmpty(), compiled.err.constData());
        const QString globs = QString::fromUtf8(testfiles::readFile(database + QStringLiteral("/globs2")));
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d+:") + QRegularExpression::escape(ButtonType) + QStringLiteral(":\\*\\.tnd$"),
                                    QRegularExpression::MultilineOption)
                     .match(globs)
                     .hasMatch(),
                 qPrintable(globs));
        const QString parents = QString::fromUtf8(testfiles::readFile(database + QStringLiteral("/subclasses")));
        QVERIFY2(parents.contains(ButtonType + QStringLiteral(" text/plain")), qPrintable(parents));
    }

    void iconsAreSquareAndCentred_data()
    {
        QTest::addColumn<int>("size");
        for (int size : {16, 32, 48, 64, 128, 256})
            QTest::addRow("%dx%d", size, size) << size;
    }

    void iconsAreSquareAndCentred()
    {
        QFETCH(int, size);
        const QImage window(QStringLiteral(TOLLENDAR_SOURCE_DIR "/assets/icon.png"));
        QVERIFY(!window.isNull() && window.width() > window.height());
        const QImage icon =
            QImage(installed(data() + QStringLiteral("/icons/hicolor/%1x%1/apps/tollendar.png").arg(size)))
                .convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(icon.size(), QSize(size, size));

        // The window icon, wider than high, fills the width; the rows above
        // and below it are transparent, as many above as below (one more
        // below when the margin is odd).
        const auto rowAlpha = [&](int y) {
            int opaque = 0, clear = 0;
            for (int x = 0; x < size; ++x) {
                const int alpha = qAlpha(icon.pixel(x, y));
                opaque += alpha == 255;
                clear += alpha == 0;
            }
            return opaque == size ? 1 : clear == size ? 0 : -1;
        };
        int top = 0, bottom = 0;
        while (top < size && rowAlpha(top) == 0)
            ++top;
        while (bottom < size && rowAlpha(size - 1 - bottom) == 0)
            ++bottom;
        const int height = qRound(double(size) * window.height() / window.width());
        QCOMPARE(top + bottom, size - height);
        QVERIFY2(bottom - top == 0 || bottom - top == 1, qPrintable(QStringLiteral("%1 above, %2 below").arg(top).arg(bottom)));
        for (int y = top; y < size - bottom; ++y)
            QVERIFY2(rowAlpha(y) == 1, qPrintable(QString::number(y)));

        // The picture is the window icon's: the middle pixel looks alike.
        const QColor middle = icon.pixelColor(size / 2, size / 2);
        const QColor source = window.scaled(size, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                  .pixelColor(size / 2, size / 2 - top);
        QVERIFY2(qAbs(middle.red() - source.red()) < 40 && qAbs(middle.green() - source.green()) < 40 &&
                     qAbs(middle.blue() - source.blue()) < 40,
                 qPrintable(middle.name() + QLatin1Char(' ') + source.name()));
    }

    void manualPages_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("summary");
        QTest::newRow("tollendar") << QStringLiteral("tollendar") << QStringLiteral("tollendar - ");
        QTest::newRow("tollendar-make") << QStringLiteral("tollendar-make") << QStringLiteral("tollendar-make - ");
    }

    void manualPages()
    {
        QFETCH(QString, name);
        QFETCH(QString, summary);
        const QString page = installed(manualPage(name));
        QVERIFY2(QFileInfo::exists(page), qPrintable(page));
        // groff with every warning on: nothing to say. A compressed page
        // goes to it through gzip, as man does.
        const Finished formatted =
            packaged ? run(QStringLiteral("bash"),
                           {QStringLiteral("-o"), QStringLiteral("pipefail"), QStringLiteral("-c"),
                            QStringLiteral("gzip -dc -- \"$1\" | groff -man -Tutf8 -ww -z"), QStringLiteral("bash"), page})
                     : run(QStringLiteral("groff"), {QStringLiteral("-man"), QStringLiteral("-Tutf8"),
                                                     QStringLiteral("-ww"), QStringLiteral("-z"), page});
        QVERIFY2(formatted.exitCode == 0 && formatted.err.isEmpty(), formatted.err.constData());
        // man-db's reader of the NAME section, which whatis and apropos use.
        const Finished read = run(QStringLiteral("lexgrog"), {page});
        QVERIFY2(read.exitCode == 0 && read.out.contains(summary.toUtf8()), read.out + read.err);
    }

    void firstStartFromTheMenu_data()
    {
        QTest::addColumn<bool>("fromDesktopEntry");
        QTest::addColumn<QString>("dataHome"); // relative to the home folder; null: unset
        QTest::addColumn<QString>("expected"); // the per-user folder, relative to the home folder
        QTest::newRow("XDG_DATA_HOME unset") << false << QString() << QStringLiteral(".local/share/tollendar");
        QTest::newRow("XDG_DATA_HOME set") << false << QStringLiteral("data") << QStringLiteral("data/tollendar");
        QTest::newRow("XDG_DATA_HOME empty") << false << QStringLiteral("") << QStringLiteral(".local/share/tollendar");
        QTest::newRow("desktop entry") << true << QString() << QStringLiteral(".local/share/tollendar");
    }

    void firstStartFromTheMenu()
    {
        QFETCH(bool, fromDesktopEntry);
        QFETCH(QString, dataHome);
        QFETCH(QString, expected);
        const QString home = newFolder(QStringLiteral("home"));
        const QString xdg = dataHome.isNull() ? QString() : dataHome.isEmpty() ? QStringLiteral("") : home + QLatin1Char('/') + dataHome;
        checkFirstStart(prefix, fromDesktopEntry, xdg, home + QLatin1Char('/') + expected, home);
    }

    void launcherKeepsTheUsersFiles()
    {
        const QString home = newFolder(QStringLiteral("home"));
        const QString folder = home + QStringLiteral("/.local/share/tollendar");
        QDir().mkpath(folder);
        const QString elsewhere = newFolder(QStringLiteral("old-install/share/tollendar"));
        QVERIFY(testfiles::writeFile(elsewhere + QStringLiteral("/egold2.jpg"), "old"));
        QVERIFY(testfiles::writeFile(home + QStringLiteral("/my-picture.jpg"), "mine"));
        // Links of earlier installations: one gone, one still there, one to a file no longer installed.
        QVERIFY(QFile::link(QStringLiteral("/nonexistent/share/tollendar/egold1.jpg"), folder + QStringLiteral("/egold1.jpg")));
        QVERIFY(QFile::link(elsewhere + QStringLiteral("/egold2.jpg"), folder + QStringLiteral("/egold2.jpg")));
        QVERIFY(QFile::link(QStringLiteral("/nonexistent/share/tollendar/egold99.jpg"), folder + QStringLiteral("/egold99.jpg")));
        // The user's own: a picture under a stock name, a link of theirs, the defaults.
        QVERIFY(testfiles::writeFile(folder + QStringLiteral("/egold4.jpg"), "user's own"));
        QVERIFY(QFile::link(home + QStringLiteral("/my-picture.jpg"), folder + QStringLiteral("/egold5.jpg")));
        tollendar::ButtonSettings mine;
        mine.productname = QStringLiteral("My Shop");
        tollendar::writeDefaultsFile(folder + QStringLiteral("/defaults.tnd"), mine);
        const QByteArray defaults = testfiles::readFile(folder + QStringLiteral("/defaults.tnd"));

        const Finished run = start({installed(bin() + QStringLiteral("/tollendar"))}, home, environment(home, QString(), prefix));
        QVERIFY2(run.exitCode == 0 && run.lines.contains(QStringLiteral("done")), run.out + run.err);
        QVERIFY2(!run.lines.contains(QStringLiteral("error")), run.out);
        QCOMPARE(run.value(QStringLiteral("productname")), QStringLiteral("My Shop")); // the defaults were read there

        const QString share = canonical(installed(files()));
        QCOMPARE(canonical(folder + QStringLiteral("/egold1.jpg")), share + QStringLiteral("/egold1.jpg"));
        QCOMPARE(canonical(folder + QStringLiteral("/egold2.jpg")), share + QStringLiteral("/egold2.jpg"));
        QVERIFY(!QFileInfo(folder + QStringLiteral("/egold99.jpg")).isSymLink());
        QVERIFY(!QFileInfo(folder + QStringLiteral("/egold4.jpg")).isSymLink());
        QCOMPARE(testfiles::readFile(folder + QStringLiteral("/egold4.jpg")), QByteArray("user's own"));
        QCOMPARE(linkText(folder + QStringLiteral("/egold5.jpg")), home + QStringLiteral("/my-picture.jpg"));
        QCOMPARE(testfiles::readFile(folder + QStringLiteral("/defaults.tnd")), defaults);
        QCOMPARE(testfiles::readFile(elsewhere + QStringLiteral("/egold2.jpg")), QByteArray("old"));
    }

    void buttonFileNamedOnTheCommandLine_data()
    {
        QTest::addColumn<QStringList>("arguments"); // "@" stands for the caller's folder
        QTest::addColumn<QString>("file");          // the button file, relative to the caller's folder; empty: none
        QTest::addColumn<bool>("fromDesktopEntry");
        QTest::newRow("bare name") << QStringList{"shop.tnd"} << QStringLiteral("shop.tnd") << false;
        QTest::newRow("name in a folder") << QStringList{"sub/ring.tnd"} << QStringLiteral("sub/ring.tnd") << false;
        QTest::newRow("blank in the name") << QStringList{"gold ring.tnd"} << QStringLiteral("gold ring.tnd") << false;
        QTest::newRow("name over two arguments") << QStringList{"gold", "ring.tnd"} << QStringLiteral("gold ring.tnd") << false;
        QTest::newRow("absolute name") << QStringList{"@/sub/ring.tnd"} << QStringLiteral("sub/ring.tnd") << false;
        QTest::newRow("desktop entry") << QStringList{"shop.tnd"} << QStringLiteral("shop.tnd") << true;
    }

    void buttonFileNamedOnTheCommandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, file);
        QFETCH(bool, fromDesktopEntry);
        const QString home = newFolder(QStringLiteral("home"));
        const QString caller = newFolder(QStringLiteral("caller"));
        writeButton(caller + QLatin1Char('/') + file, QStringLiteral("Ring Shop"), QStringLiteral("egold5.jpg"));
        for (QString &argument : arguments)
            argument.replace(QLatin1Char('@'), caller);

        QStringList command;
        if (fromDesktopEntry)
            command = execLine(arguments.join(QLatin1Char(' ')));
        else
            command = QStringList{installed(bin() + QStringLiteral("/tollendar"))} + arguments;
        const Finished run = start(command, caller, environment(home, QString(), prefix));
        QVERIFY2(run.exitCode == 0 && run.lines.contains(QStringLiteral("done")), run.out + run.err);
        QVERIFY2(!run.lines.contains(QStringLiteral("error")), run.out);
        QVERIFY2(!run.lines.contains(QStringLiteral("dialog")), run.out);
        QCOMPARE(run.value(QStringLiteral("productname")), QStringLiteral("Ring Shop"));
        QCOMPARE(run.value(QStringLiteral("But_Name")).section(QLatin1Char('/'), -1), QStringLiteral("egold5.jpg"));
        QCOMPARE(run.value(QStringLiteral("preview")), pictureSize(installed(files() + QStringLiteral("/egold5.jpg"))));
    }

    void missingButtonFileShowsTheOpenDialog()
    {
        const QString home = newFolder(QStringLiteral("home"));
        const QString caller = newFolder(QStringLiteral("caller"));
        const Finished run =
            start({installed(bin() + QStringLiteral("/tollendar")), QStringLiteral("gone.tnd")}, caller, environment(home, QString(), prefix));
        QVERIFY2(run.exitCode == 0 && run.lines.contains(QStringLiteral("done")), run.out + run.err);
        QCOMPARE(run.lines.values(QStringLiteral("dialog")), QStringList{QStringLiteral("openFileDialog1")});
        QVERIFY2(!run.lines.contains(QStringLiteral("error")), run.out);
    }

    void movedInstallationStillWorks()
    {
        // A packager's staging folder, or an unpacked archive: the tree moved whole.
        const QString moved = canonical(root.path()) + QStringLiteral("/moved");
        QCOMPARE(run(QStringLiteral("cp"), {QStringLiteral("-a"), prefix, moved}).exitCode, 0);
        checkToolFindsStockPictures(moved);
        const QString home = newFolder(QStringLiteral("home"));
        checkFirstStart(moved, false, QString(), home + QStringLiteral("/.local/share/tollendar"), home);
    }
};

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
