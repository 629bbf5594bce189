// Button files, the defaults file, the picture lookup and the command-line
// open, as the window does them.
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

// Exercises the window through files on disk: a test lays out a folder, starts a window there,
// drives its menus, fields and dialogs, then compares field texts, the shown picture's size and
// the bytes written. Most checks go through one list of thirteen texts, whose order is both the
// field order in fill() and the line order of a button file. The current folder is shared state:
// the window looks up pictures in it and the file dialogs move it, so several tests set it by
// hand.
class Form1Files : public QObject, private uitest::WindowTest {
    Q_OBJECT

private:
    // What MyPath should hold when the window starts in the test folder: native separators and a
    // closing separator, so a file name can be appended directly. canonicalPath() resolves
    // symbolic links, so the comparison does not depend on how the temporary folder was spelled.
    QString myPath() const { return QDir::toNativeSeparators(QDir(folder->path()).canonicalPath()) + QDir::separator(); }

    // Loading happens in here: the defaults file is read and a button file on the command line is
    // opened. Files must therefore be in place, and handlers for dialogs shown at start-up
    // registered, before the call. On a second call the new window is built before the old one is
    // destroyed, so a test that restarts the program resets form first.
    void makeForm(const QString &commandLine = QString())
    {
        form = std::make_unique<Form1>(commandLine);
        form->show();
    }

    // Order of the result: productname, price, quantity, tax, email, returnurl, cancelurl,
    // transaction, vendor, ipnurl, PaymentType, NoPaymentType, But_Name. Index 4 is thus the email
    // and index 12 the picture's name.
    QStringList thirteen() const
    {
        return form->currentSettings().texts();
    }

    // Takes at least thirteen values in the order of thirteen(); the indexes are not checked.
    void fill(const QStringList &values)
    {
        QLineEdit *edits[] = {form->productname, form->price,     form->quantity,    form->tax,
                              form->email,       form->returnurl, form->cancelurl,   form->transaction,
                              form->vendor,      form->ipnurl};
        // The bound must match the number of entries in edits; the last three values go into
        // editable drop-downs and need setEditText().
        for (int i = 0; i < 10; ++i)
            edits[i]->setText(values[i]);
        form->PaymentType->setEditText(values[10]);
        form->NoPaymentType->setEditText(values[11]);
        // This change runs the picture lookup, which may show another picture and replace a bare
        // name by its full path.
        form->But_Name->setEditText(values[12]);
    }

    // Create Button, accepting the name in the save dialog: the movie, uncompressed.
    QByteArray createButton(const QString &typed)
    {
        // The qualified name is needed: this method hides the inherited one, and a plain
        // createButton() would call itself without end.
        WindowTest::createButton(typed);
        const swftest::Movie movie = swftest::readMovie(uitest::readAll(typed + ".swf"));
        // A movie that cannot be read gives an empty array. A caller that checks for the absence
        // of a text has to rule that out first, since an empty array contains no text at all.
        return movie.ok ? movie.plain : QByteArray();
    }

    // Values that would show careless handling: blanks at the end of the first, a single blank as
    // cancelurl, an ampersand, and methods in different case. The picture is a bare name that
    // exists in the test folder, so the lookup leaves it as it is.
    const QStringList sample = {"Shop  ", "12.50", "85", "2", "1234567", "https://a.example/ok", " ",
                                "Madden 06 for Xbox 360", "thanks & bye", "https://a.example/ipn", "post", "GET",
                                "egold1.jpg"};

private slots:
    void initTestCase() { startTestCase(); }
    void cleanupTestCase() { endTestCase(); }
    // With false no window is made yet: each test calls makeForm() itself, after writing the files
    // that the window should find when it loads.
    void init() { startTest(false); }

    void cleanup() { endTest(); }

    // --- button files -------------------------------------------------------

