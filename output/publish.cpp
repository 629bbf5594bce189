#include "output/publish.h"

#include "files/textfile.h"
#include "io/error.h"
#include "output/buttonwriter.h"
#include "output/htmlbutton.h"
#include "settings/addresses.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace tollendar {

QString demoPagePath(const QString &swfPath)
{
    return QDir::toNativeSeparators(QFileInfo(swfPath).absoluteDir().filePath(QLatin1String(DemoPageFileName)));
}

void writeButtonDemoPage(const QString &pagePath, const QString &swfPath, const std::optional<EmbedFileNames> &embed)
{
    // A SWF saved under the page's own name would be replaced by the page.
    if (sameFile(pagePath, swfPath))
        throw Error(Error::Doing::Write, pagePath, QStringLiteral("it is also the button SWF just written"));
    DemoPageInput page;
    page.swfName = swfNameFromPath(swfPath);
    page.swfPath = swfPath;
    page.javascript = embed.has_value();
    if (embed) {
        page.jfile = embed->jfile;
        page.jfileshort = embed->jfileshort;
    }
    page.demoSiteUrl = QString::fromUtf8(DemoSiteUrl);
    writeDemoPage(pagePath, page);
}

void publishButton(const ButtonSettings &settings, const QString &swfPath, const PublishOptions &options,
                   const std::function<void(const QString &path)> &written)
{
    const auto picture = std::make_shared<const swf::Picture>(swf::loadPicture(settings.But_Name));
    writePaymentButton(settings, picture, options.size, swfPath);
    written(swfPath);
    std::optional<EmbedFileNames> embed;
    if (options.javascript) {
        embed = embedFileNames(swfPath);
        writeEmbedFile(embed->jfile, swfNameFromPath(swfPath));
        written(embed->jfile);
    }
    if (options.page) {
        const QString page = demoPagePath(swfPath);
        writeButtonDemoPage(page, swfPath, embed);
        written(page);
    }
    if (options.html) {
        const QString html = htmlButtonPath(swfPath);
        writeHtmlButton(html, settings, *picture);
        written(html);
    }
}

} // namespace tollendar
