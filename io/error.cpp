#include "io/error.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace tollendar {

namespace {

QString describe(Error::Doing doing, const QString &file, const QString &reason)
{
    const char *what = "";
    switch (doing) {
    case Error::Doing::Read:
        what = "Could not read %1: %2";
        break;
    case Error::Doing::ReadPicture:
        what = "Could not read the picture %1: %2";
        break;
    case Error::Doing::ShowPicture:
        what = "Could not show the picture %1: %2";
        break;
    case Error::Doing::Write:
        what = "Could not write %1: %2";
        break;
    case Error::Doing::Open:
        what = "Could not open %1: %2";
        break;
    }
    return QString::fromLatin1(what).arg(file, reason);
}

} // namespace

Error::Error(const QString &message, QString file, QString reason)
    : std::runtime_error(message.toStdString()), file_(std::move(file)), reason_(std::move(reason))
{
}

Error::Error(Doing doing, const QString &path, const QString &reason)
    : Error(naming(doing, shownPath(path), reason))
{
}

Error Error::naming(Doing doing, const QString &shownName, const QString &reason)
{
    return Error(describe(doing, shownName, reason), shownName, reason);
}

Error::Error(const QString &message) : Error(message, QString(), message) {}

QString shownPath(const QString &path)
{
    if (path.isEmpty())
        return QStringLiteral("\"\"");
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

} // namespace tollendar
