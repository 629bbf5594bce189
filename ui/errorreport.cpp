#include "ui/errorreport.h"

#include "io/error.h"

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
    // A huge message would take the box minutes to lay out: its middle is
    // left out, keeping what failed and why.
    return QStringLiteral("%1 failed.\n\n%2").arg(what, shortenedMessage(message));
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