    void saveThenOpen()
    {
        makeForm();
        fill(sample);
        save(path("out/button"));
        UITEST_NO_REPORTS();
        QCOMPARE(uitest::readAll(path("out/button.tnd")), uitest::crlfLines(sample).toUtf8());
        // Accepting the save dialog has moved the current folder to the saved file's folder; later
        // lookups of bare picture names start from there.
        QCOMPARE(QDir::currentPath(), QDir(path("out")).canonicalPath());
        form->menuItem2->trigger();
        // New empties the ten line edits, so the values compared after opening must have come from
        // the file.
        QCOMPARE(thirteen().mid(0, 10), QStringList(10, QString()));
        open(path("out/button.tnd"));
        UITEST_NO_REPORTS();
        // New kept But_Name, so opening sets the same text again: no lookup, the name stays bare.
        QCOMPARE(thirteen(), sample);
        QCOMPARE(form->openFileDialog1->fileName(), path("out/button.tnd"));
    }

    // Thirteen empty values still give thirteen line ends of two bytes each, 13 * 2 = 26, with
    // nothing before or after them.
    void saveAllEmptyIs26Bytes()
    {
        makeForm();
        fill(QStringList(13, QString()));
        save(path("empty.tnd"));
        UITEST_NO_REPORTS();
        QCOMPARE(uitest::readAll(path("empty.tnd")), QByteArray("\r\n").repeated(13));
    }

    // The overwrite question is asked; the longer old file is replaced whole.
    void saveOverALongerFile()
    {
        makeForm();
        uitest::writeBytes(path("old.tnd"), QByteArray("x\r\n").repeated(40));
        fill(sample);
        QString question;
        // Registered before save(), which returns only when its dialog is done; the question
        // appears while that call is still running.
        uitest::whenShown<QMessageBox>(QString(), [&](QMessageBox *box) {
            question = box->text();
            box->button(QMessageBox::Yes)->click();
        });
        save(path("old.tnd"));
        UITEST_NO_REPORTS();
        // The text stays empty if no question was asked, so this check also proves that the box
        // appeared.
        QVERIFY2(question.contains("old.tnd"), qPrintable(question));
        QCOMPARE(uitest::readAll(path("old.tnd")), uitest::crlfLines(sample).toUtf8());
    }

    // No length limit: a long value goes through Save and Open whole.
    void longValues()
    {
        makeForm();
        // Longer than the 32767 characters a QLineEdit accepts by default, so the fields' own
        // limit is tested as well as the file's. Index 8 is a line edit and index 11 a drop-down,
        // which covers both kinds of field.
        const QString longText(40000, QLatin1Char('m'));
        QStringList values = sample;
        values[8] = longText;
        values[11] = longText;
        fill(values);
        // Checked before saving, to tell a field that cuts the text from a file that loses it.
        QCOMPARE(thirteen(), values);
        save(path("long.tnd"));
        form->menuItem2->trigger();
        // New leaves the drop-downs' texts alone. Without emptying this one by hand, the old text
        // would still be there and the last comparison would pass even if Open had not restored
        // it.
        form->NoPaymentType->setEditText(QString());
        open(path("long.tnd"));
        UITEST_NO_REPORTS();
        QCOMPARE(thirteen(), values);
    }

    // Lines missing from a short file count as empty and overwrite what the fields held. The
    // picture's name is among them, so the picture of 48 x 24 gives way to the placeholder.
    void openFileOfFiveLines()
    {
        makeForm();
        fill(sample);
        QCOMPARE(form->pictureBox2->size(), QSize(48, 24));
        uitest::writeBytes(path("five.tnd"), "a\r\nb\r\nc\r\nd\r\ne\r\n");
        open(path("five.tnd"));
        UITEST_NO_REPORTS();
        QCOMPARE(thirteen(), (QStringList{"a", "b", "c", "d", "e", "", "", "", "", "", "", "", ""}));
        QCOMPARE(form->pictureBox2->size(), QSize(30, 20)); // NoImage.jpg
    }

    void openFileOfTwentyLinesWithLfEnds()
    {
        makeForm();
        QStringList lines;
        for (int i = 1; i <= 20; ++i)
            lines << QStringLiteral("line %1").arg(i);
        uitest::writeBytes(path("twenty.tnd"), lines.join('\n').toUtf8());
        open(path("twenty.tnd"));
        UITEST_NO_REPORTS();
        QCOMPARE(thirteen(), lines.mid(0, 13));
    }

