// The file dialog wrapper, driven through Qt's real dialog.
#include "tests/ui/uitest.h"

#include "io/error.h"
#include "ui/filedialog.h"

#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using tollendar::FileDialog;

// Tests FileDialog by operating the Qt dialog it shows. ShowDialog() returns when that dialog has
// ended, so a test first arms a helper under the dialog's name, and the helper acts once the
// dialog appears. What happened is read afterwards from captured variables, fileName() and the
// current directory. Each test gets a new temporary folder with a and b in it and starts in a, so
// that accepting a file in b shows up as a change of directory.
class FileDialogTest : public QObject {
    Q_OBJECT

    QString startFolder;
    // A pointer, so that init() can make a new folder for each test and cleanup() can delete it at
    // a known moment.
    std::unique_ptr<QTemporaryDir> folder;
    QWidget owner;

    // Canonical, as the current directory reads back even where the temporary folder is a link.
    QString path(const QString &name) const { return QDir(QDir(folder->path()).canonicalPath()).filePath(name); }

private slots:
    void initTestCase() { startFolder = QDir::currentPath(); }

    void init()
    {
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        QVERIFY(QDir().mkpath(path("a")));
        QVERIFY(QDir().mkpath(path("b")));
        QVERIFY(QDir::setCurrent(path("a")));
    }

    void cleanup()
    {
        // Leaves the folder before reset() deletes it, since some platforms do not remove a
        // directory that is current.
        QDir::setCurrent(startFolder);
        folder.reset();
    }

