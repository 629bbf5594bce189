// The two help documents the build puts beside the program, judged by tools
// nobody here wrote: chmls (Free Pascal) reads egold.chm; pdfinfo, pdftotext and
// pdfimages (poppler) read tollendarinflash.pdf.

#include "settings/codes.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "tests/testfiles.h"

using testfiles::binFile;

namespace {

QString chmPath()
{
    return binFile(QStringLiteral("egold.chm"));
}

QString pdfPath()
{
    return binFile(QStringLiteral("tollendarinflash.pdf"));
}

// Runs a tool and returns its standard output; a failure to start or a
// non-zero exit fails the calling test through *ok.
QByteArray run(const QString &tool, const QStringList &args, bool *ok)
{
    // The search goes through PATH and gives an empty string when the tool is not there, so a
    // missing tool is reported by its own name and not as a program that failed to run.
    const QString program = QStandardPaths::findExecutable(tool);
    *ok = false;
    // *ok is already false here, so the early return counts as a failure for the caller.
    if (program.isEmpty()) {
        qWarning("%s is not installed (scripts/install-deps)", qPrintable(tool));
        return {};
    }
    // With bytes set, the output comes back undecoded in outBytes and errBytes; the callers decode
    // it themselves, as UTF-8.
    const testfiles::Finished done = testfiles::runProgram(program, args, {}, {.bytes = true});
    *ok = done.exitCode == 0;
    // The caller's QVERIFY(ok) can only say that ok was false; the tool's own words reach the test
    // log through this warning.
    if (!*ok)
        qWarning("%s %s: %s", qPrintable(tool), qPrintable(args.join(' ')), done.errBytes.constData());
    // The output is returned even after a non-zero exit, so a caller must look at *ok before it
    // relies on the text.
    return done.outBytes;
}

// HTML text with runs of white space made one blank, as a browser shows it.
QString squeezed(const QString &text)
{
    // Line breaks count as white space too, so a phrase that wraps in the page's source or in a
    // tool's output still matches a needle written on one line. Both ends are trimmed as well.
    return text.simplified();
}

// One entry: name is the title or keyword, local is the page it opens, with "#" and an anchor
// behind it when the entry leads to a section of that page.
struct SitemapEntry {
    QString name;
    QString local;
};

// The entries of a table of contents or index in HHC/HHK form, in order.
QList<SitemapEntry> sitemapEntries(const QString &sitemap)
{
    QList<SitemapEntry> entries;
    // An object spans several lines, hence the dot that matches line breaks. The lazy (.*?) stops
    // at the first closing tag; a greedy one would run to the last and turn the whole list into
    // one entry.
    static const QRegularExpression object(QStringLiteral("<OBJECT type=\"text/sitemap\">(.*?)</OBJECT>"),
                                           QRegularExpression::DotMatchesEverythingOption |
                                               QRegularExpression::CaseInsensitiveOption);
    // Params with other names do not match and are passed over. <param name="Local"
    // value="form.htm"> captures "Local" and "form.htm".
    static const QRegularExpression param(QStringLiteral("<param name=\"(Name|Local)\" value=\"([^\"]*)\">"),
                                          QRegularExpression::CaseInsensitiveOption);
    // The matches come in document order, and the nesting of the lists is not looked at, so
    // chapters and their sections end up in one flat list.
    for (auto it = object.globalMatch(sitemap); it.hasNext();) {
        const QString body = it.next().captured(1);
        SitemapEntry entry;
        for (auto p = param.globalMatch(body); p.hasNext();) {
            const auto m = p.next();
            // chmls repeats a Name param in index entries; the first one is the keyword.
            if (m.captured(1).compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0) {
                // An entry with the Names "Custom" and then "Button pictures" keeps "Custom",
                // because the second finds the name already filled.
                if (entry.name.isEmpty())
                    entry.name = m.captured(2);
            } else {
                // The pattern lets only Name and Local through, so this branch is Local; if an
                // object holds several, the last one stays.
                entry.local = m.captured(2);
            }
        }
        // An object without a Local is kept with an empty one. It then fails the callers' look-up
        // in chmFiles, which never holds an empty name, and so does not slip by unnoticed.
        entries << entry;
    }
    return entries;
}

} // namespace

