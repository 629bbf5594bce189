#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QFileDialog;
class QWidget;

namespace tollendar {

// One of the window's file dialogs: Qt's own dialog (not the platform's, so
// the confirmation handler runs while it is still open), the filter in
// "label|pattern|..." notation, the default extension and the file name last
// accepted or set, which it proposes the next time it opens.
class FileDialog {
public:
    enum class Kind { Open, Save };

    FileDialog(Kind kind, QString objectName, QString filter, QString defaultExt, QWidget *owner);
    ~FileDialog();
    FileDialog(const FileDialog &) = delete;
    FileDialog &operator=(const FileDialog &) = delete;

    [[nodiscard]] Kind kind() const { return kind_; }
    [[nodiscard]] const QString &objectName() const { return objectName_; }
    [[nodiscard]] const QString &filter() const { return filter_; }
    [[nodiscard]] const QString &defaultExt() const { return defaultExt_; }

    // The file name last accepted in the dialog or set here.
    [[nodiscard]] QString fileName() const { return fileName_; }
    void setFileName(const QString &fileName) { fileName_ = fileName; }

    // Runs on acceptance, after the accepted file's folder has become the
    // current directory and before the dialog closes.
    void setFileOk(std::function<void()> handler) { fileOk_ = std::move(handler); }

    // Shows the dialog modally. An error in the confirmation handler closes
    // the dialog and is thrown again here.
    void ShowDialog();

    // The dialog while it is shown (created on first use), else null.
    [[nodiscard]] QFileDialog *dialog() const;

    // "Tollendar Files (*.tnd)|*.tnd" as Qt name filters, showing each label as it is.
    [[nodiscard]] static QStringList nameFilters(const QString &filter);

private:
    void accepted(const QString &path);

    Kind kind_;
    QString objectName_;
    QString filter_;
    QString defaultExt_;
    QWidget *owner_;
    QString fileName_;
    std::function<void()> fileOk_;
    QPointer<QFileDialog> dialog_;
};

} // namespace tollendar
