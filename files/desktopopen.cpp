#include "files/desktopopen.h"

#include "files/desktopopen_p.h"

namespace tollendar {

namespace {

DocumentOpener &standIn()
{
    // Starts empty, which tests as false below.
    static DocumentOpener opener;
    return opener;
}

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
    return openWithSystem(path, std::move(failedLater));
}

} // namespace tollendar
