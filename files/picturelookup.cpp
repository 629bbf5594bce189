#include "files/picturelookup.h"

#include "files/textfile.h"

#include <QDir>

namespace tollendar {

namespace {

// Only a relative name can name a file of the program folder: an absolute
// one appended to it would find another picture than the one it names.
bool inProgramFolder(const QString &text, const QString &myPath)
{
    return QDir::isRelativePath(text) && fileExists(myPath + text);
}

} // namespace

PictureLookup lookupPicture(const QString &text, const QString &myPath)
{
    if (fileExists(text))
        return {PictureLookup::Step::LoadText, text};
    if (inProgramFolder(text, myPath))
        return {PictureLookup::Step::ReplaceText, myPath + text};
    return {PictureLookup::Step::LoadPlaceholder, myPath + QLatin1String(NoImageFileName)};
}

QString resolvePicture(const QString &text, const QString &myPath)
{
    if (!fileExists(text) && inProgramFolder(text, myPath))
        return myPath + text;
    return text;
}

} // namespace tollendar