    // Opening puts the codes straight into the quantity and tax fields and does not move the
    // drop-downs that go with them: the fields read 33 and 4 while the boxes still show the
    // entries chosen before. The colour and both tick boxes are not part of a button file either.
    void openLeavesBoxesColourAndOptions()
    {
        makeForm();
        form->comboBox1->setCurrentIndex(8);  // "Euro (EUR)"
        form->comboBox2->setCurrentIndex(3);  // "Platinum"
        form->javascript->setChecked(true);
        form->defaults->setChecked(true);
        uitest::whenShown<QColorDialog>(QStringLiteral("colorDialog"), [](QColorDialog *chooser) {
            chooser->setCurrentColor(QColor(1, 2, 3));
            chooser->accept();
        });
        form->ButtonSWFBackColor->click();
        uitest::writeBytes(path("codes.tnd"), uitest::crlfLines({"n", "1", "33", "4"}).toUtf8());
        open(path("codes.tnd"));
        UITEST_NO_REPORTS();
        QCOMPARE(form->quantity->text(), QStringLiteral("33"));
        QCOMPARE(form->tax->text(), QStringLiteral("4"));
        QCOMPARE(form->comboBox1->currentText(), QStringLiteral("Euro (EUR)"));
        QCOMPARE(form->comboBox2->currentText(), QStringLiteral("Platinum"));
        QVERIFY(form->javascript->isChecked());
        QVERIFY(form->defaults->isChecked());
        QCOMPARE(form->swatchColour(), QColor(1, 2, 3));
    }

    void openOfAMissingFileIsRefused()
    {
        makeForm();
        fill(sample);
        QString warning;
        uitest::whenShown<QMessageBox>(QString(), [&](QMessageBox *box) {
            warning = box->text();
            box->accept();
            // Closing the warning returns to the open dialog, which is still waiting. It has to be
            // cancelled as well, or open() would not return.
            uitest::cancelFileDialog(QStringLiteral("openFileDialog1"));
        });
        open(path("missing.tnd"));
        QVERIFY2(warning.contains("missing.tnd"), qPrintable(warning));
        QCOMPARE(thirteen(), sample);
        UITEST_NO_REPORTS();
    }

    void newWithoutDefaultsFile()
    {
        makeForm();
        fill(sample);
        form->comboBox1->setCurrentIndex(8);
        form->menuItem2->trigger();
        UITEST_NO_REPORTS();
        // Without a defaults file New empties the ten line edits and keeps the three editable
        // drop-downs. The currency box keeps its entry too, although the quantity field that it
        // fills is now empty.
        QCOMPARE(thirteen(), (QStringList(10, QString()) << "post" << "GET" << "egold1.jpg"));
        QCOMPARE(form->comboBox1->currentText(), QStringLiteral("Euro (EUR)"));
        QCOMPARE(form->pictureBox2->size(), QSize(48, 24));
    }

    // A fresh window starts with "1" as quantity and "0" as tax, so the first movie carries both
    // parameters. New empties the two fields, and an empty value leaves its parameter out of the
    // second movie.
    void afterNewTheButtonSendsNoUnitsAndNoMetal()
    {
        makeForm();
        // A full path still finds the picture after the save dialog has moved the current folder
        // to "out".
        form->But_Name->setEditText(native("egold1.jpg"));
        const QByteArray before = createButton(path("out/before"));
        UITEST_NO_REPORTS();
        QVERIFY(before.contains("PAYMENT_UNITS"));
        QVERIFY(before.contains("PAYMENT_METAL_ID"));
        form->menuItem2->trigger();
        const QByteArray after = createButton(path("out/after"));
        UITEST_NO_REPORTS();
        // Needed before the next two checks, which an empty array from an unreadable movie would
        // pass.
        QVERIFY(!after.isEmpty());
        QVERIFY(!after.contains("PAYMENT_UNITS"));
        QVERIFY(!after.contains("PAYMENT_METAL_ID"));
        QVERIFY(after.contains("PAYMENT_URL_METHOD"));
    }

    // --- defaults file ------------------------------------------------------

    void createButtonCancelledStillWritesDefaults_data()
    {
        QTest::addColumn<bool>("javascript");
        QTest::addColumn<QString>("last");
        QTest::newRow("javascript ticked") << true << "Yes";
        QTest::newRow("javascript unticked") << false << "No";
    }

