/*
 * Writes a payment button's SWF and the optional files that go with it. publishButton works out
 * the paths, loads the picture, checks the wanted outputs and only then writes them, reporting
 * each one as it is finished. The optional embed names serve as data and as flag: when empty, no
 * embed file is written and the demo page mentions none.
 */
#include "output/publish.h"

#include "io/error.h"
#include "io/fileidentity.h"
#include "io/replacefile.h"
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

namespace {

// A SWF saved under the page's own name would be replaced by the page.
void refusePageOverSwf(const QString &pagePath, const QString &swfPath)
{
    if (sameFile(pagePath, swfPath))
        throw Error(Error::Doing::Write, pagePath, QStringLiteral("it is also the button SWF just written"));
}

} // namespace

void writeButtonDemoPage(const QString &pagePath, const QString &swfPath, const std::optional<EmbedFileNames> &embed)
{
    refusePageOverSwf(pagePath, swfPath);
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
    // Loaded ahead of the checks and writes, so a picture that fails to load ends the run with no
    // output touched.
    const auto picture = std::make_shared<const swf::Picture>(swf::loadPicture(settings.But_Name));
    std::optional<EmbedFileNames> embed;
    if (options.javascript)
        embed = embedFileNames(swfPath);
    const QString page = demoPagePath(swfPath);
    const QString html = htmlButtonPath(swfPath);
    // Every output is checked before the first is written, so that a
    // refusal leaves no half of a set behind; each is written as checked.
    const ChecksKept kept;
    checkReplaceable(swfPath);
    if (embed)
        checkReplaceable(embed->jfile);
    if (options.page) {
        // writeButtonDemoPage makes this test too, but by then the SWF would already be written; a
        // refusal has to come here to leave the folder unchanged.
        refusePageOverSwf(page, swfPath);
        checkReplaceable(page);
    }
    if (options.html)
        checkReplaceable(html);

    writePaymentButton(settings, picture, options.size, swfPath);
    // `written` is called without a test, so it must hold a callable: an empty std::function would
    // throw here, with the SWF already in place.
    written(swfPath);
    if (embed) {
        writeEmbedFile(embed->jfile, swfNameFromPath(swfPath));
        written(embed->jfile);
    }
    if (options.page) {
        writeButtonDemoPage(page, swfPath, embed);
        written(page);
    }
    if (options.html) {
        writeHtmlButton(html, settings, *picture);
        written(html);
    }
}

} // namespace tollendar
