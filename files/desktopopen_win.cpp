#include "files/desktopopen.h"

#include "files/desktopopen_p.h"

#include <QDir>

#include <objbase.h>
#include <shellapi.h>
#include <windows.h>

namespace tollendar {

namespace {

QString shellError(quintptr result)
{
    switch (result) {
    case SE_ERR_NOASSOC:
    case SE_ERR_ASSOCINCOMPLETE:
        return QLatin1String(NoProgramForDocument);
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

} // namespace

std::optional<QString> openWithSystem(const QString &path, OpenerFailure failedLater)
{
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
}

QString viewerAdvice(const QString &path)
{
    Q_UNUSED(path); // Windows brings a viewer for every document the program opens
    return {};
}

} // namespace tollendar