    void createButtonCancelledStillWritesDefaults()
    {
        QFETCH(bool, javascript);
        QFETCH(QString, last);
        makeForm();
        // Thirty lines of five bytes, 150 in all, are more than the nine new lines take, so any
        // remainder of the old file would show in the comparison.
        uitest::writeBytes(path("defaults.tnd"), QByteArray("old\r\n").repeated(30));
        fill(sample);
        form->javascript->setChecked(javascript);
        form->defaults->setChecked(true);
        // The defaults must be written although the save dialog is cancelled: they do not depend
        // on a movie being made.
        uitest::cancelFileDialog(QStringLiteral("saveFileDialog2"));
        form->button1->click();
        UITEST_NO_REPORTS();
        // The nine lines of a defaults file have their own order: productname, email, returnurl,
        // PaymentType, cancelurl, NoPaymentType, ipnurl, But_Name, and then "Yes" or "No" for the
        // javascript tick. Each method follows the address it belongs to, unlike in a button file.
        const QStringList expected = {sample[0], sample[4], sample[5], sample[10], sample[6],
                                      sample[11], sample[9], sample[12], last};
        QCOMPARE(uitest::readAll(path("defaults.tnd")), uitest::crlfLines(expected).toUtf8());
        QVERIFY(opened.isEmpty());
    }

    // The movie goes to the folder chosen in the dialog, the defaults to MyPath, even though the
    // dialog makes the two folders differ.
    void createButtonWritesDefaultsIntoMyPath()
    {
        makeForm();
        form->But_Name->setEditText(QStringLiteral("egold1.jpg"));
        form->defaults->setChecked(true);
        createButton(path("out/b"));
        UITEST_NO_REPORTS();
        QVERIFY(QFile::exists(path("out/b.swf")));
        QVERIFY(QFile::exists(path("defaults.tnd")));
        QVERIFY(!QFile::exists(path("out/defaults.tnd")));
        QCOMPARE(opened.size(), 1);
    }

    // The ninth line can tick the box but not clear it: exactly "Yes" ticks, and any other text in
    // these rows, "No" included, leaves the box as it was. Case and a blank at the end count.
    void lastLineOfTheDefaults_data()
    {
        QTest::addColumn<QByteArray>("line9");
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("after");
        QTest::newRow("Yes ticks") << QByteArray("Yes") << false << true;
        QTest::newRow("yes does not tick") << QByteArray("yes") << false << false;
        QTest::newRow("Yes and a blank does not tick") << QByteArray("Yes ") << false << false;
        QTest::newRow("No leaves ticked") << QByteArray("No") << true << true;
        QTest::newRow("yes leaves ticked") << QByteArray("yes") << true << true;
        QTest::newRow("Yes and a blank leaves ticked") << QByteArray("Yes ") << true << true;
        QTest::newRow("empty leaves ticked") << QByteArray("") << true << true;
    }

    void lastLineOfTheDefaults()
    {
        QFETCH(QByteArray, line9);
        QFETCH(bool, before);
        QFETCH(bool, after);
        makeForm();
        form->javascript->setChecked(before);
        // Written after the window has loaded, so it is New that reads it. The fourth line,
        // "POST", lands at index 10 of thirteen() and the fifth, "c", at index 6.
        uitest::writeBytes(path("defaults.tnd"), "p\r\ne\r\nr\r\nPOST\r\nc\r\nGET\r\ni\r\negold1.jpg\r\n" + line9 + "\r\n");
        form->menuItem2->trigger();
        UITEST_NO_REPORTS();
        QCOMPARE(form->javascript->isChecked(), after);
        QCOMPARE(thirteen(), (QStringList{"p", "", "", "", "e", "r", "c", "", "", "i", "POST", "GET", "egold1.jpg"}));
    }

    void defaultsOfEightLinesAtLoad()
    {
        uitest::writeBytes(path("defaults.tnd"), "p\r\ne\r\nr\r\nPOST\r\nc\r\nGET\r\ni\r\negold1.jpg\r\n");
        makeForm();
        UITEST_NO_REPORTS();
        // At load the quantity and tax keep their starting "1" and "0", whereas New with a
        // defaults file leaves both empty. The absent ninth line leaves javascript unticked.
        QCOMPARE(thirteen(), (QStringList{"p", "", "1", "0", "e", "r", "c", "", "", "i", "POST", "GET", "egold1.jpg"}));
        QVERIFY(!form->javascript->isChecked());
        QCOMPARE(form->pictureBox2->size(), QSize(48, 24));
    }

