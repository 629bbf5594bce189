// Writes pictures of the loaded main window, its File and Help menus and an
// About box, for the documentation and for looking at the layout; and the
// window once more on a dark desktop theme with the focus on Create Button.
// Run in the program folder (build/bin), where the stock pictures lie (and on
// Windows the plug-ins): screenshots OUTPUT_FOLDER
#include "ui/about.h"
#include "ui/errorreport.h"
#include "ui/form1.h"
#include "ui/picturebutton.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPushButton>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication::addLibraryPath(QDir::currentPath()); // the plug-ins of the Windows folder
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: screenshots OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir output(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(output.path())) {
        std::fprintf(stderr, "screenshots: could not create %s\n", argv[1]);
        return 1;
    }
    QString failure;
    tollendar::setErrorReportHook([&failure](const QString &what, const QString &message) {
        failure = tollendar::errorReportText(what, message);
    });

    // No command line, so that no file is opened and no dialog is shown.
    tollendar::Form1 window{QString()};
    window.But_Name->setEditText(QStringLiteral("egold3.jpg"));
    window.show();
    tollendar::about box;
    box.show();
    QApplication::processEvents();
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "screenshots: %s\n", qPrintable(failure));
        return 1;
    }

    const auto save = [&](QWidget &widget, const QString &name) {
        const QString path = output.filePath(name);
        if (!widget.grab().save(path)) {
            std::fprintf(stderr, "screenshots: could not write %s\n", qPrintable(QDir::toNativeSeparators(path)));
            return false;
        }
        QTextStream(stdout) << QDir::toNativeSeparators(path) << '\n';
        return true;
    };
    if (!save(window, QStringLiteral("form1.png")) || !save(box, QStringLiteral("about.png")))
        return 1;
    // Each menu opened below its title, as a click opens it.
    for (const auto &[menu, name] : {std::pair{window.menuItem1, "menu-file.png"}, std::pair{window.menuItem6, "menu-help.png"}}) {
        const QRect title = window.mainMenu1->actionGeometry(menu->menuAction());
        menu->popup(window.mainMenu1->mapToGlobal(title.bottomLeft()));
        QApplication::processEvents();
        const bool saved = save(*menu, QLatin1String(name));
        menu->hide();
        if (!saved)
            return 1;
    }

    QPalette dark;
    for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
        dark.setColor(role, QColor(40, 40, 40));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(role, QColor(235, 235, 235));
    QApplication::setPalette(dark);
    window.activateWindow();
    window.button1->setFocus();
    QApplication::processEvents();
    return save(window, QStringLiteral("form1-dark-focus.png")) ? 0 : 1;
}
