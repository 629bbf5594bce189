// Writes pictures of the loaded main window, its File and Help menus and an
// About box, for the documentation and for looking at the layout; and the
// window once more on a dark desktop theme with the focus on Create Button.
// Run in the program folder (build/bin), where the stock pictures lie (and on
// Windows the plug-ins): screenshots OUTPUT_FOLDER
//
// screenshots --check writes nothing; it checks that every character the
// window, its menus and the About box show leaves ink in the font it is shown
// in, and names those that do not (a font substitute may lose a glyph at the
// window's small sizes, silently).
#include "ui/about.h"
#include "ui/errorreport.h"
#include "ui/form1.h"
#include "ui/picturebutton.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QTextStream>

#include <cstdio>

namespace {

bool leavesInk(QChar character, const QFont &font)
{
    QImage image(96, 96, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, QString(character));
    painter.end();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return true;
    return false;
}

// The number of characters, counted once per text, that draw nothing.
int checkGlyphs(const QList<QWidget *> &windows)
{
    int missing = 0;
    const auto check = [&](const QObject *shownIn, const QString &text, const QFont &font) {
        for (const QChar character : text) {
            if (character.isSpace() || character == QLatin1Char('&') || leavesInk(character, font))
                continue;
            std::fprintf(stderr, "screenshots: '%s' of \"%s\" (%s) draws nothing in %s\n",
                         qPrintable(QString(character)), qPrintable(text), qPrintable(shownIn->objectName()),
                         qPrintable(QFontInfo(font).family()));
            ++missing;
        }
    };
    for (QWidget *window : windows) {
        QList<QWidget *> widgets = window->findChildren<QWidget *>();
        widgets.prepend(window);
        for (const QWidget *widget : widgets) {
            if (const auto *label = qobject_cast<const QLabel *>(widget))
                check(label, label->text(), label->font());
            else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
                check(button, button->text(), button->font());
            else if (const auto *box = qobject_cast<const QGroupBox *>(widget))
                check(box, box->title(), box->font());
            if (qobject_cast<const QMenu *>(widget) || qobject_cast<const QMenuBar *>(widget))
                for (const QAction *action : widget->actions())
                    check(action, action->text(), widget->font());
        }
    }
    return missing;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::addLibraryPath(QDir::currentPath()); // the plug-ins of the Windows folder
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: screenshots OUTPUT_FOLDER | --check\n");
        return 2;
    }
    const bool checking = argv[1] == QLatin1String("--check");
    const QDir output(QString::fromLocal8Bit(argv[1]));
    if (!checking && !QDir().mkpath(output.path())) {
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
    if (checking)
        return checkGlyphs({&window, &box}) ? 1 : 0;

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
