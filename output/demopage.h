#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace tollendar {

inline constexpr char DemoPageFileName[] = "demobutton.htm";

// The SWF name: the text after the last directory separator of this platform
// (QDir::separator()), or all of it. Pass the path in native form.
[[nodiscard]] QString swfNameFromPath(const QString &swfPath);

struct EmbedFileNames {
    QString jfile;      // full path of the embed file, in the SWF's folder
    QString jfileshort; // its bare file name
};
// jfileshort is the SWF name with every ".swf" (exact case, left to right)
// turned into ".js", or with ".js" appended when it holds none, so the embed
// file never takes the SWF's own name; jfile is the SWF's folder + jfileshort.
[[nodiscard]] EmbedFileNames embedFileNames(const QString &swfPath);

// A file name as HTML text or a value in double quotes: < > " as character
// references, & too where a letter, digit or # follows it (where a browser
// would start a reference); any other & and every other character stay, so
// an ordinary name is written as it is.
[[nodiscard]] QString htmlName(QStringView name);

// The embed file's one line. The SWF name, as htmlName writes it, stands in
// a JavaScript string in apostrophes: its backslashes and apostrophes are
// escaped too.
[[nodiscard]] QString embedFileLine(const QString &swfName);
// Replaces jfile atomically; throws Error naming the file and the reason.
void writeEmbedFile(const QString &jfile, const QString &swfName);

// What JavaScript's escape() makes of text: A-Z a-z 0-9 @ * _ + - . / stay,
// other UTF-16 code units below 256 become %XX, the rest %uXXXX (upper-case hex).
[[nodiscard]] QString escapeLikeJavaScript(QStringView text);

// The encrypt panel's HTML (plain ASCII, LF line breaks) and its escape()
// form, which the demo page decodes with unescape().
[[nodiscard]] QByteArray encryptPanelSource();
[[nodiscard]] QString encodedEncryptPanel();

struct DemoPageInput {
    QString swfName;
    QString swfPath;
    bool javascript = false;
    QString jfile;
    QString jfileshort;
    QString demoSiteUrl;
};
// The 20 lines of the demo page, without line ends. The names are written
// as htmlName writes them (in the box of code to paste, escaped once more, as
// the box's tags are); the demo site's address is inserted as it is.
[[nodiscard]] QStringList demoPageLines(const DemoPageInput &input);
// Replaces pagePath atomically with the 20 lines (UTF-8, CR LF after each);
// throws Error naming the file and the reason, leaving an earlier page intact.
void writeDemoPage(const QString &pagePath, const DemoPageInput &input);

} // namespace tollendar
