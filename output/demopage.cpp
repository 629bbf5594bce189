/*
 * Builds the text of a demo page for a finished SWF button and, for pages that load the button
 * through a script, of a one-line JavaScript embed file. Names are split off the SWF path first,
 * then escaped for the place they land in: an HTML attribute, a JavaScript string or the box of
 * code to copy. The line builders only return strings, and two thin writers hand these to
 * writeTextLines. Apart from the encoded encrypt panel, which is computed once and kept, no state
 * is shared between calls.
 */
#include "output/demopage.h"

#include "files/textfile.h"
#include "output/encryptpanel.h"

#include <QDir>

namespace tollendar {

// Without a separator lastIndexOf gives -1 and the whole path is the name; a path that ends in a
// separator gives an empty name.
QString swfNameFromPath(const QString &swfPath)
{
    const qsizetype separator = swfPath.lastIndexOf(QDir::separator());
    return separator < 0 ? swfPath : swfPath.mid(separator + 1);
}

EmbedFileNames embedFileNames(const QString &swfPath)
{
    // Cutting the name's length off the end leaves the folder with its trailing separator, so
    // folder + shortName needs none added. With backslash as the separator, "C:\out\pay.swf" gives
    // "C:\out\" and "pay.js"; "PAY.SWF" fails the exact-case test and becomes "PAY.SWF.js".
    const QString swfName = swfNameFromPath(swfPath);
    const QString folder = swfPath.left(swfPath.size() - swfName.size());
    QString shortName = swfName;
    // Only the file name changes: a ".swf" in a folder name would send the
    // embed file to a folder that does not exist.
    if (shortName.contains(QLatin1String(".swf")))
        shortName.replace(QLatin1String(".swf"), QLatin1String(".js"));
    else
        shortName += QLatin1String(".js"); // never the SWF's own name
    return {folder + shortName, shortName};
}

// Applying this twice is meaningful: "a&b" becomes "a&amp;b", then "a&amp;amp;b", because the new
// & is followed by a letter. demoPageLines relies on that for the code box.
QString htmlName(QStringView name)
{
    QString out;
    out.reserve(name.size());
    // The index is needed for the look at the next character; an & at the very end has none and is
    // copied unchanged.
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (c == u'<') {
            out += QLatin1String("&lt;");
        } else if (c == u'>') {
            out += QLatin1String("&gt;");
        } else if (c == u'"') {
            out += QLatin1String("&quot;");
        } else if (c == u'&' && i + 1 < name.size()
                   && (name[i + 1] == u'#' || (name[i + 1].unicode() < 0x80 && name[i + 1].isLetterOrNumber()))) {
            // Only a letter, digit or # after it starts a character
            // reference; "Bob & Co" reads the same in any browser and stays.
            out += QLatin1String("&amp;");
        } else {
            out += c;
        }
    }
    return out;
}

// Escaping runs in the reverse of the order the browser undoes it: the script string is read
// first, its result is then parsed as HTML. "Bob's.swf" is written as "Bob\'s.swf", and a double
// quote is already "&quot;" by then.
QString embedFileLine(const QString &swfName)
{
    // The name stands in a string in apostrophes: "Bob's button.swf" must
    // not end it early. What the string holds is written as HTML.
    const QString html = htmlName(swfName);
    QString quoted;
    quoted.reserve(html.size());
    for (const QChar c : html) {
        if (c == u'\\' || c == u'\'')
            quoted += u'\\';
        quoted += c;
    }
    return QStringLiteral(R"~(document.write('<embed width="96" height="47" src=")~") + quoted
        + QStringLiteral(R"~(">'))~");
}

void writeEmbedFile(const QString &jfile, const QString &swfName)
{
    writeTextLines(jfile, {embedFileLine(swfName)});
}

// Works on single UTF-16 units, so a character outside the basic plane comes out as two %u groups,
// one for each surrogate.
QString escapeLikeJavaScript(QStringView text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    QString out;
    out.reserve(text.size() * 3);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Explicit ASCII ranges, since QChar's letter test would also keep accented letters, which
        // escape() encodes.
        const bool kept = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9')
            || u == u'@' || u == u'*' || u == u'_' || u == u'+' || u == u'-' || u == u'.' || u == u'/';
        if (kept) {
            out += c;
        } else if (u < 0x100) {
            // Two hex digits are enough below 256: "<" is 0x3C and gives %3C.
            out += u'%';
            out += QLatin1Char(hex[u >> 4]);
            out += QLatin1Char(hex[u & 0xF]);
        } else {
            out += QLatin1String("%u");
            // Takes the four hex digits from the highest down: the euro sign, 0x20AC, gives
            // %u20AC.
            for (int shift = 12; shift >= 0; shift -= 4)
                out += QLatin1Char(hex[(u >> shift) & 0xF]);
        }
    }
    return out;
}