// Checks the CHM and the PDF through the tools' output. initTestCase runs first and fills
// chmFiles, which the CHM tests only read. The tests share the folder work, so the files they
// write there carry distinct names or prefixes; the folder goes away with the object.
class TestHelpDocs : public QObject {
    Q_OBJECT

    QTemporaryDir work;
    QSet<QString> chmFiles; // names stored in egold.chm, without the leading "/"

    // Unpacks one page of the CHM into work and returns its HTML source, not the text a reader
    // sees. The name is given without the leading "/", as in chmFiles. A failed extraction gives
    // an empty string and does not stop the test by itself: the caller's own search in the page
    // then fails.
    QString extractPage(const QString &name)
    {
        // The prefix keeps the pages apart from the pictures ("pic-") and the lists that other
        // tests put in the same folder.
        const QString target = work.filePath(QStringLiteral("page-") + name);
        bool ok = false;
        run(QStringLiteral("chmls"), {QStringLiteral("extract"), chmPath(), QLatin1Char('/') + name, target}, &ok);
        return ok ? QString::fromUtf8(testfiles::readFile(target)) : QString();
    }

private slots:
    // Qt Test calls this once before the other tests. If it fails or skips, none of them runs, so
    // they may rely on a valid folder, on both documents being there and on a filled chmFiles.
    void initTestCase()
    {
#ifdef Q_OS_WIN
        // The macro returns from the function, and a skip in initTestCase skips the whole class.
        QSKIP("the help documents are made and checked by the Linux build; the Windows folder holds copies of them");
#endif
        QVERIFY(work.isValid());
        QVERIFY2(QFile::exists(chmPath()), qPrintable(chmPath()));
        QVERIFY2(QFile::exists(pdfPath()), qPrintable(pdfPath()));
        bool ok = false;
        const QByteArray listing =
            run(QStringLiteral("chmls"), {QStringLiteral("-n"), QStringLiteral("-p"), QStringLiteral("list"), chmPath()}, &ok);
        QVERIFY(ok);
        for (const QByteArray &line : listing.split('\n')) {
            // Trimming takes off blanks and a carriage return at the end of the line, which would
            // otherwise become part of the name.
            const QString name = QString::fromUtf8(line).trimmed();
            // Only lines that begin with "/" are names. "/index.htm" is stored as "index.htm"; the
            // bare "/" is left out, which keeps the empty name out of the set.
            if (name.startsWith(QLatin1Char('/')) && name.size() > 1)
                chmFiles.insert(name.mid(1));
        }
    }

    // --- egold.chm ---------------------------------------------------------

    void chmHoldsEveryPageAndPicture()
    {
        // These twenty names and the two loops below make 47. Names are compared with their case.
        // Further files in the CHM do no harm, but a new page has to be added here to be checked.
        QStringList expected = {"index.htm", "form.htm", "currency.htm", "pictures.htm", "colour.htm",
                                "create.htm", "upload.htm", "flash.htm", "demopage.htm", "javascript.htm", "buttonfiles.htm",
                                "commandline.htm", "tollendar-make.htm", "problems.htm", "help.css",
                                "toc.hhc", "index.hhk", "NoImage.jpg", "#SYSTEM", "#TOPICS"};
        // Both ends of the ranges count: egold1 to egold18, and sp13 to sp21.
        for (int n = 1; n <= 18; ++n)
            expected << QStringLiteral("egold%1.jpg").arg(n);
        for (int n = 13; n <= 21; ++n)
            expected << QStringLiteral("sp%1.jpg").arg(n);
        for (const QString &name : expected)
            QVERIFY2(chmFiles.contains(name), qPrintable(name + " is not in egold.chm"));
    }

