// What the window does: currency and metal codes, Create Button through the
// real save dialog, "Change", "Custom", the help documents, the error report.
#include "tests/swfreader.h"
#include "tests/ui/uitest.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <memory>

using tollendar::Form1;

// Works the main window through its widgets and checks the fields, the files written, the error
// reports and the documents handed over for opening. WindowTest supplies the form and the helpers,
// and its start and end calls surround each test. Whatever shows a modal dialog needs its helper
// armed beforehand, because the triggering call returns only when the dialog has closed. A test
// begins in the folder that holds egold1.jpg, and a completed Create Button moves the current
// directory to the folder of the saved movie. QObject stays the first base class, as moc requires.
class Form1Behaviour : public QObject, private uitest::WindowTest {
    Q_OBJECT

private:
    // The colour of SetBackgroundColor (tag 9), when it comes right after the
    // FileAttributes (69) a version 8 movie starts with; empty otherwise.
    static QByteArray backgroundOf(const QString &swf)
    {
        const swftest::Movie movie = swftest::readMovie(uitest::readAll(swf));
        // The size is checked before the tags are indexed. An empty result never equals the three
        // bytes the callers expect, so a broken movie fails their comparison.
        if (!movie.ok || movie.tags.size() < 2 || movie.tags[0].code != 69 || movie.tags[1].code != 9)
            return {};
        return movie.tags[1].body;
    }

private slots:
    void initTestCase() { startTestCase(); }
    void cleanupTestCase() { endTestCase(); }
    void init() { startTest(true); }

    void cleanup() { endTest(); }

    // Entries by their place in the list, with the code each one stands for.
    void currencyPick_data()
    {
        // The code does not follow from the position: entry 8 has code 85 and entry 20 has 97. The
        // row for -1 covers a text that matches no entry, which gives code 1.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::newRow("first") << 0 << "US Dollars" << "1";
        QTest::newRow("second") << 1 << "Canadian Dollar (CAD)" << "2";
        QTest::newRow("third") << 2 << "French Franc (FRF)" << "33";
        QTest::newRow("ninth") << 8 << "Euro (EUR)" << "85";
        QTest::newRow("twenty-first") << 20 << "Lithuanian Litas (LTL)" << "97";
        QTest::newRow("twenty-second") << 21 << "Gram (g)" << "8888";
        QTest::newRow("last") << 22 << "Troy Ounce (oz)" << "9999";
        QTest::newRow("no entry selected, empty text") << -1 << "" << "1";
    }

    void currencyPick()
    {
        QFETCH(int, index);
        QFETCH(QString, name);
        QFETCH(QString, code);
        // Leave the start entry first, so that every row is a change of entry.
        form->comboBox1->setCurrentIndex(index == 1 ? 2 : 1);
        // Set after the first change of entry, so that the code written by that change cannot pass
        // for the result. For index 1 the list goes to entry 2 first, which writes 33; the marker
        // replaces it, and the real pick must then write 2.
        form->quantity->setText(QStringLiteral("unchanged"));
        form->comboBox1->setCurrentIndex(index);
        QCOMPARE(form->comboBox1->currentText(), name);
        QCOMPARE(form->quantity->text(), code);
        // The metal's field must not be touched by a currency pick.
        QCOMPARE(form->tax->text(), QStringLiteral("0"));
    }