QByteArray encryptPanelSource()
{
    // fromRawData does not copy, so the result is valid only while the array lives. sizeof needs
    // the array itself; a pointer would give the wrong length.
    return QByteArray::fromRawData(EncryptPanelBytes, sizeof EncryptPanelBytes);
}

QString encodedEncryptPanel()
{
    // Built on the first call and shared afterwards. Latin-1 turns each byte into one unit below
    // 256, so only the %XX form occurs, and with quotes and "<" encoded the text can neither end
    // the string nor the script element around it.
    static const QString encoded = escapeLikeJavaScript(QString::fromLatin1(encryptPanelSource()));
    return encoded;
}

// jfile and jfileshort are read only when javascript is set; otherwise the box offers the embed
// tag itself.
QStringList demoPageLines(const DemoPageInput &in)
{
    const QString name = htmlName(in.swfName);
    // The box shows the code to paste as text: a name escaped for that code,
    // then once more for the box, as its tags are.
    const QString nameInCode = htmlName(name);
    QStringList lines;
    lines.reserve(20);
    // Each << adds one list entry, while + binds tighter and joins pieces within an entry.
    // Swapping one for the other changes the line count.
    lines << QStringLiteral(R"~(<b>Do Not Worry About the Warning about active content. This will not appear when your flash button is loaded onto your server.</b>)~")
          << QStringLiteral(R"~(It does that because the button is on your computer instead of on a server.)~")
          << QStringLiteral(R"~(<br>You can verify this by clicking <a href=)~") + in.demoSiteUrl
                 + QStringLiteral(R"~(>here</a>. We have)~")
          << QStringLiteral(R"~(uploaded this page for one of our own buttons that we created for our website.<br>)~")
          << QStringLiteral(R"~(<br>Below are TWO buttons but they are both the same file! You can resize Flash buttons to fit your page!<br>)~")
          << QStringLiteral(R"~(<br>This button is set up with a width of 96 and a height of 47:<br>)~")
          << QStringLiteral(R"~(<a href="http://" target="paypal"> <embed width="96" height="47" src=")~") + name
                 + QStringLiteral(R"~("></a>)~")
          << QStringLiteral(R"~(<br>This one is set up with a width of 125 and height of 65:<br>)~")
          << QStringLiteral(R"~(<a href="http://" target="_blank"> <embed width="125" height="65" src=")~") + name
                 + QStringLiteral(R"~("></a>)~")
          << QStringLiteral(R"~(<br>Click the buttons to test them!)~")
          << QStringLiteral(R"~(<BR><BR>You will need to upload the file: <BR><br><B>)~") + htmlName(in.swfPath)
                 + (in.javascript ? QStringLiteral("<br>") + htmlName(in.jfile) : QString())
                 + QStringLiteral(R"~( </b><bR><BR>to your domain's server. That file is your button and it contains all the necessary information to communicate price, item name, ect... to PayPal. Place it in the same subdirectory as the page you want it to appear on. <br><BR>The code necessary to put them in your page is:<br> )~")
          << QStringLiteral(R"~(<textarea id="linkcode" rows="5" cols="43">)~")
          << (in.javascript
                  ? QStringLiteral(R"~(&lt;script src=")~") + htmlName(htmlName(in.jfileshort))
                        + QStringLiteral(R"~("&gt;&lt;/script&gt;)~")
                  : QStringLiteral(R"~(&lt;a href="http://" target="paypal"&gt; &lt;embed width="96" height="47" src=")~")
                        + nameInCode + QStringLiteral(R"~("&gt;&lt;/a&gt;)~"))
          << QStringLiteral(R"~(</textarea>)~")
          << QStringLiteral(R"~(<br><br>To adjust the size, change the 96 (width) and 47(height))~")
                 + (in.javascript ? QStringLiteral("inside the js file") : QString())
                 + QStringLiteral(R"~(. But be sure to keep the quotes around the numbers. <br><br>Alternatively, if you do not want to put the button in the same directory as the page, you can modify the src= part to tell it to look in another directory if you feel comfortable modifying it. <bR><BR>You may also encrypt the above code in this box so that no one can read it except the browser if you so desire:)~")
          << QStringLiteral(R"~(<script>)~")
          << QStringLiteral(R"~(<!--)~")
          << QStringLiteral(R"~(document.write(unescape(")~") + encodedEncryptPanel() + QStringLiteral(R"~("));)~")
          << QStringLiteral(R"~(//-->)~")
          << QStringLiteral(R"~(</script>)~");
    // The count holds for both values of javascript, as each conditional picks text inside an
    // entry. Adding or removing a line means changing this number, the reserve above and the
    // header's promise.
    Q_ASSERT(lines.size() == 20);
    return lines;
}

void writeDemoPage(const QString &pagePath, const DemoPageInput &input)
{
    writeTextLines(pagePath, demoPageLines(input));
}

} // namespace tollendar