    void tableOfContents()
    {
        const QString out = work.filePath(QStringLiteral("toc.txt"));
        bool ok = false;
        // chmls writes the contents to the file named last, so its standard output is not used and
        // the file is read back below.
        run(QStringLiteral("chmls"), {QStringLiteral("extracttoc"), chmPath(), out}, &ok);
        QVERIFY(ok);
        const QList<SitemapEntry> toc = sitemapEntries(QString::fromUtf8(testfiles::readFile(out)));

        // The topics a merchant looks for, in the order of the contents.
        const QList<QPair<QString, QString>> chapters = {
            {"Getting started", "index.htm"},
            {"The form, field by field", "form.htm"},
            {"Currencies, weight units and metals", "currency.htm"},
            {"Button pictures and Custom", "pictures.htm"},
            {"The page colour", "colour.htm"},
            {"Create Button and the files it writes", "create.htm"},
            {"Putting the button on your web site", "upload.htm"},
            {"Flash in today's web browsers", "flash.htm"},
            {"The demo page and its encrypt panel", "demopage.htm"},
            {"The JavaScript option", "javascript.htm"},
            {"Button files and defaults", "buttonfiles.htm"},
            {"Opening a button file from the command line", "commandline.htm"},
            {"tollendar-make", "tollendar-make.htm"},
            {"When something goes wrong", "problems.htm"},
        };
        // A chapter opens a whole page and a section has a "#" in its target, which is how the two
        // are told apart in the flat list. Name and page are joined, as in "The page
        // colour=colour.htm", so that one comparison covers title, target and order.
        QStringList topLevel;
        for (const SitemapEntry &e : toc)
            if (!e.local.contains(QLatin1Char('#')))
                topLevel << e.name + QLatin1Char('=') + e.local;
        QStringList expected;
        for (const auto &c : chapters)
            expected << c.first + QLatin1Char('=') + c.second;
        // The lists must be equal in length too: a chapter added to the help fails here until it
        // is entered above.
        QCOMPARE(topLevel, expected);
        QVERIFY(toc.size() > chapters.size()); // sections below the chapters

        // Every page and section the contents name is in the file.
        for (const SitemapEntry &e : toc) {
            // Field 0 is what stands before the first "#": "form.htm#x" gives "form.htm", and a
            // target without "#" is returned whole.
            const QString page = e.local.section(QLatin1Char('#'), 0, 0);
            QVERIFY2(chmFiles.contains(page), qPrintable(e.name + " -> " + e.local));
            // From field 1 to the end: "form.htm#x" gives "x", and a target without "#" gives an
            // empty string, which means there is no anchor to look for.
            const QString anchor = e.local.section(QLatin1Char('#'), 1);
            // An anchor counts only when written as name="..."; the same word in an id attribute
            // would not be found.
            if (!anchor.isEmpty())
                QVERIFY2(extractPage(page).contains(QStringLiteral("name=\"%1\"").arg(anchor)), qPrintable(e.local));
        }
    }

    void indexPointsIntoTheFile()
    {
        const QString out = work.filePath(QStringLiteral("index.txt"));
        bool ok = false;
        run(QStringLiteral("chmls"), {QStringLiteral("extractindex"), chmPath(), out}, &ok);
        QVERIFY(ok);
        const QList<SitemapEntry> index = sitemapEntries(QString::fromUtf8(testfiles::readFile(out)));
        // The loop below finds nothing wrong with an empty list, so a lower limit is needed to
        // notice an index that came out empty or cut short.
        QVERIFY2(index.size() >= 40, qPrintable(QString::number(index.size())));
        QSet<QString> names;
        for (const SitemapEntry &e : index) {
            names.insert(e.name);
            // Only the page is looked up here; the anchor of an index entry is cut off and not
            // checked.
            QVERIFY2(chmFiles.contains(e.local.section(QLatin1Char('#'), 0, 0)), qPrintable(e.name + " -> " + e.local));
        }
        // The keywords must match a whole entry, case included; being part of a longer entry is
        // not enough.
        for (const char *keyword : {"Create Button", "Custom", "demo page", "encrypt panel", "JavaScript option",
                                    "defaults.tnd", "command line", "tollendar-make", "PAYEE_ACCOUNT", "Ruffle",
                                    "HTML form button"})
            QVERIFY2(names.contains(QLatin1String(keyword)), keyword);
    }

