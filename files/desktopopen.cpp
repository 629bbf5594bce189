#include "files/desktopopen.h"

#ifdef Q_OS_WIN
#include <QDir>

#include <objbase.h>
#include <shellapi.h>
#include <windows.h>
#else
#include <QProcess>
#endif

namespace tollendar {

namespace {

DocumentOpener &standIn()
{
    static DocumentOpener opener;
    return opener;
}

#ifdef Q_OS_WIN
constexpr char NoProgram[] = "no program is set up to show it";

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

} // namespace

void setDocumentOpener(DocumentOpener opener)
{
    standIn() = std::move(opener);
}

std::optional<QString> openWithDesktop(const QString &path)
{
    if (standIn())
        return standIn()(path);
#ifdef Q_OS_WIN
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
    // The desktop's own opener, left running on its own: it hands the
    // document to the program the desktop associates with its type.
    QProcess opener;
    opener.setProgram(QStringLiteral("xdg-open"));
    opener.setArguments({path});
    opener.setStandardInputFile(QProcess::nullDevice());
    if (opener.startDetached())
        return std::nullopt;
    return QStringLiteral("the desktop's opener (xdg-open) could not be started: %1").arg(opener.errorString());
#endif
}

} // namespace tollendar
