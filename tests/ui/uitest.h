#pragma once

// Shared by the window tests: driving the real file dialogs, watching error
// reports, making small pictures.

#include "tests/testfiles.h"

#include "ui/errorreport.h"
#include "files/desktopopen.h"
#include "ui/form1.h"
#include "ui/picturebutton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QStringList>
#include <QList>
#include <QUrl>
#include <memory>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

// No error report so far; shows the reports when there are some.
#define UITEST_NO_REPORTS() QVERIFY2(uitest::reports().isEmpty(), qPrintable(uitest::reports().join(QLatin1Char('\n'))))

namespace uitest {

// Every error report of the window, as the box would show it.
inline QStringList &reports()
{
    static QStringList list;
    return list;
}

inline void watchReports()
{
    reports().clear();
    tollendar::setErrorReportHook([](const QString &what, const QString &message) {
        reports() << tollendar::errorReportText(what, message);
    });
}

// Runs action on the first visible top-level widget of type T named name
// (any name when empty), once it shows up; gives up after about 5 s.
template <typename T>
void whenShown(const QString &name, std::function<void(T *)> action, int attempts = 500)
{
    QTimer::singleShot(10, [=] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *found = qobject_cast<T *>(widget);
            if (found && found->isVisible() && (name.isEmpty() || found->objectName() == name)) {
                action(found);
                return;
            }
        }
        if (attempts > 0)
            whenShown<T>(name, action, attempts - 1);
        else
            qWarning("uitest: %s never showed", qPrintable(name));
    });
}

// The named child of a shown dialog, or null. A missing child fails the test
// and closes the dialog, so that the test goes on rather than crashing on the
// null or waiting forever on the dialog.
template <typename T>
T *childOf(QDialog *dialog, const QString &name)
{
    T *child = dialog->findChild<T *>(name);
    if (!child) {
        QTest::qFail(qPrintable(QStringLiteral("%1 has no %2").arg(dialog->objectName(), name)), __FILE__, __LINE__);
        QTimer::singleShot(0, dialog, &QDialog::reject);
    }
    return child;
}

inline void clickChild(QDialog *dialog, const QString &buttonName)
{
    if (auto *button = childOf<QAbstractButton>(dialog, buttonName))
        button->click();
}

inline QLineEdit *fileNameEdit(QFileDialog *dialog)
{
    return childOf<QLineEdit>(dialog, QStringLiteral("fileNameEdit"));
}

// Types name into the file dialog as a user would and presses its accept button's action.
inline void acceptFileDialog(const QString &dialogName, const QString &typed,
                             std::function<void()> beforeAccept = {})
{
    whenShown<QFileDialog>(dialogName, [=](QFileDialog *dialog) {
        if (beforeAccept)
            beforeAccept();
        QLineEdit *edit = fileNameEdit(dialog);
        if (!edit)
            return;
        edit->setText(typed);
        static_cast<QDialog *>(dialog)->accept(); // Qt's own accept path: checks, suffix, confirmation
    });
}

inline void cancelFileDialog(const QString &dialogName, std::function<void(QFileDialog *)> inspect = {})
{
    whenShown<QFileDialog>(dialogName, [=](QFileDialog *dialog) {
        if (inspect)
            inspect(dialog);
        dialog->reject();
    });
}

inline void writeJpeg(const QString &path, int width, int height, QColor colour = QColor(200, 120, 40))
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY2(image.save(path, "JPG"), qPrintable(path));
}

// A new temporary folder, made the current directory, holding the placeholder
// "NoImage.jpg" (30 x 20), "egold1.jpg" (48 x 24) and an empty folder "out".
inline void makePictureFolder(std::unique_ptr<QTemporaryDir> &folder)
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    const QDir dir(QDir(folder->path()).canonicalPath());
    QVERIFY(QDir::setCurrent(dir.path()));
    writeJpeg(dir.filePath(QStringLiteral("NoImage.jpg")), 30, 20);
    writeJpeg(dir.filePath(QStringLiteral("egold1.jpg")), 48, 24);
    QVERIFY(dir.mkpath(QStringLiteral("out")));
}

// A new window, loaded with no command line, shown and exposed.
inline void showForm(std::unique_ptr<tollendar::Form1> &form)
{
    form = std::make_unique<tollendar::Form1>(QString());
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
}

// What the window tests share: for each test a new picture folder as the
// current directory, the window, and the files the desktop was asked to open
// (caught here, so that no viewer starts).
struct WindowTest {
    QList<QUrl> opened;
    QString startFolder;
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<tollendar::Form1> form;

    // Canonical, as the current directory reads back even where the temporary folder is a link.
    QString path(const QString &name) const { return QDir(QDir(folder->path()).canonicalPath()).filePath(name); }
    QString native(const QString &name) const { return QDir::toNativeSeparators(path(name)); }

    // What the window hands to the desktop goes into `opened`.
    void catchDocuments()
    {
        tollendar::setDocumentOpener([this](const QString &document) -> std::optional<QString> {
            opened << QUrl::fromLocalFile(document);
            return std::nullopt;
        });
#ifndef Q_OS_WIN
        if (!pathBefore().isNull())
            qputenv("PATH", pathBefore());
#endif
    }
    // The real desktop, where no program is set up for the documents of the
    // tests: the Windows tests' Wine has no program for .htm, .chm and .pdf
    // files; elsewhere PATH leads to no opener while the test runs.
    static void useTheDesktop()
    {
        tollendar::setDocumentOpener({});
#ifndef Q_OS_WIN
        static const QTemporaryDir nothing;
        if (pathBefore().isNull())
            pathBefore() = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(nothing.path()));
#endif
    }
    // What the desktop says when it has no program for a document.
    static QString noOpener()
    {
#ifdef Q_OS_WIN
        return QStringLiteral("no program is set up to show it");
#else
        return QStringLiteral("the desktop's opener (xdg-open) is not installed");
#endif
    }
    static QByteArray &pathBefore()
    {
        static QByteArray path;
        return path;
    }

    void startTestCase()
    {
        startFolder = QDir::currentPath();
        catchDocuments();
    }

    void endTestCase()
    {
        useTheDesktop();
        QDir::setCurrent(startFolder);
    }

    // init: the folder, and the window too when the test does not make its own.
    void startTest(bool showWindow)
    {
        opened.clear();
        watchReports();
        makePictureFolder(folder);
        if (showWindow && !QTest::currentTestFailed())
            showForm(form);
    }

    void endTest()
    {
        form.reset();
        QDir::setCurrent(startFolder);
        folder.reset();
    }

    // The window's file commands, with typed accepted in their dialogs;
    // beforeAccept runs while the dialog is open.
    void save(const QString &typed, std::function<void()> beforeAccept = {})
    {
        acceptFileDialog(QStringLiteral("saveFileDialog1"), typed, std::move(beforeAccept));
        form->menuItem4->trigger();
    }
    void open(const QString &typed)
    {
        acceptFileDialog(QStringLiteral("openFileDialog1"), typed);
        form->menuItem3->trigger();
    }
    void createButton(const QString &typed, std::function<void()> beforeAccept = {})
    {
        acceptFileDialog(QStringLiteral("saveFileDialog2"), typed, std::move(beforeAccept));
        form->button1->click();
    }
};

inline QByteArray readAll(const QString &path)
{
    return testfiles::readFile(path);
}

inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QVERIFY2(testfiles::writeFile(path, bytes), qPrintable(path));
}

inline QString crlfLines(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

} // namespace uitest
