#pragma once

#include <QString>
#include <QStringList>

namespace tollendar {

inline constexpr char DemoPageFileName[] = "demobutton.htm";

// The SWF name: the text after the last directory separator, or all of it.
[[nodiscard]] QString swfNameFromPath(const QString &swfPath);

struct EmbedFileNames {
    QString jfile;      // full path of the embed file, in the SWF's folder
    QString jfileshort; // its bare file name
};
[[nodiscard]] EmbedFileNames embedFileNames(const QString &swfPath);

// The embed file's one line.
[[nodiscard]] QString embedFileLine(const QString &swfName);
void writeEmbedFile(const QString &jfile, const QString &swfName);

struct DemoPageInput {
    QString swfName;
    QString swfPath;
    bool javascript = false;
    QString jfile;
    QString jfileshort;
    QString demoSiteUrl;
};
// The 20 lines of the demo page, without line ends.
[[nodiscard]] QStringList demoPageLines(const DemoPageInput &input);
void writeDemoPage(const QString &pagePath, const DemoPageInput &input);

} // namespace tollendar