    // The lines missing from a short defaults file empty their fields, the two methods and the
    // picture's name included; fields that have no line in it keep their starting values.
    void defaultsOfThreeLinesAtLoad()
    {
        uitest::writeBytes(path("defaults.tnd"), "p\ne\nr\n");
        makeForm();
        UITEST_NO_REPORTS();
        QCOMPARE(thirteen(), (QStringList{"p", "", "1", "0", "e", "r", "", "", "", "", "", "", ""}));
        QVERIFY(!form->javascript->isChecked());
    }

    // --- picture lookup -----------------------------------------------------

    void stockNameOnlyInMyPathBecomesTheFullPath()
    {
        makeForm();
        // Moved after the window was made, so MyPath still names the test folder while bare names
        // are first looked for in "out", which has no such picture.
        QVERIFY(QDir::setCurrent(path("out")));
        form->But_Name->setEditText(QStringLiteral("egold1.jpg"));
        UITEST_NO_REPORTS();
        QCOMPARE(form->But_Name->currentText(), myPath() + "egold1.jpg");
        QCOMPARE(form->pictureBox2->size(), QSize(48, 24));
    }

    // The same name exists in both folders, and the sizes tell which was taken: 60 x 40 from the
    // current folder, 48 x 24 from MyPath. The current folder wins and the text is not rewritten.
    void stockNameInTheCurrentFolderStaysBare()
    {
        makeForm();
        uitest::writeJpeg(path("out/egold1.jpg"), 60, 40);
        QVERIFY(QDir::setCurrent(path("out")));
        form->But_Name->setEditText(QStringLiteral("egold1.jpg"));
        UITEST_NO_REPORTS();
        QCOMPARE(form->But_Name->currentText(), QStringLiteral("egold1.jpg"));
        QCOMPARE(form->pictureBox2->size(), QSize(60, 40));
    }

    void nameFoundNowhereShowsThePlaceholder()
    {
        makeForm();
        // Shows a real picture first; otherwise the placeholder's 30 x 20 could be left over from
        // before the change.
        form->But_Name->setEditText(QStringLiteral("egold1.jpg"));
        form->But_Name->setEditText(QStringLiteral("egold1.jp"));
        UITEST_NO_REPORTS();
        QCOMPARE(form->But_Name->currentText(), QStringLiteral("egold1.jp"));
        QCOMPARE(form->pictureBox2->size(), QSize(30, 20));
        form->But_Name->setEditText(QStringLiteral("egold1.jpg"));
        form->But_Name->setEditText(QString());
        QCOMPARE(form->pictureBox2->size(), QSize(30, 20));
    }

    // Typing runs the lookup at every change; nothing completes the typed name.
    void typingANameRunsTheLookup()
    {
        makeForm();
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        form->But_Name->setFocus();
        // Each of these keystrokes leaves a name that is not found, which must show the
        // placeholder without a report. An editable QComboBox completes text inline by default;
        // here that would have turned "egold1.jp" into the listed "egold1.jpg".
        QTest::keyClicks(form->But_Name->lineEdit(), QStringLiteral("egold1.jp"));
        UITEST_NO_REPORTS();
        QCOMPARE(form->But_Name->currentText(), QStringLiteral("egold1.jp"));
        QCOMPARE(form->pictureBox2->size(), QSize(30, 20));
        QTest::keyClick(form->But_Name->lineEdit(), Qt::Key_G);
        QCOMPARE(form->But_Name->currentText(), QStringLiteral("egold1.jpg"));
        QCOMPARE(form->pictureBox2->size(), QSize(48, 24));
    }

    void pickingAnEntryRunsTheLookup()
    {
        makeForm();
        form->But_Name->setCurrentIndex(0); // "egold1.jpg"
        UITEST_NO_REPORTS();
        QCOMPARE(form->But_Name->currentText(), QStringLiteral("egold1.jpg"));
        QCOMPARE(form->pictureBox2->size(), QSize(48, 24));
    }

