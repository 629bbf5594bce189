#include "files/desktopopen.h"

#include "files/desktopopen_p.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace tollendar {

namespace {

// xdg-open's exit statuses, for the user.
QString openerFailure(int exitCode)
{
    switch (exitCode) {
    case 2:
        return QStringLiteral("the file does not exist");
    case 3: // a tool the desktop needs is missing
    case 4: // the desktop's program failed, or there is none
        return QLatin1String(NoProgramForDocument);
    default:
        return QStringLiteral("the desktop's opener (xdg-open) failed with exit status %1").arg(exitCode);
    }
}

} // namespace

std::optional<QString> openWithSystem(const QString &path, OpenerFailure failedLater)
{
    const QString program = QStringLiteral("xdg-open");
    const auto cannotStart = [&](const QString &why) {
        return QStringLiteral("the desktop's opener (%1) could not be started: %2").arg(program, why);
    };
    if (QStandardPaths::findExecutable(program).isEmpty())
        return QStringLiteral("the desktop's opener (%1) is not installed").arg(program);
    // It hands the document to the program the desktop associates with its type.
    const auto prepare = [&](QProcess &opener) {
        opener.setProgram(program);
        opener.setArguments({path});
        opener.setStandardInputFile(QProcess::nullDevice());
    };
    if (!failedLater) {
        // Left running on its own.
        QProcess opener;
        prepare(opener);
        if (opener.startDetached())
            return std::nullopt;
        return cannotStart(opener.errorString());
    }
    // Without a parent, so that nothing ends it when the window closes: it
    // goes once it has ended. Its output goes where the program's goes, so
    // that no full pipe can ever hold up the viewer.
    auto *opener = new QProcess;
    prepare(*opener);
    opener->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(opener, &QProcess::finished, opener,
                     [opener, failedLater = std::move(failedLater)](int exitCode, QProcess::ExitStatus status) {
                         opener->deleteLater();
                         if (status != QProcess::NormalExit)
                             failedLater(QStringLiteral("the desktop's opener (xdg-open) stopped unexpectedly"));
                         else if (exitCode != 0)
                             failedLater(openerFailure(exitCode));
                     });
    opener->start();
    if (!opener->waitForStarted()) {
        const QString reason = cannotStart(opener->errorString());
        delete opener;
        return reason;
    }
    return std::nullopt;
}

QString viewerAdvice(const QString &path)
{
    // The help needs a CHM viewer, which Linux desktops rarely have.
    if (QFileInfo(path).suffix().compare(QLatin1String("chm"), Qt::CaseInsensitive) == 0)
        return QStringLiteral(" (to read the help, install a CHM viewer, e.g. xchm)");
    return {};
}

} // namespace tollendar