    // One row for each of the fourteen pages, so that a failure carries the page's name and the
    // other pages are still checked.
    void linksAndPicturesResolve_data()
    {
        QTest::addColumn<QString>("page");
        for (const char *page : {"index.htm", "form.htm", "currency.htm", "pictures.htm", "colour.htm", "create.htm",
                                 "upload.htm", "flash.htm", "demopage.htm", "javascript.htm", "buttonfiles.htm", "commandline.htm",
                                 "tollendar-make.htm", "problems.htm"})
            QTest::newRow(page) << QString::fromLatin1(page);
    }

    void linksAndPicturesResolve()
    {
        QFETCH(QString, page);
        const QString html = extractPage(page);
        // An extraction that failed shows up here as an empty page, before the searches below give
        // a less telling message.
        QVERIFY2(!html.isEmpty(), qPrintable(page));
        QVERIFY(QRegularExpression(QStringLiteral("<title>[^<]+</title>")).match(html).hasMatch());
        // Attributes of real tags only; the code examples are escaped text.
        static const QRegularExpression ref(
            QStringLiteral("<(?:a|img|link)\\b[^>]*?\\b(?:href|src)=\"([^\"#:]*)(?:#([^\"]*))?\""),
            QRegularExpression::CaseInsensitiveOption);
        // Without this count, a page in which the pattern finds nothing would pass the loop
        // unchecked.
        int refs = 0;
        // Group 1 is the file and group 2 the anchor: "form.htm#x" gives "form.htm" and "x", "#x"
        // gives an empty file and "x". Group 1 takes no colon, so an address with a scheme, such
        // as one beginning with "http:", does not match and is not looked up.
        for (auto it = ref.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            // A link with an anchor alone points into the page that holds it.
            const QString target = m.captured(1).isEmpty() ? page : m.captured(1);
            QVERIFY2(chmFiles.contains(target), qPrintable(page + " refers to missing " + target));
            if (!m.captured(2).isEmpty())
                QVERIFY2(extractPage(target).contains(QStringLiteral("name=\"%1\"").arg(m.captured(2))),
                         qPrintable(page + " refers to missing anchor " + m.captured(0)));
            ++refs;
        }
        QVERIFY(refs > 0); // at least the style sheet
    }

    void formPageAsksWhatTheWindowAsks()
    {
        // The questions as the window shows them (a browser shows any run of
        // blanks as one) and the name under which the button sends each.
        const QString form = squeezed(extractPage(QStringLiteral("form.htm")));
        // The texts are literals and are not taken from the window, so a label changed there has
        // to be changed here and in the page, odd spelling included. "Please choose what type of
        // page that is:" stands twice because two variables share that question.
        const QList<QPair<const char *, const char *>> fields = {
            {"What name do you want  displayed to the buyer?", "PAYEE_NAME"},
            {"What is your E-Gold Account Number?", "PAYEE_ACCOUNT"},
            {"What is this item? Ie. Madden 06 for Xbox 360", "PAYMENT_ID"},
            {"How much do you want to charge for this item?", "PAYMENT_AMOUNT"},
            {"What type of currency is this payment?", "PAYMENT_UNITS"},
            {"What type of metal do you want this payment to be in?", "PAYMENT_METAL_ID"},
            {"Do you have any  message for your buyer prior to the sale?", "SUGGESTED_MEMO"},
            {"Where do you want the buyer to go after purchasing?", "PAYMENT_URL"},
            {"Please choose what type of page that is:", "PAYMENT_URL_METHOD"},
            {"Where do you want a buyer who cancelled the transaction to go?", "NOPAYMENT_URL"},
            {"Please choose what type of page that is:", "NOPAYMENT_URL_METHOD"},
            {"Where would you like notifcation of payment?", "STATUS_URL"},
        };
        for (const auto &[question, variable] : fields) {
            // Both sides are squeezed: the two blanks in "want  displayed" become one here just as
            // they do in the page.
            QVERIFY2(form.contains(squeezed(QString::fromUtf8(question))), question);
            QVERIFY2(form.contains(QLatin1String(variable)), variable);
        }
        for (const char *label : {"Create Javascript to counter new IE Behavior", "Use this button as Default",
                                  "BAGGAGE_FIELDS", "POST", "GET", "LINK"})
            QVERIFY2(form.contains(QLatin1String(label)), label);
    }

