#include "files/programfolder.h"

#include <QDir>

namespace tollendar {

QString withTrailingSeparator(const QString &path)
{
    QString native = QDir::toNativeSeparators(path);
    if (!native.endsWith(QDir::separator()))
        native += QDir::separator();
    return native;
}

QString programFolderAtStart()
{
    // The folder the program was started in, which is its own folder only
    // when it was started there. The root already ends with a separator.
    return withTrailingSeparator(QDir::currentPath());
}

} // namespace tollendar
