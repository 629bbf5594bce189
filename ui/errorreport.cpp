#include "ui/errorreport.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace tollendar {

namespace {
bool quitChosen = false;

ErrorReportHook &reportHook()
{
    static ErrorReportHook hook;
    return hook;
}
} // namespace

bool quitRequested()
{
    return quitChosen;
}

void setErrorReportHook(ErrorReportHook hook)
{
    reportHook() = std::move(hook);
}

QString errorReportText(const QString &what, const QString &message)
{
    // A message can quote a huge value (a picture name of megabytes from a
    // damaged button file), which the box would take minutes to lay out:
    // its middle is left out, keeping what failed and why.
    constexpr qsizetype Half = 1000;
    if (message.size() <= 2 * Half + 3)
        return QStringLiteral("%1 failed.\n\n%2").arg(what, message);
    qsizetype head = Half;
    if (message.at(head - 1).isHighSurrogate())
        --head;
    qsizetype tail = Half;
    if (message.at(message.size() - tail).isLowSurrogate())
        --tail;
    return QStringLiteral("%1 failed.\n\n%2 \u2026 %3").arg(what, message.left(head), message.right(tail));
}

void reportError(const QString &what, const QString &message)
{
    if (reportHook()) {
        reportHook()(what, message);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Tollendar"), errorReportText(what, message));
    box.setObjectName(QStringLiteral("errorReport"));
    QPushButton *continueButton = box.addButton(QStringLiteral("Continue"), QMessageBox::AcceptRole);
    QPushButton *quitButton = box.addButton(QStringLiteral("Quit"), QMessageBox::DestructiveRole);
    continueButton->setObjectName(QStringLiteral("continueButton"));
    quitButton->setObjectName(QStringLiteral("quitButton"));
    box.setDefaultButton(continueButton);
    box.setEscapeButton(continueButton);
    box.exec();
    if (box.clickedButton() == quitButton) {
        quitChosen = true;
        QApplication::closeAllWindows(); // closing the main window ends the event loop
    }
}

} // namespace tollendar
