// The demo page and the embed file from arbitrary names.

#include "fuzzcheck.h"

#include "output/demopage.h"

#include <QDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Invalid UTF-8 turns into replacement characters here, so every input gives a usable string.
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    // A path: the fuzzed text after a folder, and as a whole.
    for (const QString &swfPath : {QDir::toNativeSeparators(QStringLiteral("/shop/")) + text, text}) {
        const QString swfName = tollendar::swfNameFromPath(swfPath);
        // An empty name passes this check too, as every string ends with the empty one.
        FUZZ_CHECK(swfPath.endsWith(swfName));
        // The separator is the platform's own, which is why the folder put before the text goes
        // through toNativeSeparators first.
        FUZZ_CHECK(!swfName.contains(QDir::separator()));

        const tollendar::EmbedFileNames names = tollendar::embedFileNames(swfPath);
        FUZZ_CHECK(names.jfile.endsWith(names.jfileshort));
        FUZZ_CHECK(names.jfile != swfPath); // never the SWF itself
        FUZZ_CHECK(names.jfileshort.contains(QLatin1String(".js")));

        // A name never brings markup of its own.
        const QString inHtml = tollendar::htmlName(swfName);
        for (const char16_t c : {u'<', u'>', u'"'})
            FUZZ_CHECK(!inHtml.contains(QChar(c)));
        // Escaping may add ampersands but not lose one: if a&b< becomes a&amp;b&lt;, the count
        // goes from one to two.
        FUZZ_CHECK(inHtml.count(QLatin1Char('&')) >= swfName.count(QLatin1Char('&')));

        const QString line = tollendar::embedFileLine(swfName);
        FUZZ_CHECK(line.startsWith(QLatin1String("document.write('")) && line.endsWith(QLatin1String("')")));

        // Both settings must give a page of the same shape, with the names on the same lines.
        for (bool javascript : {false, true}) {
            tollendar::DemoPageInput input;
            input.swfName = swfName;
            input.swfPath = swfPath;
            input.javascript = javascript;
            input.jfile = names.jfile;
            input.jfileshort = names.jfileshort;
            input.demoSiteUrl = QStringLiteral("https://tollendar.example/demobutton.htm");
            const QStringList lines = tollendar::demoPageLines(input);
            FUZZ_CHECK(lines.size() == 20);
            FUZZ_CHECK(lines[6].contains(inHtml) && lines[8].contains(inHtml));
            FUZZ_CHECK(lines[10].contains(tollendar::htmlName(swfPath)));
        }
    }
    return 0;
}