    // With the placeholder gone as well there is nothing to show: one report names the missing
    // file, the typed text stays, and the picture shown last remains, hence still 48 x 24.
    void missingPlaceholderIsReported()
    {
        makeForm();
        form->But_Name->setEditText(QStringLiteral("egold1.jpg"));
        QVERIFY(QFile::remove(path("NoImage.jpg")));
        form->But_Name->setEditText(QStringLiteral("nothing.jpg"));
        QCOMPARE(uitest::reports().size(), 1);
        QVERIFY2(uitest::reports()[0].contains(native("NoImage.jpg")), qPrintable(uitest::reports()[0]));
        QCOMPARE(form->But_Name->currentText(), QStringLiteral("nothing.jpg"));
        QCOMPARE(form->pictureBox2->size(), QSize(48, 24));
    }

    // --- command line -------------------------------------------------------

    // The defaults of the folder started in are read first, then the button
    // file, whose values win; the program folder's defaults are not read at load.
    void commandLineWithAnExistingFile()
    {
        QVERIFY(QDir().mkpath(path("prog")));
        // Exists in the program folder and nowhere else, with a size of its own, so finding it
        // proves that the lookup used the new MyPath.
        uitest::writeJpeg(path("prog/egold9.jpg"), 50, 25);
        uitest::writeBytes(path("defaults.tnd"),
                           "from defaults\r\ndefault account\r\nr\r\nPOST\r\nc\r\nLINK\r\ni\r\negold1.jpg\r\nYes\r\n");
        uitest::writeBytes(path("prog/defaults.tnd"),
                           "program's defaults\r\nits account\r\npr\r\nGET\r\npc\r\nPOST\r\npi\r\negold1.jpg\r\nNo\r\n");
        QStringList values = sample;
        // The button file's empty email has to replace "default account": an empty line is a
        // value, not a gap for the defaults to fill.
        values[4] = QString();
        values[12] = QStringLiteral("egold9.jpg");
        uitest::writeBytes(path("out/b.tnd"), uitest::crlfLines(values).toUtf8());
        // The command line holds the quoted program path and then the quoted file. The program's
        // folder becomes MyPath; no program file has to exist there.
        makeForm(QStringLiteral("\"%1\" \"%2\"").arg(native("prog/tollendar"), native("out/b.tnd")));
        UITEST_NO_REPORTS();
        QCOMPARE(form->MyPath, QDir::toNativeSeparators(path("prog")) + QDir::separator());
        QCOMPARE(QDir::toNativeSeparators(form->openFileDialog1->fileName()), native("out/b.tnd"));
        // The button file wins over the defaults; its picture is found in the new MyPath.
        values[12] = native("prog/egold9.jpg");
        QCOMPARE(thirteen(), values);
        QCOMPARE(form->pictureBox2->size(), QSize(50, 25));
        QVERIFY(form->javascript->isChecked()); // by the defaults of the folder started in
    }

    // As a merchant would: save a button and keep defaults, quit, start again
    // with the button file on the command line, then once more without it.
    void valuesComeBackAfterARestart()
    {
        // Kept because the file dialogs below move the current folder, and each restart must begin
        // where the defaults file lies.
        const QString programFolder = QDir::currentPath();
        makeForm();
        fill(sample);
        form->javascript->setChecked(true);
        save(path("out/shop"));
        form->defaults->setChecked(true);
        uitest::cancelFileDialog(QStringLiteral("saveFileDialog2"));
        form->button1->click();
        UITEST_NO_REPORTS();
        form->menuItem5->trigger(); // File > Exit
        QVERIFY(!form->isVisible());
        // The old window must be gone before the next one starts, as after a real exit.
        form.reset();

        QVERIFY(QDir::setCurrent(programFolder)); // started again in its own folder
        makeForm(QStringLiteral("\"%1\" \"%2\"").arg(native("tollendar"), native("out/shop.tnd")));
        UITEST_NO_REPORTS();
        QCOMPARE(thirteen(), sample);
        QVERIFY(form->javascript->isChecked()); // from the defaults
        QVERIFY(!form->defaults->isChecked());  // never stored
        form.reset();

        QVERIFY(QDir::setCurrent(programFolder));
        makeForm();
        UITEST_NO_REPORTS();
        const tollendar::ButtonSettings start = form->currentSettings();
        QCOMPARE(start.productname, sample[0]);
        QCOMPARE(start.email, sample[4]);
        QCOMPARE(start.returnurl, sample[5]);
        QCOMPARE(start.cancelurl, sample[6]);
        QCOMPARE(start.ipnurl, sample[9]);
        QCOMPARE(start.PaymentType, sample[10]);
        QCOMPARE(start.NoPaymentType, sample[11]);
        // Create Button had turned the bare name into its path in the program
        // folder (the save dialog had left the current folder elsewhere).
        QCOMPARE(start.But_Name, form->MyPath + sample[12]);
        QCOMPARE(start.price, QString()); // not a default
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // argument.
        QVERIFY((start.PanelSWFBackColor == swf::Rgb{255, 255, 255}));
    }

