#include "files/desktopopen.h"

#ifdef Q_OS_WIN
#include <QDir>

#include <objbase.h>
#include <shellapi.h>
#include <windows.h>
#else
#include <QProcess>
#include <QStandardPaths>
#endif

namespace tollendar {

namespace {

DocumentOpener &standIn()
{
    static DocumentOpener opener;
    return opener;
}

constexpr char NoProgram[] = "no program is set up to show it";

#ifdef Q_OS_WIN

QString shellError(quintptr result)
{
    switch (result) {
    case SE_ERR_NOASSOC:
    case SE_ERR_ASSOCINCOMPLETE:
        return QLatin1String(NoProgram);
    case SE_ERR_FNF:
    case SE_ERR_PNF:
        return QStringLiteral("the file does not exist");
    case SE_ERR_ACCESSDENIED:
        return QStringLiteral("access is denied");
    case 0:
    case SE_ERR_OOM:
        return QStringLiteral("not enough memory");
    default:
        return QStringLiteral("the program for it could not be started (error %1)").arg(result);
    }
}
#endif

#ifndef Q_OS_WIN
// xdg-open's exit statuses, for the user.
QString openerFailure(int exitCode)
{
    switch (exitCode) {
    case 2:
        return QStringLiteral("the file does not exist");
    case 3: // a tool the desktop needs is missing
    case 4: // the desktop's program failed, or there is none
        return QLatin1String(NoProgram);
    default:
        return QStringLiteral("the desktop's opener (xdg-open) failed with exit status %1").arg(exitCode);
    }
}
#endif

} // namespace

void setDocumentOpener(DocumentOpener opener)
{
    standIn() = std::move(opener);
}

std::optional<QString> openWithDesktop(const QString &path)
{
    return openWithDesktop(path, {});
}

std::optional<QString> openWithDesktop(const QString &path, OpenerFailure failedLater)
{
    if (standIn())
        return standIn()(path);
#ifdef Q_OS_WIN
    Q_UNUSED(failedLater); // the shell answers at once
    // The shell may hand the document to an extension through COM, which
    // needs the calling thread in an apartment (the window's is one already).
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const QString native = QDir::toNativeSeparators(path);
    const auto result = reinterpret_cast<quintptr>(ShellExecuteW(
        nullptr, L"open", reinterpret_cast<const wchar_t *>(native.utf16()), nullptr, nullptr, SW_SHOWNORMAL));
    if (SUCCEEDED(com))
        CoUninitialize();
    // Values above 32 mean the program was started.
    if (result > 32)
        return std::nullopt;
    return shellError(result);
#else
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
#endif
}

} // namespace tollendar
