#include "ui/filedialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <exception>

namespace tollendar {

namespace {

// Qt's dialog closes through done(); the confirmation handler has to run
// before that, once the dialog has checked the name (existence, overwrite
// question, default suffix).
class ConfirmingFileDialog : public QFileDialog {
public:
    ConfirmingFileDialog(QWidget *parent, std::function<void(const QString &)> onAccept)
        : QFileDialog(parent), onAccept_(std::move(onAccept))
    {
        connect(this, &QFileDialog::fileSelected, this, [this](const QString &file) { selected_ = file; });
    }

    void done(int result) override
    {
        if (result == QDialog::Accepted && !selected_.isEmpty()) {
            try {
                onAccept_(selected_);
            } catch (...) {
                error_ = std::current_exception();
            }
        }
        selected_.clear();
        QFileDialog::done(result);
    }

    std::exception_ptr takeError() { return std::exchange(error_, nullptr); }

private:
    std::function<void(const QString &)> onAccept_;
    QString selected_;
    std::exception_ptr error_;
};

} // namespace

FileDialog::FileDialog(Kind kind, QString objectName, QString filter, QString defaultExt, QWidget *owner)
    : kind_(kind), objectName_(std::move(objectName)), filter_(std::move(filter)),
      defaultExt_(std::move(defaultExt)), owner_(owner)
{
}

FileDialog::~FileDialog()
{
    delete dialog_.data();
}

QStringList FileDialog::nameFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString &label = parts[i];
        const QString &pattern = parts[i + 1];
        // Qt takes the patterns from the parentheses that end a filter; the
        // labels here already end with them.
        const QString withPattern = QStringLiteral("(%1)").arg(pattern);
        if (label.endsWith(withPattern))
            result << label;
        else
            result << QStringLiteral("%1 (%2)").arg(label, pattern);
    }
    return result;
}

QFileDialog *FileDialog::dialog() const
{
    return dialog_ && dialog_->isVisible() ? dialog_.data() : nullptr;
}

void FileDialog::accepted(const QString &path)
{
    const QFileInfo info(path);
    fileName_ = info.absoluteFilePath();
    // The folder of the accepted file stays the current directory: relative
    // names used later (the demo page, the help documents) resolve there.
    QDir::setCurrent(info.absolutePath());
    if (fileOk_)
        fileOk_();
}

void FileDialog::ShowDialog()
{
    if (!dialog_) {
        auto *dialog = new ConfirmingFileDialog(owner_, [this](const QString &path) { accepted(path); });
        dialog->setObjectName(objectName_);
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        if (kind_ == Kind::Save) {
            dialog->setAcceptMode(QFileDialog::AcceptSave);
            dialog->setFileMode(QFileDialog::AnyFile);
        } else {
            dialog->setAcceptMode(QFileDialog::AcceptOpen);
            dialog->setFileMode(QFileDialog::ExistingFile);
        }
        dialog->setNameFilters(nameFilters(filter_));
        dialog->setDefaultSuffix(defaultExt_);
        dialog_ = dialog;
    }
    auto *dialog = static_cast<ConfirmingFileDialog *>(dialog_.data());
    dialog->selectFile(fileName_); // nothing proposed when none was accepted or set
    dialog->exec();
    if (std::exception_ptr error = dialog->takeError())
        std::rethrow_exception(error);
}

} // namespace tollendar