    // An error while loading ends the load there: the command-line open never runs.
    void anErrorInTheLoadLeavesTheLaterSteps()
    {
        // The file exists but holds no picture. That is an error, unlike a name that is not found,
        // which merely shows the placeholder.
        uitest::writeBytes(path("broken.jpg"), "no picture");
        uitest::writeBytes(path("defaults.tnd"), "from defaults\r\ne\r\nr\r\nPOST\r\nc\r\nGET\r\ni\r\nbroken.jpg\r\nYes\r\n");
        uitest::writeBytes(path("out/b.tnd"), "from file\r\n");
        makeForm(QStringLiteral("\"%1\" \"%2\"").arg(native("prog/tollendar"), native("out/b.tnd")));
        QCOMPARE(uitest::reports().size(), 1);
        QVERIFY2(uitest::reports()[0].startsWith("Start-up failed.") && uitest::reports()[0].contains(native("broken.jpg")),
                 qPrintable(uitest::reports()[0]));
        QCOMPARE(form->productname->text(), QStringLiteral("from defaults"));
        QCOMPARE(form->But_Name->currentText(), QStringLiteral("broken.jpg"));
        // The ninth line says "Yes", but the picture named in the eighth failed first, so the tick
        // was not reached. The fields filled before it keep their values.
        QVERIFY(!form->javascript->isChecked());
        QCOMPARE(form->MyPath, myPath());
        QCOMPARE(form->openFileDialog1->fileName(), QString());
        QVERIFY(form->groupBox2->isVisible());
    }

    void commandLineWithAMissingFile()
    {
        bool shown = false;
        // A starting value that differs from an empty text, so the check below passes only if the
        // dialog's name field was really read and found empty.
        QString proposed = QStringLiteral("(unset)");
        uitest::cancelFileDialog(QStringLiteral("openFileDialog1"), [&](QFileDialog *dialog) {
            shown = true;
            if (QLineEdit *edit = uitest::fileNameEdit(dialog))
                proposed = edit->text();
        });
        makeForm(QStringLiteral("\"%1\" \"%2\"").arg(native("prog/tollendar"), native("out/none.tnd")));
        UITEST_NO_REPORTS();
        QVERIFY(shown);
        QCOMPARE(proposed, QString());
        // A file that does not exist leaves MyPath at the folder started in; the program path on
        // the same command line is not used.
        QCOMPARE(form->MyPath, myPath());
        QCOMPARE(thirteen(), ButtonSettingsStart());
    }

    // The file accepted in the dialog is read as usual, but MyPath again stays at the folder
    // started in, although the command line names a program in "prog".
    void commandLineDialogAcceptedReadsTheFile()
    {
        uitest::writeBytes(path("out/chosen.tnd"), "chosen\r\n");
        uitest::acceptFileDialog(QStringLiteral("openFileDialog1"), path("out/chosen.tnd"));
        makeForm(QStringLiteral("\"%1\" \"%2\"").arg(native("prog/tollendar"), native("out/none.tnd")));
        UITEST_NO_REPORTS();
        QCOMPARE(form->productname->text(), QStringLiteral("chosen"));
        QCOMPARE(form->MyPath, myPath());
    }

private:
    // The texts of default-constructed settings, which an untouched window must show when no
    // defaults file was there to read.
    static QStringList ButtonSettingsStart() { return tollendar::ButtonSettings().texts(); }
};

// Qt Test finds the private slots through the class's meta-object. With Q_OBJECT in a .cpp file,
// the generated .moc has to be included after the class.
QTEST_MAIN(Form1Files)
#include "tst_form1_files.moc"