    // The filter string alternates label and pattern, divided by "|", so four parts make two
    // entries. A label that already shows its pattern is kept as it is, and one without gets it
    // added in brackets: "Pictures|*.jpg" becomes "Pictures (*.jpg)".
    void nameFilters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("qt");
        QTest::newRow("one entry") << "Tollendar Files (*.tnd)|*.tnd" << QStringList{"Tollendar Files (*.tnd)"};
        QTest::newRow("two entries") << "Tollendar Files (*.tnd)|*.tnd|All Files(*.*)|*.*"
                                     << QStringList{"Tollendar Files (*.tnd)", "All Files(*.*)"};
        QTest::newRow("pictures") << "Jpeg Files(*.jpg)|*.jpg|Gif Files(*.gif)|*.gif"
                                  << QStringList{"Jpeg Files(*.jpg)", "Gif Files(*.gif)"};
        QTest::newRow("label without its pattern") << "Pictures|*.jpg" << QStringList{"Pictures (*.jpg)"};
    }

    void nameFilters()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, qt);
        QCOMPARE(FileDialog::nameFilters(filter), qt);
    }

    // The dialog lists the labels exactly, the first one chosen.
    void dialogShowsTheLabels()
    {
        FileDialog dialog(FileDialog::Kind::Open, QStringLiteral("probe"),
                          QStringLiteral("Tollendar Files (*.tnd)|*.tnd|All Files(*.*)|*.*"), QStringLiteral("tnd"),
                          &owner);
        QStringList shown;
        QString chosen;
        bool nonNative = false;
        uitest::cancelFileDialog(QStringLiteral("probe"), [&](QFileDialog *qt) {
            // If the list is not found, shown stays empty and the comparison after ShowDialog()
            // fails, with no null pointer followed.
            auto *types = qt->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            for (int i = 0; types && i < types->count(); ++i)
                shown << types->itemText(i);
            chosen = types ? types->currentText() : QString();
            // The child widgets looked up by name exist in Qt's own dialog, not in a native one,
            // so the helpers depend on this option.
            nonNative = qt->testOption(QFileDialog::DontUseNativeDialog);
        });
        dialog.ShowDialog();
        QCOMPARE(shown, (QStringList{"Tollendar Files (*.tnd)", "All Files(*.*)"}));
        QCOMPARE(chosen, QStringLiteral("Tollendar Files (*.tnd)"));
        QVERIFY(nonNative);
    }

    void saveAddsTheExtensionAndRunsTheHandlerBeforeClosing()
    {
        FileDialog dialog(FileDialog::Kind::Save, QStringLiteral("save"), QStringLiteral("Flash Movie (*.swf)|*.swf"),
                          QStringLiteral("swf"), &owner);
        QString seenName;
        QString seenFolder;
        bool stillOpen = false;
        int runs = 0;
        // Records the state as the handler finds it: the name is complete, the current directory
        // has moved to the file's folder, and dialog() still points to the open dialog.
        dialog.setFileOk([&] {
            ++runs;
            seenName = dialog.fileName();
            seenFolder = QDir::currentPath();
            stillOpen = dialog.dialog() != nullptr;
        });
        // Given without an extension. The "swf" passed to the constructor turns b/NAME into
        // b/NAME.swf before the handler runs.
        uitest::acceptFileDialog(QStringLiteral("save"), path("b/NAME"));
        dialog.ShowDialog();
        QCOMPARE(runs, 1);
        QCOMPARE(seenName, path("b/NAME.swf"));
        QCOMPARE(seenFolder, QDir(path("b")).canonicalPath());
        QVERIFY(stillOpen);
        // dialog() is null again once ShowDialog() has returned.
        QCOMPARE(dialog.dialog(), nullptr);
        // The current directory stays where the file was accepted.
        QCOMPARE(QDir::currentPath(), QDir(path("b")).canonicalPath());
        QCOMPARE(dialog.fileName(), path("b/NAME.swf"));

        // The name is proposed next time.
        QString proposed;
        QString proposedFolder;
        // The second showing is cancelled, so it must leave runs at 1 and the accepted name in
        // place. The full path b/NAME.swf comes back in two parts: NAME.swf in the edit field and
        // b as the dialog's folder.
        uitest::cancelFileDialog(QStringLiteral("save"), [&](QFileDialog *qt) {
            if (QLineEdit *edit = uitest::fileNameEdit(qt))
                proposed = edit->text();
            proposedFolder = qt->directory().canonicalPath();
        });
        dialog.ShowDialog();
        QCOMPARE(runs, 1);
        QCOMPARE(proposed, QStringLiteral("NAME.swf"));
        QCOMPARE(proposedFolder, QDir(path("b")).canonicalPath());
        QCOMPARE(dialog.fileName(), path("b/NAME.swf"));
    }

    void cancellingRunsNothing()
    {
        FileDialog dialog(FileDialog::Kind::Save, QStringLiteral("save"), QStringLiteral("Tollendar Files (*.tnd)|*.tnd"),
                          QStringLiteral("tnd"), &owner);
        int runs = 0;
        dialog.setFileOk([&] { ++runs; });
        // Text that was typed but not accepted must not reach fileName(), and the current
        // directory must stay at a.
        uitest::cancelFileDialog(QStringLiteral("save"), [&](QFileDialog *qt) {
            if (QLineEdit *edit = uitest::fileNameEdit(qt))
                edit->setText(path("b/typed"));
        });
        dialog.ShowDialog();
        QCOMPARE(runs, 0);
        QCOMPARE(dialog.fileName(), QString());
        QCOMPARE(QDir::currentPath(), QDir(path("a")).canonicalPath());
    }

    void aSetNameIsProposed()
    {
        uitest::writeBytes(path("b/set.tnd"), "x\r\n");
        FileDialog dialog(FileDialog::Kind::Open, QStringLiteral("open"), QStringLiteral("Tollendar Files (*.tnd)|*.tnd"),
                          QStringLiteral("tnd"), &owner);
        dialog.setFileName(path("b/set.tnd"));
        QString proposed;
        uitest::cancelFileDialog(QStringLiteral("open"), [&](QFileDialog *qt) {
            if (QLineEdit *edit = uitest::fileNameEdit(qt))
                proposed = edit->text();
        });
        dialog.ShowDialog();
        // The folder part is left out of the edit field: b/set.tnd is proposed as set.tnd.
        QCOMPARE(proposed, QStringLiteral("set.tnd"));
    }

    void anErrorInTheHandlerClosesTheDialogAndIsThrownAgain()
    {
        FileDialog dialog(FileDialog::Kind::Save, QStringLiteral("save"), QStringLiteral("Tollendar Files (*.tnd)|*.tnd"),
                          QStringLiteral("tnd"), &owner);
        // The handler runs while the dialog's event loop is active, and Qt does not support
        // exceptions passing through its loop. The error therefore has to reach the caller from
        // ShowDialog() after the dialog has closed.
        dialog.setFileOk([] { throw tollendar::Error(QStringLiteral("Could not write it")); });
        uitest::acceptFileDialog(QStringLiteral("save"), path("b/broken"));
        QString caught;
        try {
            dialog.ShowDialog();
        } catch (const tollendar::Error &error) {
            caught = error.message();
        }
        QCOMPARE(caught, QStringLiteral("Could not write it"));
        QCOMPARE(dialog.dialog(), nullptr);
        // The dialog works again afterwards.
        int runs = 0;
        // Replaces the handler that throws, so the same object can be used for a second,
        // successful showing.
        dialog.setFileOk([&] { ++runs; });
        uitest::acceptFileDialog(QStringLiteral("save"), path("b/fine"));
        dialog.ShowDialog();
        QCOMPARE(runs, 1);
    }

    void openAcceptsOnlyAnExistingFile()
    {
        FileDialog dialog(FileDialog::Kind::Open, QStringLiteral("open"), QStringLiteral("Tollendar Files (*.tnd)|*.tnd"),
                          QStringLiteral("tnd"), &owner);
        int runs = 0;
        dialog.setFileOk([&] { ++runs; });
        bool warned = false;
        // The warning appears on top of the file dialog, which stays open when the warning is
        // dismissed. The cancel is armed from in here because ShowDialog() would otherwise never
        // return.
        uitest::whenShown<QMessageBox>(QString(), [&](QMessageBox *box) {
            warned = true;
            box->accept();
            uitest::cancelFileDialog(QStringLiteral("open"));
        });
        // Armed after the message box helper but the first to act: accepting a missing file is
        // what brings up the warning.
        uitest::acceptFileDialog(QStringLiteral("open"), path("b/none.tnd"));
        dialog.ShowDialog();
        QVERIFY(warned);
        QCOMPARE(runs, 0);
        QCOMPARE(dialog.fileName(), QString());
    }

    void saveAsksBeforeReplacing()
    {
        uitest::writeBytes(path("b/there.tnd"), "old");
        FileDialog dialog(FileDialog::Kind::Save, QStringLiteral("save"), QStringLiteral("Tollendar Files (*.tnd)|*.tnd"),
                          QStringLiteral("tnd"), &owner);
        int runs = 0;
        dialog.setFileOk([&] { ++runs; });
        bool asked = false;
        uitest::whenShown<QMessageBox>(QString(), [&](QMessageBox *box) {
            asked = true;
            // Answering No returns to the file dialog, which then has to be cancelled to end
            // ShowDialog().
            box->button(QMessageBox::No)->click();
            uitest::cancelFileDialog(QStringLiteral("save"));
        });
        // The name lacks its extension while the file on disk is there.tnd, so the question
        // appears only if the extension is added before the check for an existing file.
        uitest::acceptFileDialog(QStringLiteral("save"), path("b/there"));
        dialog.ShowDialog();
        QVERIFY(asked);
        QCOMPARE(runs, 0);
        // The old bytes show that neither the question nor the cancelling touched the file.
        QCOMPARE(uitest::readAll(path("b/there.tnd")), QByteArray("old"));
    }
};

QTEST_MAIN(FileDialogTest)
#include "tst_filedialog.moc"