    void flashPageSaysWhatFlashMeansToday()
    {
        // Browsers have no Flash player: the page loads Ruffle with one script
        // tag, from the merchant's own server or the npm package, or the
        // merchant uses the HTML form button that needs no player.
        const QString page = squeezed(extractPage(QStringLiteral("flash.htm")));
        // The needles are matched against the page's source, so tags shown to the reader as an
        // example are written with &lt; and &gt;, while real tags such as <pre> stand as they are.
        for (const char *needle : {"have no Flash player", "Ruffle", "one script tag",
                                   "<pre>&lt;script src=\"ruffle/ruffle.js\"&gt;&lt;/script&gt;</pre>",
                                   "<code>@ruffle-rs/ruffle</code>", "npm install @ruffle-rs/ruffle", "application/wasm",
                                   "<pre>tollendar-make --html shop.tnd shop.swf</pre>", "needs no player",
                                   "<a href=\"tollendar-make.htm\">"})
            QVERIFY2(page.contains(QLatin1String(needle)), needle);
        // Ruffle is served from the merchant's site: the page names no outside address.
        QVERIFY(!page.contains(QLatin1String("http://")) && !page.contains(QLatin1String("https://")));
        // The pages that told of a browser showing Flash content lead there.
        for (const char *other : {"upload.htm", "problems.htm", "index.htm"})
            QVERIFY2(extractPage(QLatin1String(other)).contains(QLatin1String("<a href=\"flash.htm\">")), other);
    }

    void currencyPageListsTheCodeTables()
    {
        // The same tables the window uses, so the help cannot fall out of step.
        const QString page = squeezed(extractPage(QStringLiteral("currency.htm")));
        for (const auto &entry : tollendar::currencyTable()) {
            // The cells must follow each other without a gap. Squeezing turns a line break between
            // two cells into a blank but does not remove it, so a row split over several lines
            // would not be found.
            const QString row = QStringLiteral("<tr><td>%1</td><td>%2</td></tr>")
                                    .arg(QString::fromUtf8(entry.name), QString::fromUtf8(entry.code));
            QVERIFY2(page.contains(row), entry.name);
        }
        for (const auto &entry : tollendar::metalTable()) {
            const QString row = QStringLiteral("<tr><td>%1</td><td>%2</td></tr>")
                                    .arg(QString::fromUtf8(entry.name), QString::fromUtf8(entry.code));
            QVERIFY2(page.contains(row), entry.name);
        }
    }

    void picturesPageShowsEveryStockPicture()
    {
        const QString page = extractPage(QStringLiteral("pictures.htm"));
        QStringList names = {QStringLiteral("NoImage.jpg")};
        for (int n = 1; n <= 18; ++n)
            names << QStringLiteral("egold%1.jpg").arg(n);
        for (int n = 13; n <= 21; ++n)
            names << QStringLiteral("sp%1.jpg").arg(n);
        for (const QString &name : names) {
            // The search ends after the closing quote, so other attributes may follow, but src has
            // to be the first attribute of the tag.
            QVERIFY2(page.contains(QStringLiteral("<img src=\"%1\"").arg(name)), qPrintable(name));
            // The copy inside the CHM is the picture the program uses.
            const QString target = work.filePath(QStringLiteral("pic-") + name);
            bool ok = false;
            // The picture is not fetched with extractPage, since decoding its bytes as UTF-8 would
            // change them; it is extracted to a file and compared byte for byte.
            run(QStringLiteral("chmls"), {QStringLiteral("extract"), chmPath(), QLatin1Char('/') + name, target}, &ok);
            QVERIFY(ok);
            QCOMPARE(testfiles::readFile(target), testfiles::readFile(binFile(name)));
        }
    }