    void metalPick_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::newRow("first") << 0 << "Buyer's Choice" << "0";
        QTest::newRow("second") << 1 << "Gold" << "1";
        QTest::newRow("third") << 2 << "Silver" << "2";
        QTest::newRow("fourth") << 3 << "Platinum" << "3";
        QTest::newRow("last") << 4 << "Palladium" << "4";
        // Here the code for an unmatched text is 1, the same as Gold's, and not the 0 of the first
        // entry.
        QTest::newRow("no entry selected, empty text") << -1 << "" << "1";
    }

    void metalPick()
    {
        QFETCH(int, index);
        QFETCH(QString, name);
        QFETCH(QString, code);
        // Choosing the entry that is already current raises no change, so the list is moved
        // elsewhere first: row 1 goes by way of entry 2, the others by way of entry 1.
        form->comboBox2->setCurrentIndex(index == 1 ? 2 : 1);
        form->tax->setText(QStringLiteral("unchanged"));
        form->comboBox2->setCurrentIndex(index);
        QCOMPARE(form->comboBox2->currentText(), name);
        QCOMPARE(form->tax->text(), code);
        QCOMPARE(form->quantity->text(), QStringLiteral("1"));
    }

    void pickWithTheKeyboard()
    {
        // A widget gets the keyboard focus only while its window is the active one, so the window
        // is activated and waited for before setFocus().
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        form->comboBox1->setFocus();
        // The lists are editable, so the key goes to the line edit inside. Down moves from entry 0
        // to entry 1, and that counts as a pick: the code follows.
        QTest::keyClick(form->comboBox1->lineEdit(), Qt::Key_Down);
        QCOMPARE(form->comboBox1->currentText(), QStringLiteral("Canadian Dollar (CAD)"));
        QCOMPARE(form->quantity->text(), QStringLiteral("2"));
        form->comboBox2->setFocus();
        QTest::keyClick(form->comboBox2->lineEdit(), Qt::Key_Down);
        QCOMPARE(form->tax->text(), QStringLiteral("1")); // "Gold"
    }

    void typingAloneChangesNoCode()
    {
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        form->comboBox1->setFocus();
        // Selected so that the typing replaces the old text and is not added to it.
        form->comboBox1->lineEdit()->selectAll();
        QTest::keyClicks(form->comboBox1->lineEdit(), QStringLiteral("Euro (EUR)"));
        QCOMPARE(form->comboBox1->currentText(), QStringLiteral("Euro (EUR)"));
        // Although the typed text equals an entry exactly, the code stays at its start value of 1
        // instead of Euro's 85. The code follows a pick, not the keystrokes.
        QCOMPARE(form->quantity->text(), QStringLiteral("1"));
        form->comboBox2->setFocus();
        form->comboBox2->lineEdit()->selectAll();
        QTest::keyClicks(form->comboBox2->lineEdit(), QStringLiteral("Palladium"));
        QCOMPARE(form->tax->text(), QStringLiteral("0"));
    }

    // The handlers read the shown text, not the entry by position.
    void handlersReadTheShownText()
    {
        // The match is case-sensitive: with a small "e" the text is no entry, and the code is 1,
        // not 85.
        form->comboBox1->setEditText(QStringLiteral("euro (EUR)"));
        form->comboBox1_SelectedValueChanged();
        QCOMPARE(form->quantity->text(), QStringLiteral("1"));
        form->comboBox1->setEditText(QStringLiteral("Troy Ounce (oz)"));
        form->comboBox1_SelectedValueChanged();
        QCOMPARE(form->quantity->text(), QStringLiteral("9999"));
        // One trailing space is enough to miss the entry, so the result is 1 instead of the 0 of
        // "Buyer's Choice".
        form->comboBox2->setEditText(QStringLiteral("Buyer's Choice "));
        form->comboBox2_SelectedValueChanged();
        QCOMPARE(form->tax->text(), QStringLiteral("1"));
    }

    void createButtonWritesTheButtonAndThePage()
    {
        // Changing the text loads the picture into the preview at once, which the size on the next
        // line confirms.
        form->But_Name->setEditText(QStringLiteral("egold1.jpg"));
        QCOMPARE(form->pictureBox2->size(), QSize(48, 24));
        createButton(path("out/NAME"));
        UITEST_NO_REPORTS();
        const QByteArray swf = uitest::readAll(path("out/NAME.swf"));
        QVERIFY(!swf.isEmpty());
        // The movie has the preview's size, in twips.
        const swftest::Movie start = swftest::readMovie(swf);
        QVERIFY2(start.ok, qPrintable(start.problem));
        // A twip is a twentieth of a pixel, so 48 by 24 pixels become 960 by 480.
        QCOMPARE(start.widthTwips(), 48 * 20);
        QCOMPARE(start.heightTwips(), 24 * 20);
        QCOMPARE(form->FileName->text(), QStringLiteral("NAME.swf"));
        QCOMPARE(QDir::currentPath(), QDir(path("out")).canonicalPath());
        const QByteArray page = uitest::readAll(path("out/demobutton.htm"));
        QVERIFY(page.contains("src=\"NAME.swf\""));
        // The page also shows the full path of the movie in the platform's own notation, while its
        // src holds the bare file name.
        QVERIFY(page.contains(native("out/NAME.swf").toUtf8() + " </b>"));
        QVERIFY(!QFile::exists(path("out/NAME.js")));
        // The page is written beside the movie, not in the folder that was current when the button
        // was clicked.
        QVERIFY(!QFile::exists(path("demobutton.htm")));
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(QDir(path("out")).canonicalPath() + "/demobutton.htm")});
        // The defaults box is not ticked, so no settings file may appear.
        QVERIFY(!QFile::exists(path("defaults.tnd")));
        QCOMPARE(form->saveFileDialog2->fileName(), path("out/NAME.swf"));
    }

    void createButtonWithJavascript()
    {
        form->But_Name->setEditText(QStringLiteral("egold1.jpg"));
        form->javascript->setChecked(true);
        createButton(path("out/shop.swf"));
        UITEST_NO_REPORTS();
        QVERIFY(QFile::exists(path("out/shop.swf")));
        QCOMPARE(form->jfile, native("out/shop.js"));
        QCOMPARE(form->jfileshort, QStringLiteral("shop.js"));
        // Compared byte for byte, the CRLF at the end included. The movie is named without a
        // folder because the script lies beside it.
        QCOMPARE(uitest::readAll(path("out/shop.js")),
                 QByteArray("document.write('<embed width=\"96\" height=\"47\" src=\"shop.swf\">')\r\n"));
        const QByteArray page = uitest::readAll(path("out/demobutton.htm"));
        // The tag is escaped, so the browser shows it as text to copy and does not run it.
        QVERIFY(page.contains("&lt;script src=\"shop.js\"&gt;&lt;/script&gt;"));
        QCOMPARE(opened.size(), 1);
    }

    // A bare name found only in MyPath becomes its full path before the dialog shows.
    void createButtonFallsBackToTheProgramFolder()
    {
        form->But_Name->setEditText(QStringLiteral("egold1.jpg"));
        // Leaves the current directory at out, which has no egold1.jpg. The next click can
        // therefore find the picture only in the program's folder.
        createButton(path("out/first"));
        QCOMPARE(form->But_Name->currentText(), QStringLiteral("egold1.jpg")); // found in the then current folder
        QString shownWith;
        // Reads the field while the dialog is up, which shows that the full path was filled in
        // before any file was chosen. Rejecting the dialog then ends the run with nothing written.
        uitest::whenShown<QFileDialog>(QStringLiteral("saveFileDialog2"), [&](QFileDialog *dialog) {
            shownWith = form->But_Name->currentText();
            dialog->reject();
        });
        form->button1->click();
        QCOMPARE(shownWith, native("egold1.jpg"));
        QCOMPARE(form->pictureBox2->size(), QSize(48, 24));
    }

    void createButtonWithAPictureFoundNowhere()
    {
        form->But_Name->setEditText(QStringLiteral("nowhere.jpg"));
        QCOMPARE(form->pictureBox2->size(), QSize(30, 20)); // the placeholder
        // Ticked on purpose: without it, the missing defaults.tnd below would prove nothing about
        // where the run stopped.
        form->defaults->setChecked(true);
        // The save dialog still appears and is accepted; the missing picture is reported after
        // that.
        createButton(path("out/b"));
        QCOMPARE(form->But_Name->currentText(), QStringLiteral("nowhere.jpg"));
        QCOMPARE(uitest::reports().size(), 1);
        QVERIFY2(uitest::reports()[0].startsWith("Create Button failed."), qPrintable(uitest::reports()[0]));
        QVERIFY2(uitest::reports()[0].contains("nowhere.jpg"), qPrintable(uitest::reports()[0]));
        QVERIFY(!QFile::exists(path("out/b.swf")));
        QVERIFY(!QFile::exists(path("out/demobutton.htm")));
        QVERIFY(opened.isEmpty());
        // The error ended Create Button before the defaults step.
        QVERIFY(!QFile::exists(path("defaults.tnd")));
        // The label still has its start text, because the failed run never got as far as setting
        // the file name.
        QCOMPARE(form->FileName->text(), QStringLiteral("label24"));
    }

    // The page would replace a SWF saved under its name: the SWF stays, nothing opens.
    void createButtonNamedLikeThePage()
    {
        form->But_Name->setEditText(native("egold1.jpg"));
        // A name that brings its own extension keeps it, so the movie is saved as demobutton.htm,
        // the very name the page needs.
        createButton(path("out/demobutton.htm"));
        QCOMPARE(uitest::reports().size(), 1);
        QVERIFY2(uitest::reports()[0].contains("it is also the button SWF"), qPrintable(uitest::reports()[0]));
        QVERIFY2(uitest::reports()[0].contains(native("out/demobutton.htm")), qPrintable(uitest::reports()[0]));
        const QByteArray swf = uitest::readAll(path("out/demobutton.htm"));
        // A SWF begins with FWS when uncompressed and with CWS when compressed by zlib. Either one
        // shows that the page did not overwrite the movie.
        QVERIFY(swf.startsWith("FWS") || swf.startsWith("CWS"));
        QVERIFY(opened.isEmpty());
    }

    void createButtonIntoAFolderThatVanished()
    {
        // A full path, because the first run moves the current directory to out and the second
        // must still find the picture.
        form->But_Name->setEditText(native("egold1.jpg"));
        createButton(path("out/first"));
        UITEST_NO_REPORTS();
        const QByteArray firstSwf = uitest::readAll(path("out/first.swf"));
        const QByteArray firstPage = uitest::readAll(path("out/demobutton.htm"));
        QVERIFY(!firstSwf.isEmpty() && !firstPage.isEmpty());
        QVERIFY(QDir().mkpath(path("gone")));
        // The folder has to exist when the dialog accepts the name and be gone when the movie is
        // written, so the callback removes it in between.
        createButton(path("gone/second"), [&] { QVERIFY(QDir(path("gone")).removeRecursively()); });
        QCOMPARE(uitest::reports().size(), 1);
        QVERIFY2(uitest::reports()[0].contains(native("gone/second.swf")), qPrintable(uitest::reports()[0]));
        // The failed run leaves the first one's results alone: both files are unchanged, no second
        // page was opened, and the label still names first.swf.
        QCOMPARE(uitest::readAll(path("out/first.swf")), firstSwf);
        QCOMPARE(uitest::readAll(path("out/demobutton.htm")), firstPage);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(form->FileName->text(), QStringLiteral("first.swf"));
    }

    void createButtonCancelled()
    {
        form->But_Name->setEditText(QStringLiteral("egold1.jpg"));
        uitest::cancelFileDialog(QStringLiteral("saveFileDialog2"));
        form->button1->click();
        UITEST_NO_REPORTS();
        QCOMPARE(QDir(path("out")).entryList(QDir::Files), QStringList());
        // The listing is limited to the types Create Button can write, since the folder already
        // holds pictures for the tests.
        QCOMPARE(QDir(path(QString())).entryList({"*.swf", "*.htm", "*.js", "*.tnd"}, QDir::Files), QStringList());
        QVERIFY(opened.isEmpty());
        QCOMPARE(form->FileName->text(), QStringLiteral("label24"));
    }

    void changeColour()
    {
        QColor presetWith;
        // Armed before the click, which returns when the chooser has closed. The colour it opens
        // with is noted before another one is set.
        uitest::whenShown<QColorDialog>(QStringLiteral("colorDialog"), [&](QColorDialog *chooser) {
            presetWith = chooser->currentColor();
            chooser->setCurrentColor(QColor(10, 20, 30));
            chooser->accept();
        });
        form->ButtonSWFBackColor->click();
        QCOMPARE(presetWith, QColor(255, 255, 255));
        QCOMPARE(form->swatchColour(), QColor(10, 20, 30));
        QCOMPARE(form->PanelSWFBackColor->grab().toImage().pixelColor(5, 5), QColor(10, 20, 30));

        // The second showing must open with the colour accepted before. Its own choice of (200, 0,
        // 0) is rejected, so the swatch stays at (10, 20, 30).
        uitest::whenShown<QColorDialog>(QStringLiteral("colorDialog"), [&](QColorDialog *chooser) {
            presetWith = chooser->currentColor();
            chooser->setCurrentColor(QColor(200, 0, 0));
            chooser->reject();
        });
        form->ButtonSWFBackColor->click();
        QCOMPARE(presetWith, QColor(10, 20, 30));
        QCOMPARE(form->swatchColour(), QColor(10, 20, 30));

        // SetBackgroundColor (tag 9): three bytes RGB, right after the header and FileAttributes.
        form->But_Name->setEditText(QStringLiteral("egold1.jpg"));
        createButton(path("out/coloured"));
        UITEST_NO_REPORTS();
        // The accepted colour in hexadecimal: 10 is 0a, 20 is 14 and 30 is 1e.
        QCOMPARE(backgroundOf(path("out/coloured.swf")), QByteArray("\x0a\x14\x1e", 3));
    }

    void whiteBackgroundAtStart()
    {
        form->But_Name->setEditText(QStringLiteral("egold1.jpg"));
        createButton(path("out/white"));
        // White is written into the movie as an explicit tag even though the colour was never
        // changed.
        QCOMPARE(backgroundOf(path("out/white.swf")), QByteArray("\xff\xff\xff", 3));
    }

    void customPicture()
    {
        QVERIFY(QDir().mkpath(path("pictures")));
        // A size unlike the 48 by 24 of egold1.jpg, so the checks below cannot be met by the usual
        // test picture.
        uitest::writeJpeg(path("pictures/mine.jpg"), 70, 35);
        uitest::acceptFileDialog(QStringLiteral("openFileDialog2"), path("pictures/mine.jpg"));
        form->button2->click();
        UITEST_NO_REPORTS();
        QCOMPARE(form->But_Name->currentText(), native("pictures/mine.jpg"));
        // Both the widget and the pixmap inside it must take the new size; checking one would not
        // show that the other followed.
        QCOMPARE(form->pictureBox2->size(), QSize(70, 35));
        QCOMPARE(form->pictureBox2->pixmap().size(), QSize(70, 35));
    }

    void helpDocuments_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("document");
        QTest::newRow("Contents") << "menuItem9" << "egold.chm";
        QTest::newRow("Flash") << "menuItem10" << "tollendarinflash.pdf";
    }

    void helpDocuments()
    {
        QFETCH(QString, item);
        QFETCH(QString, document);
        QAction *action = form->findChild<QAction *>(item);
        QVERIFY(action);
        // Missing from the current directory: reported, nothing opened.
        uitest::writeBytes(path("out/" + document), "help");
        // The document exists only in out while the current directory is still the one above, so
        // the report must name the path in the current directory.
        action->trigger();
        QCOMPARE(uitest::reports().size(), 1);
        QVERIFY2(uitest::reports()[0].endsWith(
                     QStringLiteral("Could not open %1: the file does not exist").arg(native(document))),
                 qPrintable(uitest::reports()[0]));
        QVERIFY(opened.isEmpty());
        // Looked for in the current directory, wherever that is now.
        QVERIFY(QDir::setCurrent(path("out")));
        action->trigger();
        // Still the one report from the first attempt, so the second trigger succeeded without
        // adding another.
        QCOMPARE(uitest::reports().size(), 1);
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(QDir::current().absoluteFilePath(document))});
    }

    // No program takes the document (the offscreen platform opens nothing
    // without a handler): that is reported too.
    void shellThatOpensNothing()
    {
        // Documents go to the platform's own opener from here until catchDocuments() puts the
        // recording back.
        useTheDesktop();
        uitest::writeBytes(path("egold.chm"), "help");
        form->menuItem9->trigger();
        form->But_Name->setEditText(QStringLiteral("egold1.jpg"));
        createButton(path("out/unopened"));
        // Comes before the comparisons because a failed QCOMPARE returns from the test at once and
        // would skip it.
        catchDocuments();
        // Both failures are in one list, in the order they occurred, each under the name of the
        // action that caused it.
        QCOMPARE(uitest::reports(),
                 (QStringList{QStringLiteral("Help > Contents failed.\n\nCould not open %1: %2")
                                  .arg(native("egold.chm"), noOpener()),
                              QStringLiteral("Create Button failed.\n\nCould not open %1: %2")
                                  .arg(native("out/demobutton.htm"), noOpener())}));
        // The page stays written.
        QVERIFY(QFile::exists(path("out/unopened.swf")));
        QVERIFY(QFile::exists(path("out/demobutton.htm")));
        QCOMPARE(form->FileName->text(), QStringLiteral("unopened.swf"));
    }

    void errorReportContinues()
    {
        // Removes the recording hook so that the real message box appears.
        tollendar::setErrorReportHook({});
        QString text;
        QStringList buttons;
        // Armed before the trigger, which returns only after the box has been answered.
        uitest::whenShown<QMessageBox>(QStringLiteral("errorReport"), [&](QMessageBox *box) {
            text = box->text();
            for (QAbstractButton *button : box->buttons())
                buttons << button->text();
            uitest::clickChild(box, QStringLiteral("continueButton"));
        });
        form->menuItem9->trigger();
        QCOMPARE(text, QStringLiteral("Help > Contents failed.\n\nCould not open %1: the file does not exist")
                           .arg(native("egold.chm")));
        // Sorted because the order in which the box lists its buttons is not what is being tested.
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"Continue", "Quit"}));
        QVERIFY(form->isVisible());
        // The window goes on working.
        form->productname->setText(QStringLiteral("still here"));
        // The settings are read from the widgets afresh, so the new text shows that the form still
        // responds after the report.
        QCOMPARE(form->currentSettings().productname, QStringLiteral("still here"));
    }

    void errorReportQuits()
    {
        tollendar::setErrorReportHook({});
        uitest::whenShown<QMessageBox>(QStringLiteral("errorReport"), [&](QMessageBox *box) {
            uitest::clickChild(box, QStringLiteral("quitButton"));
        });
        // The report box is answered with Quit while this call is running, so the window is
        // already closed when it returns.
        form->menuItem10->trigger();
        QVERIFY(!form->isVisible());
    }

    // An unreadable picture: reported; the preview keeps its picture, the text stays.
    void lookupOfAFileThatIsNoPicture()
    {
        form->But_Name->setEditText(QStringLiteral("egold1.jpg"));
        QCOMPARE(form->pictureBox2->size(), QSize(48, 24));
        uitest::writeBytes(path("broken.jpg"), "not a picture at all");
        form->But_Name->setEditText(QStringLiteral("broken.jpg"));
        // setEditText() replaces the whole text in one change, so the unreadable file is tried
        // once and reported once.
        QCOMPARE(uitest::reports().size(), 1);
        QVERIFY2(uitest::reports()[0].contains(native("broken.jpg")), qPrintable(uitest::reports()[0]));
        QCOMPARE(form->But_Name->currentText(), QStringLiteral("broken.jpg"));
        // A failed load must not shrink or clear the preview: widget and pixmap keep the 48 by 24
        // of the last good picture.
        QCOMPARE(form->pictureBox2->size(), QSize(48, 24));
        QCOMPARE(form->pictureBox2->pixmap().size(), QSize(48, 24));
    }

    void exitCloses()
    {
        // An unsaved change must not hold up the exit. A question about saving would leave the
        // window visible in the check below.
        form->productname->setText(QStringLiteral("never saved"));
        form->menuItem5->trigger();
        QVERIFY(!form->isVisible());
        UITEST_NO_REPORTS();
    }
};

QTEST_MAIN(Form1Behaviour)
#include "tst_form1_behaviour.moc"
