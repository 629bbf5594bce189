#include "files/picturelookup.h"

#include "files/textfile.h"

namespace tollendar {

PictureLookup lookupPicture(const QString &text, const QString &myPath)
{
    if (fileExists(text))
        return {PictureLookup::Step::LoadText, text};
    if (fileExists(myPath + text))
        return {PictureLookup::Step::ReplaceText, myPath + text};
    return {PictureLookup::Step::LoadPlaceholder, myPath + QLatin1String(NoImageFileName)};
}

QString resolvePicture(const QString &text, const QString &myPath)
{
    if (!fileExists(text) && fileExists(myPath + text))
        return myPath + text;
    return text;
}

} // namespace tollendar