    // --- tollendarinflash.pdf ---------------------------------------------

    void pdfIsAnA4DocumentWithItsTitle()
    {
        bool ok = false;
        const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {pdfPath()}, &ok));
        QVERIFY(ok);
        // The multiline option makes ^ and $ match at each line; without it they would only fit
        // the start and end of the whole output.
        const auto pages = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption)
                               .match(info);
        QVERIFY2(pages.hasMatch(), qPrintable(info));
        const int count = pages.captured(1).toInt();
        QVERIFY2(count >= 1 && count <= 8, qPrintable(pages.captured(1)));
        QVERIFY2(info.contains(QLatin1String("(A4)")), qPrintable(info));
        // The blanks after "Title:" are the column padding of pdfinfo. The text is not squeezed
        // here, so they have to match exactly.
        QVERIFY2(info.contains(QLatin1String("Title:           How do I use my button in Macromedia Flash?")),
                 qPrintable(info));
    }

    void pdfTextTellsHowToLoadTheButton()
    {
        bool ok = false;
        // The "-" sends the text to standard output. -layout pads with blanks to keep the
        // positions on the page, and squeezing takes that padding out again.
        const QString text = squeezed(
            QString::fromUtf8(run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfPath(), QStringLiteral("-")}, &ok)));
        QVERIFY(ok);
        for (const char *needle : {"How do I use my button in Macromedia Flash?",
                                   "loadMovie(\"mybutton.swf\", buttonHolder);", "MovieClipLoader",
                                   "loader.loadClip(\"mybutton.swf\", holder);", "_xscale", "same folder",
                                   "Control > Test Movie", "Figure 1.", "Figure 2.", "Figure 3.",
                                   "no Flash player of their own", "Ruffle", "<script src=\"ruffle/ruffle.js\"></script>",
                                   "@ruffle-rs/ruffle", "tollendar-make --html", "needs no player"})
            QVERIFY2(text.contains(QLatin1String(needle)), needle);
    }

    void pdfIsIllustrated()
    {
        // Three stock buttons, and the button inside each of the two diagrams.
        bool ok = false;
        const QString list = QString::fromUtf8(run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdfPath()}, &ok));
        QVERIFY(ok);
        // The first two lines are the column titles and the rule below them; each line left is one
        // image.
        const QStringList rows = list.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
        QVERIFY2(rows.size() >= 5, qPrintable(list));
    }

    void pdfDiagramsAreDrawnNotPictures()
    {
        // Lettering of the two diagrams: text a reader finds, as it would not
        // be in a picture of the diagram.
        bool ok = false;
        const QString text = squeezed(QString::fromUtf8(run(QStringLiteral("pdftotext"), {pdfPath(), QStringLiteral("-")}, &ok)));
        QVERIFY(ok);
        for (const char *needle : {"www.example.com/shop/", "embeds", "loadMovie", "from Tollendar", "Gold Coin Shop",
                                   "http://www.example.com/shop/index.htm", "buttonHolder: mybutton.swf"})
            QVERIFY2(text.contains(QLatin1String(needle)), needle);
    }

    void pdfEmbedsFontSubsets()
    {
        // pdffonts: name, type (two words), encoding, then emb, sub, uni as yes/no.
        bool ok = false;
        const QString list = QString::fromUtf8(run(QStringLiteral("pdffonts"), {pdfPath()}, &ok));
        QVERIFY(ok);
        // As with pdfimages, two heading lines come before the rows.
        const QStringList rows = list.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
        QVERIFY2(rows.size() >= 3, qPrintable(list)); // regular, bold, monospaced at least
        // A subset's name begins with six capitals and a plus sign, as in "ABCDEF+Name". The
        // greedy .* gives back just enough for the three yes/no words and the two numbers of the
        // object at the end, so groups 3, 4 and 5 are emb, sub and uni whatever the words before
        // them are.
        static const QRegularExpression row(QStringLiteral("^([A-Z]{6})\\+(\\S+)\\s.*\\s(yes|no)\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+\\s*$"));
        for (const QString &line : rows) {
            // A font that is not a subset has no such tag, so it already fails here and its whole
            // line is shown.
            const auto m = row.match(line);
            QVERIFY2(m.hasMatch(), qPrintable(QStringLiteral("not a tagged subset: ") + line));
            QCOMPARE(m.captured(3), QStringLiteral("yes")); // embedded
            QCOMPARE(m.captured(4), QStringLiteral("yes")); // subset
        }
    }

    void pdfIsTheSameForTheSameInput_data()
    {
        QTest::addColumn<QByteArray>("epoch");
        QTest::addColumn<QString>("date"); // as pdfinfo -isodates shows it; empty: no date at all
        // The empty value means that the variable is not set at all, rather than set to nothing.
        QTest::newRow("no SOURCE_DATE_EPOCH") << QByteArray() << QString();
        // 1700000000 seconds are 19675 whole days, which lead to 2023-11-14, and 80000 seconds
        // more, which are 22:13:20.
        QTest::newRow("SOURCE_DATE_EPOCH") << QByteArray("1700000000") << QStringLiteral("2023-11-14T22:13:20Z");
    }

    void pdfIsTheSameForTheSameInput()
    {
#ifndef TOLLENDAR_MAKEPDF
        QSKIP("the PDF's generator is built by the Linux build");
#else
        QFETCH(QByteArray, epoch);
        QFETCH(QString, date);
        // Two runs, in different time zones: the same bytes.
        QList<QByteArray> made;
        // At the moment of the second row it is 22:13 on 14 November in UTC but already 11:13 on
        // the 15th in Auckland, so a date written in local time would make the two files differ.
        for (const char *zone : {"UTC", "Pacific/Auckland"}) {
            // The size of made is the number of the run: made-0.pdf, then made-1.pdf. The second
            // data row writes to the same two names.
            const QString out = work.filePath(QStringLiteral("made-%1.pdf").arg(made.size()));
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("TZ"), QLatin1String(zone));
            // The variable may be set in the environment the tests run in, and it would then put a
            // date into the row that expects none.
            environment.remove(QStringLiteral("SOURCE_DATE_EPOCH"));
            if (!epoch.isEmpty())
                environment.insert(QStringLiteral("SOURCE_DATE_EPOCH"), QString::fromLatin1(epoch));
            const QString source = QStringLiteral(TOLLENDAR_SOURCE_DIR);
            const testfiles::Finished done = testfiles::runProgram(
                QStringLiteral(TOLLENDAR_MAKEPDF),
                {source + QStringLiteral("/docs/help/tollendarinflash.html"), out, source + QStringLiteral("/stock")},
                {}, {.environment = environment});
            QVERIFY2(done.exitCode == 0, qPrintable(done.err));
            made << testfiles::readFile(out);
            // Two empty files would be equal as well, so each has to hold something before the
            // comparison means anything.
            QVERIFY(!made.last().isEmpty());
        }
        QVERIFY(made[0] == made[1]);

        bool ok = false;
        // One file is enough here, as the two have just been found equal.
        const QString info = QString::fromUtf8(
            run(QStringLiteral("pdfinfo"), {QStringLiteral("-isodates"), work.filePath(QStringLiteral("made-0.pdf"))}, &ok));
        QVERIFY(ok);
        const auto created = QRegularExpression(QStringLiteral("^CreationDate:\\s+(\\S+)$"), QRegularExpression::MultilineOption)
                                 .match(info);
        // No CreationDate line counts as an empty date, which is what the first row expects; a
        // date that turns up there fails just as a wrong one does in the second.
        QCOMPARE(created.hasMatch() ? created.captured(1) : QString(), date);
#endif
    }
};

// This main sets up an application without a GUI, so the tests need no display.
QTEST_GUILESS_MAIN(TestHelpDocs)
#include "tst_helpdocs.moc"
