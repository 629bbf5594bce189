// The main window as built and loaded: controls, texts, positions, fonts,
// visibility, stacking, focus order, menus, artwork.
#include "tests/ui/uitest.h"

#include "ui/layoutscale.h"
#include "ui/picturebutton.h"
#include "ui/tiledbackground.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QAbstractItemView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

using tollendar::Form1;
using tollendar::LayoutScale;

namespace {

// The threads of this process where they can be counted (Linux), else -1.
int threadCount()
{
#ifdef Q_OS_LINUX
    // Linux lists one directory per running thread under /proc/self/task, so the number of entries
    // is the thread count. Without NoDotAndDotDot the "." and ".." entries would add two to it.
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
#else
    return -1;
#endif
}

} // namespace

// One form, built in initTestCase, is shared by the tests below. Qt Test runs the slots in the
// order they are declared, and a slot ending in _data supplies the rows for the slot of the same
// name. A test that types, hides or resizes therefore has to put the form back, or later tests
// would see its leftovers.
class Form1Layout : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    // The folder the run began in. cleanupTestCase goes back to it, so that the temporary folder
    // is no longer the current one when the QTemporaryDir member removes it.
    QString startFolder;
    // Owned by this class: null until initTestCase builds it, deleted in cleanupTestCase. If the
    // set-up stops before building it, the delete acts on null and does nothing.
    Form1 *form = nullptr;
    // Counted before the form exists; stays -1 where threadCount() cannot count, and
    // paintingStartsNoThread then skips.
    int threadsBefore = -1;
    int threadsShown = -1;

    // Searches the form's children at every depth by object name. The result is null when no child
    // has both that name and type T, so callers check it before use. It reads through form and is
    // valid only after initTestCase.
    template <typename T = QWidget>
    T *child(const char *name) const
    {
        return form->findChild<T *>(QLatin1String(name));
    }

private slots:
    // The order matters. The current folder is changed before the form is built, because
    // initialValues expects MyPath to name the temporary folder. The watch on reports also starts
    // first, so that what is reported while loading counts, and the first thread count is taken
    // while no window exists yet.
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        startFolder = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder.path()));
        uitest::watchReports();
        threadsBefore = threadCount();
        form = new Form1(QString());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        // repaint() paints at once instead of queuing an update, so the count on the next line is
        // taken after a full paint of the window.
        form->repaint();
        threadsShown = threadCount();
    }

    void cleanupTestCase()
    {
        // The form goes first, while the folder it was started in is still there and current.
        delete form;
        QDir::setCurrent(startFolder);
    }

    void loadReportsNothing() { UITEST_NO_REPORTS(); }

    // The window has one thread: painting it, tiles and all, starts no other
    // (Qt's painter would hand large fills to a pool of threads). First of
    // the tests, before any opens a drop-down's list, whose painting is Qt's.
    void paintingStartsNoThread()
    {
        // A negative count means that threadCount() has no way to count on this platform;
        // comparing -1 with -1 would pass without testing anything.
        if (threadsBefore < 0)
            QSKIP("the threads of a process are counted through /proc here");
        // Compares the two counts stored by initTestCase, around building and painting the form,
        // not the count at this moment.
        QCOMPARE(threadsShown, threadsBefore);
        tollendar::TiledCanvas canvas;
        // Twice the form's canvas in each direction, so four times its area: a larger fill than
        // the window itself asks for. grab() paints it without showing it.
        canvas.resize(LayoutScale::measured().size(712, 568) * 2);
        QVERIFY(!canvas.grab().isNull());
        QCOMPARE(threadCount(), threadsBefore);
    }

    void titleAndClientArea()
    {
        const LayoutScale &s = LayoutScale::measured();
        QCOMPARE(form->windowTitle(), QStringLiteral("Tollendar"));
        QCOMPARE(form->centralWidget()->size(), s.size(720, 585));
        QVERIFY(!form->windowIcon().isNull());
        // A scale of about one for a font near the base cell: the substitute is in use.
        QVERIFY2(s.sx() >= 0.8 && s.sx() <= 1.6, qPrintable(QString::number(s.sx())));
        QVERIFY2(s.sy() >= 0.8 && s.sy() <= 1.6, qPrintable(QString::number(s.sy())));
        // QFontInfo tells which font was really matched, while the QFont would only repeat the
        // family that was asked for.
        const QFontInfo used(tollendar::baseFont());
        QVERIFY2(used.family() == QLatin1String("Liberation Sans") || used.family() == QLatin1String("DejaVu Sans"),
                 qPrintable(used.family()));
    }

    // Each row holds a control, its parent and its rectangle as x, y, width, height in unscaled
    // base units, relative to that parent. geometry() applies the measured scale, so the numbers
    // here do not depend on the font in use.
    void geometry_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("base");
        // The object name doubles as the row name, so a failure names the control it is about.
        const auto row = [](const char *name, const char *parent, QRect base) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(parent) << base;
        };
        // This also fixes the canvas size: 16 + 696 = 712 and 8 + 560 = 568, the size
        // scrollBarsWhenSmaller expects of the canvas.
        row("panel1", "canvas", {16, 8, 696, 560});
        row("groupBox4", "panel1", {8, 208, 328, 320});
        row("defaults", "panel1", {376, 312, 288, 24});
        row("groupBox3", "panel1", {352, 8, 336, 272});
        // Lies wholly inside groupBox4's rectangle: x runs from 256 to 328 within 8 to 336, and y
        // from 208 to 224 within 208 to 528. The stacking and background tests below depend on
        // this overlap.
        row("groupBox1", "panel1", {256, 208, 72, 16});
        row("groupBox2", "panel1", {8, 8, 328, 192});
        row("groupBox7", "panel1", {352, 344, 344, 216});
        row("javascript", "panel1", {376, 288, 264, 24});
        // Lies below the bottom of its parent, at y 272 in a box 192 high. button8, button6, tax
        // and quantity are also placed outside their parents; these five are among the controls
        // hiddenControls expects to be hidden.
        row("button4", "groupBox2", {216, 272, 88, 23});
        row("email", "groupBox2", {8, 104, 304, 20});
        row("label7", "groupBox2", {8, 72, 256, 24});
        row("label1", "groupBox2", {8, 16, 304, 23});
        row("productname", "groupBox2", {8, 40, 312, 20});
        row("label2", "groupBox4", {8, 88, 272, 16});
        row("price", "groupBox4", {8, 112, 224, 20});
        row("label3", "groupBox4", {8, 144, 224, 23});
        row("comboBox1", "groupBox4", {8, 168, 224, 21});
        row("label4", "groupBox4", {8, 208, 296, 16});
        row("comboBox2", "groupBox4", {8, 232, 224, 21});
        row("label11", "groupBox4", {8, 32, 264, 16});
        row("transaction", "groupBox4", {8, 56, 224, 20});
        row("label12", "groupBox4", {8, 264, 320, 16});
        row("vendor", "groupBox4", {8, 288, 224, 20});
        row("returnurl", "groupBox3", {8, 40, 312, 20});
        row("PaymentType", "groupBox3", {8, 88, 216, 21});
        row("label9", "groupBox3", {8, 112, 336, 32});
        row("label8", "groupBox3", {8, 16, 320, 23});
        row("label6", "groupBox3", {8, 64, 328, 23});
        row("button8", "groupBox3", {232, 472, 88, 23});
        row("NoPaymentType", "groupBox3", {8, 192, 216, 21});
        row("label5", "groupBox3", {8, 168, 328, 23});
        row("ipnurl", "groupBox3", {8, 240, 304, 20});
        row("label14", "groupBox3", {8, 216, 304, 24});
        row("cancelurl", "groupBox3", {8, 144, 312, 20});
        row("tax", "groupBox1", {184, 216, 72, 20});
        row("quantity", "groupBox1", {288, 216, 72, 20});
        row("button6", "groupBox7", {128, 312, 112, 23});
        row("ButtonSWFBackColor", "groupBox7", {72, 96, 64, 32});
        row("label26", "groupBox7", {8, 80, 296, 24});
        row("label27", "groupBox7", {8, 24, 328, 16});
        row("PanelSWFBackColor", "groupBox7", {16, 104, 40, 16});
        row("button2", "groupBox7", {96, 40, 64, 32});
        row("But_Name", "groupBox7", {8, 48, 88, 21});
        row("button1", "groupBox7", {232, 136, 96, 48});
    }

    // The parent is checked before the rectangle because a widget's geometry is relative to its
    // parent: the same numbers under another parent would be another place in the window.
    void geometry()
    {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QRect, base);
        const LayoutScale &s = LayoutScale::measured();
        auto *widget = form->findChild<QWidget *>(name);
        QVERIFY(widget);
        QCOMPARE(widget->parentWidget()->objectName(), parent);
        QCOMPARE(widget->geometry(), s.rect(base.x(), base.y(), base.width(), base.height()));
    }

    void groupBoxesAfterLoad_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::newRow("groupBox2") << "groupBox2" << "Company Information";
        QTest::newRow("groupBox4") << "groupBox4" << "Product Information";
        QTest::newRow("groupBox3") << "groupBox3" << "Destinations and Notification";
        // Captions are compared character by character, so the two spaces before the last word
        // count.
        QTest::newRow("groupBox7") << "groupBox7" << "Button Choice and  Preview";
        QTest::newRow("groupBox1") << "groupBox1" << "Product";
    }

    void groupBoxesAfterLoad()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        auto *box = form->findChild<QGroupBox *>(name);
        QVERIFY(box);
        QCOMPARE(box->title(), caption);
        // isVisible() tells whether a widget is shown, not whether something covers it, so this
        // holds for groupBox1 too, although groupBox4 lies over it.
        QVERIFY(box->isVisible());
        QCOMPARE(box->font().pointSizeF(), 8.25);
        QVERIFY(box->font().bold());
        // A box that took the focus would add a stop to the Tab chain walked in focusOrder.
        QCOMPARE(box->focusPolicy(), Qt::NoFocus);
    }

    // The two boxes share the gap between groupBox3 and groupBox7. In base units groupBox3 ends at
    // 8 + 272 = 280, javascript runs from 288 to 312, defaults from 312 to 336, and groupBox7
    // begins at 344. All four are children of panel1, so their coordinates can be compared
    // directly.
    void checkBoxesBetweenTheRightHandPair()
    {
        for (const char *name : {"javascript", "defaults"}) {
            auto *box = child<QCheckBox>(name);
            QVERIFY2(box, name);
            QVERIFY(box->isVisible());
            QVERIFY(!box->isChecked());
            QVERIFY(box->geometry().top() >= form->groupBox3->geometry().bottom());
            QVERIFY(box->geometry().bottom() <= form->groupBox7->geometry().top());
        }
        QCOMPARE(form->javascript->text(), QStringLiteral("Create Javascript to counter new IE Behavior"));
        QCOMPARE(form->defaults->text(), QStringLiteral("Use this button as Default"));
    }

    void hiddenControls_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"tax", "quantity", "FileName", "button3", "button4", "button5", "button6", "button7", "button8"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    // isVisible() is also false for a child of a hidden parent. isHidden() adds that the control
    // itself is hidden, so showing its parent would not bring it up.
    void hiddenControls()
    {
        QFETCH(QString, name);
        auto *widget = form->findChild<QWidget *>(name);
        QVERIFY(widget);
        QVERIFY(!widget->isVisible());
        QVERIFY(widget->isHidden());
    }

    // Reads the values the form was loaded with, so it has to run before the tests that type into
    // the form or open its lists.
    void initialValues()
    {
        for (QLineEdit *edit : {form->productname, form->price, form->email, form->returnurl, form->cancelurl,
                                form->transaction, form->vendor, form->ipnurl})
            QCOMPARE(edit->text(), QString());
        // From the layout, not from the currency and metal handlers.
        QCOMPARE(form->quantity->text(), QStringLiteral("1"));
        QCOMPARE(form->tax->text(), QStringLiteral("0"));
        QCOMPARE(form->comboBox1->currentText(), QStringLiteral("US Dollars"));
        QCOMPARE(form->comboBox2->currentText(), QStringLiteral("Buyer's Choice"));
        QCOMPARE(form->PaymentType->currentText(), QStringLiteral("LINK"));
        QCOMPARE(form->NoPaymentType->currentText(), QStringLiteral("LINK"));
        // The picture box starts with empty text although its list has entries, unlike the four
        // other drop-downs, which start on an entry's text.
        QCOMPARE(form->But_Name->currentText(), QString());
        QCOMPARE(form->swatchColour(), QColor(255, 255, 255));
        // The picture lookup never ran: no picture, the layout's size.
        QVERIFY(form->pictureBox2->pixmap().isNull());
        QCOMPARE(form->pictureBox2->size(), LayoutScale::measured().size(208, 72));
        QCOMPARE(form->FileName->text(), QStringLiteral("label24"));
        // The expected path is made canonical because the temporary folder may be reached through
        // a symbolic link. It then takes the platform's separators and ends in one: a folder
        // /tmp/x gives "/tmp/x/".
        QCOMPARE(form->MyPath, QDir::toNativeSeparators(QDir(folder.path()).canonicalPath()) + QDir::separator());
    }

    // The texts are matched exactly, doubled spaces included, so a tidied wording in the form
    // needs the same change here.
    void labelTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("label1") << "label1" << "What name do you want  displayed to the buyer?";
        QTest::newRow("label7") << "label7" << "What is your E-Gold Account Number?";
        QTest::newRow("label2") << "label2" << "How much do you want to charge for this item?";
        QTest::newRow("label3") << "label3" << "What type of currency is this payment?";
        QTest::newRow("label4") << "label4" << "What type of metal do you want this payment to be in?";
        QTest::newRow("label11") << "label11" << "What is this item? Ie. Madden 06 for Xbox 360";
        QTest::newRow("label12") << "label12" << "Do you have any  message for your buyer prior to the sale?";
        QTest::newRow("label9") << "label9" << "Where do you want a buyer who cancelled the transaction to go?";
        QTest::newRow("label8") << "label8" << "Where do you want the buyer to go after purchasing?";
        QTest::newRow("label6") << "label6" << "Please choose what type of page that is:";
        QTest::newRow("label5") << "label5" << "Please choose what type of page that is:";
        QTest::newRow("label14") << "label14" << "Where would you like notifcation of payment?";
        QTest::newRow("label26") << "label26" << "What is the background color of your page?";
        QTest::newRow("label27") << "label27" << "Choose the button you want to use or select a custom image:";
    }

    void labelTexts()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        auto *label = form->findChild<QLabel *>(name);
        QVERIFY(label);
        QCOMPARE(label->text(), text);
        QVERIFY(label->isVisible());
        QVERIFY(label->font().bold());
        QCOMPARE(label->font().pointSizeF(), 8.25);
    }

    void buttonsAndFonts()
    {
        QCOMPARE(form->button1->text(), QStringLiteral("Create Button"));
        QCOMPARE(form->button2->text(), QStringLiteral("Custom"));
        QCOMPARE(form->ButtonSWFBackColor->text(), QStringLiteral("Change"));
        QCOMPARE(form->ButtonSWFBackColor->font().pointSizeF(), 8.0);
        QCOMPARE(form->button2->font().pointSizeF(), 8.25);
        QCOMPARE(form->button1->font().pointSizeF(), 8.25);
        // The panel's font is larger than that of the controls on it, so the 8.25 and 8.0 point
        // sizes above cannot come from the panel by inheritance.
        QCOMPARE(form->panel1->font().pointSizeF(), 12.0);
        QVERIFY(form->panel1->font().bold());
        // Picture sizes are in the picture's own pixels and equal the buttons' base sizes in
        // geometry_data. At a scale other than one the button is larger or smaller than its
        // picture.
        QCOMPARE(form->button1->picture().size(), QSize(96, 48));
        QCOMPARE(form->button2->picture().size(), QSize(64, 32));
        QCOMPARE(form->ButtonSWFBackColor->picture().size(), QSize(64, 32));
        QCOMPARE(form->productname->font().pointSizeF(), 8.25);
        QVERIFY(form->productname->font().bold());
    }

    // The picture fills the button and the caption is white over its middle.
    void pictureButtonsAreDrawnAsTheirPictures()
    {
        for (tollendar::PictureButton *button : {form->button1, form->button2, form->ButtonSWFBackColor}) {
            // grab() renders the button as it would be painted, caption included, at its scaled
            // size.
            const QImage shot = button->grab().toImage();
            // The picture is stretched to the size of the grab, since the button follows the
            // layout scale and the picture does not. Then the same point can be read in both
            // images.
            const QImage picture = button->picture().toImage().scaled(shot.size()).convertToFormat(shot.format());
            const QPoint probe(shot.width() / 2, 2); // above the caption, inside the rounding
            const QColor seen = shot.pixelColor(probe);
            const QColor expected = picture.pixelColor(probe);
            // Each colour channel may be off by up to 23, which leaves room for the button and
            // this test stretching the picture in different ways: a red of 200 against 223 passes,
            // against 224 fails.
            QVERIFY2(qAbs(seen.red() - expected.red()) < 24 && qAbs(seen.green() - expected.green()) < 24
                         && qAbs(seen.blue() - expected.blue()) < 24,
                     qPrintable(button->objectName()));
            // Counts the pure white pixels in the seven rows around the middle, where the
            // caption's strokes run. Edges softened by smoothing are not pure white, so only a low
            // number is asked for.
            int white = 0;
            const int middle = shot.height() / 2;
            for (int x = 0; x < shot.width(); ++x)
                for (int y = middle - 3; y <= middle + 3; ++y)
                    white += shot.pixelColor(x, y) == QColor(Qt::white);
            QVERIFY2(white > 5, qPrintable(button->objectName()));
        }
    }

    void dropDowns()
    {
        for (QComboBox *box : {form->comboBox1, form->comboBox2, form->PaymentType, form->NoPaymentType, form->But_Name}) {
            QVERIFY(box->isEditable());
            // NoInsert keeps Return from adding typed text to the list; typedTextAddsNoEntry tries
            // this with real key strokes.
            QCOMPARE(box->insertPolicy(), QComboBox::NoInsert);
            QCOMPARE(box->completer(), nullptr); // typed text is never completed
            QCOMPARE(box->lineEdit()->completer(), nullptr);
        }
        // Written out, so that an entry moved or renamed in the code's table shows here.
        const QStringList currencies = {
            "US Dollars", "Canadian Dollar (CAD)", "French Franc (FRF)", "Swiss Francs (CHF)",
            "Gt. Britain Pound (GBP)", "Deutschemark (DEM)", "Australian Dollar (AUD)", "Japanese Yen (JPY)",
            "Euro (EUR)", "Belgian Franc (BEF)", "Austrian Schilling (ATS)", "Greek Drachma (GRD)",
            "Spanish Peseta (ESP)", "Irish Pound (IEP)", "Italian Lira (ITL)", "Luxembourg Franc (LUF)",
            "Dutch Guilder (NLG)", "Portuguese Escudo (PTE)", "Finnish Markka (FIM)", "Estonian Kroon (EEK)",
            "Lithuanian Litas (LTL)", "Gram (g)", "Troy Ounce (oz)"};
        const QStringList metals = {"Buyer's Choice", "Gold", "Silver", "Platinum", "Palladium"};
        // Reads the entries in list order, so the comparisons below catch a changed order as well
        // as a changed text.
        const auto entries = [](QComboBox *box) {
            QStringList list;
            for (int i = 0; i < box->count(); ++i)
                list << box->itemText(i);
            return list;
        };
        // Checked ahead of the full list so that a lost or added currency shows as a plain number.
        QCOMPARE(entries(form->comboBox1).size(), 23);
        QCOMPARE(entries(form->comboBox1), currencies);
        QCOMPARE(entries(form->comboBox2), metals);
        // The extra parentheses keep the commas inside the braces from being taken as separators
        // between the macro's arguments.
        QCOMPARE(entries(form->PaymentType), (QStringList{"POST", "GET", "LINK"}));
        QCOMPARE(entries(form->NoPaymentType), (QStringList{"POST", "GET", "LINK"}));
        // Builds the 27 expected names in order: egold1.jpg to egold18.jpg, then sp13.jpg to
        // sp21.jpg.
        QStringList pictures;
        for (int i = 1; i <= 18; ++i)
            pictures << QStringLiteral("egold%1.jpg").arg(i);
        for (int i = 13; i <= 21; ++i)
            pictures << QStringLiteral("sp%1.jpg").arg(i);
        QCOMPARE(entries(form->But_Name), pictures);
        // The picture list's entries are 13 pixels high at the base scale.
        QCOMPARE(form->But_Name->view()->sizeHintForRow(0), LayoutScale::measured().y(13));
    }

    // Each list opens as that of a box Qt made editable itself (setEditable),
    // and its text field is that box's: the form makes its fields its own way.
    void dropDownsAsQtMakesThem_data()
    {
        // But_Name is not among the rows; dropDowns checks the row height of its list on its own.
        QTest::addColumn<QString>("name");
        for (const char *name : {"comboBox1", "comboBox2", "PaymentType", "NoPaymentType"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void dropDownsAsQtMakesThem()
    {
        QFETCH(QString, name);
        auto *box = form->findChild<QComboBox *>(name);
        QVERIFY(box);
        // Has the same parent as the box under test, so both inherit the same font and palette. As
        // a local object it is destroyed on leaving the test and then drops out of the form again.
        QComboBox reference(box->parentWidget());
        reference.setGeometry(box->geometry());
        reference.setEditable(true);
        reference.setInsertPolicy(QComboBox::NoInsert);
        reference.setCompleter(nullptr);
        // The same entries and the same current index are needed for the pictures to match, since
        // the open list marks the current row.
        for (int i = 0; i < box->count(); ++i)
            reference.addItem(box->itemText(i));
        reference.setCurrentIndex(box->currentIndex());
        // A child created after its parent was shown stays hidden until it is shown itself.
        reference.show();

        QCOMPARE(box->lineEdit()->completer(), nullptr);
        QCOMPARE(box->lineEdit()->palette(), reference.lineEdit()->palette());
        QCOMPARE(box->lineEdit()->hasFrame(), reference.lineEdit()->hasFrame());
        QCOMPARE(box->lineEdit()->geometry(), reference.lineEdit()->geometry());
        // Opens the list, takes a picture of its popup window and closes it again, so that the two
        // lists are never open together. A popup that did not open gives a null image.
        const auto listShown = [](QComboBox *shown) {
            shown->showPopup();
            QWidget *popup = shown->view()->window();
            const QImage picture = popup->isVisible() ? popup->grab().toImage() : QImage();
            shown->hidePopup();
            return picture;
        };
        const QImage list = listShown(box);
        // Two null images would compare equal, so without this check the test could pass with
        // neither list open.
        QVERIFY(!list.isNull());
        QCOMPARE(list, listShown(&reference));
        QCOMPARE(QByteArray(box->itemDelegate()->metaObject()->className()),
                 QByteArray(reference.itemDelegate()->metaObject()->className()));
        QCOMPARE(box->view()->verticalScrollBarPolicy(), reference.view()->verticalScrollBarPolicy());
        QCOMPARE(box->view()->hasMouseTracking(), reference.view()->hasMouseTracking());
        QCOMPARE(box->view()->textElideMode(), reference.view()->textElideMode());
    }

    // Typed text that matches no entry becomes the text; the list stays.
    void typedTextAddsNoEntry()
    {
        QComboBox *box = form->NoPaymentType;
        box->lineEdit()->setFocus();
        box->lineEdit()->selectAll();
        // Differs from the entry "GET" in case only. The box has to keep it as typed, neither
        // turned into the entry nor added as a fourth one.
        QTest::keyClicks(box->lineEdit(), QStringLiteral("get"));
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        QCOMPARE(box->currentText(), QStringLiteral("get"));
        QCOMPARE(box->count(), 3);
        // Puts back the text the box had after loading, for the tests that follow.
        box->setEditText(QStringLiteral("LINK"));
    }

    void stackingOrder()
    {
        // groupBox1 lies on groupBox4's top edge, behind it.
        const QRect overlap = form->groupBox1->geometry().intersected(form->groupBox4->geometry());
        // By the base numbers the overlap is the whole of groupBox1. If it were empty, its centre
        // would say nothing about which box is in front.
        QVERIFY(!overlap.isEmpty());
        QWidget *front = form->panel1->childAt(overlap.center());
        QVERIFY(front);
        // childAt() returns the deepest visible widget at the point, which may be a control inside
        // groupBox4 rather than the box itself.
        QVERIFY(front == form->groupBox4 || form->groupBox4->isAncestorOf(front));
        // Children listed first lie in front of those listed later.
        const QList<QWidget *> order = form->panel1->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        // Qt paints siblings in the order of the child list, so the higher index lies nearer the
        // front: groupBox4 over groupBox1, and below, pictureBox2 over button1.
        QVERIFY(order.indexOf(form->groupBox4) > order.indexOf(form->groupBox1));
        const QList<QWidget *> inBox7 = form->groupBox7->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        QVERIFY(inBox7.indexOf(form->pictureBox2) > inBox7.indexOf(form->button1));
    }

    void focusOrder()
    {
        // Key strokes move the focus reliably only in the active window, so the test activates the
        // form and waits for that before pressing Tab.
        QApplication::setActiveWindow(form);
        QVERIFY(QTest::qWaitForWindowActive(form));
        // Gives the name of the control with the focus. For an editable drop-down the focus may
        // sit in its inner line edit, and then the drop-down's name is given instead.
        const auto focusName = [] {
            QWidget *focus = QApplication::focusWidget();
            if (focus && qobject_cast<QComboBox *>(focus->parentWidget()))
                focus = focus->parentWidget(); // an editable box's own line edit
            return focus ? focus->objectName() : QStringLiteral("(none)");
        };
        form->productname->setFocus();
        QCOMPARE(focusName(), QStringLiteral("productname"));
        // Eighteen controls, with the first repeated at the end: the eighteenth Tab has to wrap
        // round to productname.
        const QStringList expected = {"productname", "email", "transaction", "price", "comboBox1", "comboBox2",
                                      "vendor", "returnurl", "PaymentType", "cancelurl", "NoPaymentType", "ipnurl",
                                      "But_Name", "button2", "button1", "ButtonSWFBackColor", "javascript", "defaults",
                                      "productname"};
        QStringList visited = {focusName()};
        // Starts at 1 because the first name is recorded before a key is pressed. Each Tab goes to
        // the widget that holds the focus at that moment, as a user's key would.
        for (int i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << focusName();
        }
        QCOMPARE(visited, expected);
    }

    void menus()
    {
        QMenuBar *bar = child<QMenuBar>("mainMenu1");
        QVERIFY(bar);
        // QMainWindow::menuBar() makes an empty bar when none is set, so comparing the pointers
        // shows that the named bar is the one in use.
        QCOMPARE(form->menuBar(), bar);
        const QList<QAction *> top = bar->actions();
        QCOMPARE(top.size(), 2);
        QCOMPARE(top[0]->text(), QStringLiteral("&File"));
        QCOMPARE(top[1]->text(), QStringLiteral("&Help"));
        QCOMPARE(top[0]->menu()->objectName(), QStringLiteral("menuItem1"));
        QCOMPARE(top[1]->menu()->objectName(), QStringLiteral("menuItem6"));
        // Turns a menu into lines such as "menuItem2=&New". A separator, or an item that is
        // disabled, checkable or has a shortcut, gets " (not plain)" added and so fails the
        // comparison.
        const auto items = [](QAction *menu) {
            QStringList list;
            for (QAction *item : menu->menu()->actions()) {
                const bool plain = !item->isSeparator() && item->isEnabled() && !item->isCheckable()
                    && item->shortcut().isEmpty();
                list << item->objectName() + QLatin1Char('=') + item->text() + (plain ? "" : " (not plain)");
            }
            return list;
        };
        QCOMPARE(items(top[0]), (QStringList{"menuItem2=&New", "menuItem3=&Open", "menuItem4=&Save", "menuItem5=E&xit"}));
        QCOMPARE(items(top[1]), (QStringList{"menuItem7=&About", "menuItem9=&Contents",
                                            "menuItem10=How do I use my button in Macromedia Flash?"}));
    }

    // The background picture tiles the client area from its top-left corner
    // and fills groupBox1 too.
    void tiledBackground()
    {
        // The images are brought to the same 32-bit format, so that pixel() values can be compared
        // as plain numbers.
        const QImage tile = QImage(QStringLiteral(":/assets/background.gif")).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(tile.size(), QSize(150, 150));
        const QImage client = form->canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The points lie in the strips left of and above panel1, one in the first tile and two in
        // its neighbours: (153, 4) has to show the tile's pixel (3, 4), and (5, 151) its pixel (5,
        // 1).
        for (const QPoint p : {QPoint(3, 2), QPoint(150 + 3, 4), QPoint(5, 150 + 1)})
            QCOMPARE(client.pixel(p), tile.pixel(p.x() % 150, p.y() % 150));
        // groupBox4 shows the client area's background over groupBox1, which lies behind it.
        const QPoint behind = form->groupBox1->mapTo(form->canvas, QPoint(form->groupBox1->width() - 4,
                                                                           form->groupBox1->height() - 2));
        // At a scale of one the point is (16 + 256 + 68, 8 + 208 + 14) = (340, 230) on the canvas,
        // which falls on the tile's pixel (40, 80).
        QCOMPARE(client.pixel(behind), tile.pixel(behind.x() % 150, behind.y() % 150));
        const QImage box = form->groupBox1->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QPoint corner(box.width() - 2, box.height() - 1);
        // Grabbed by itself, the box is tiled from its own corner. At a scale of one this reads
        // pixel (60, 0) in both images; no remainder is needed because the box is narrower than a
        // tile.
        QCOMPARE(box.pixel(corner.x() - 10, 0), tile.pixel(corner.x() - 10, 0));
    }

    // groupBox4 hides all of groupBox1, frame and caption: the client area
    // looks the same as without it.
    void groupBox1HiddenBehindGroupBox4()
    {
        // The box's position is relative to panel1; adding the panel's own position gives canvas
        // coordinates, as the panel is a direct child of the canvas.
        const QRect area = form->groupBox1->geometry().translated(form->panel1->pos());
        QVERIFY(form->canvas->rect().contains(area));
        QVERIFY(form->groupBox1->isVisible());
        const QImage with = form->canvas->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
        form->groupBox1->hide();
        const QImage without = form->canvas->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
        // Shown again before the comparisons, because a failing QCOMPARE leaves the function and
        // would leave the box hidden for later tests.
        form->groupBox1->show();
        QCOMPARE(with.size(), area.size());
        QCOMPARE(with, without);
        // groupBox1 does draw something where nothing lies in front of it.
        const QImage alone = form->groupBox1->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY(alone != without);
    }

    // A group box over the tiles shows them over whatever of its siblings
    // lies behind it, as if that were not there, and leaves those in front
    // of it alone.
    void groupBoxCoversWhatLiesBehind()
    {
        tollendar::TiledCanvas canvas;
        canvas.resize(400, 300);
        // Makes a plain coloured sibling. The palette colour is painted only because
        // autoFillBackground is on, and siblings made later lie in front of those made earlier.
        // The canvas is the parent and deletes them.
        const auto patch = [&](QColor colour, QRect geometry) {
            auto *widget = new QWidget(&canvas);
            QPalette palette = widget->palette();
            palette.setColor(QPalette::Window, colour);
            widget->setPalette(palette);
            widget->setAutoFillBackground(true);
            widget->setGeometry(geometry);
            return widget;
        };
        // Spans x and y from 10 to 209, so the box placed at (100, 50) covers its lower right part
        // and leaves the rest in view.
        QWidget *behind = patch(Qt::red, QRect(10, 10, 200, 200));
        auto *box = new tollendar::TiledGroupBox(QStringLiteral("Box"), &canvas, &canvas);
        box->setGeometry(100, 50, 250, 200);
        patch(Qt::blue, QRect(300, 100, 80, 80)); // in front of it
        patch(Qt::green, QRect(20, 20, 40, 40));  // beside it
        const QImage shot = canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);
        behind->hide();
        const QImage alone = canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The two crops can match only if nothing of the red patch shows within the box. The blue
        // patch is in both of them.
        QCOMPARE(shot.copy(box->geometry()), alone.copy(box->geometry()));
        QCOMPARE(shot.pixel(50, 100), QColor(Qt::red).rgb()); // outside the box
        // This point is inside the box's rectangle as well, so blue here shows that the box does
        // not paint its tiles over a sibling in front of it.
        QCOMPARE(shot.pixel(320, 150), QColor(Qt::blue).rgb());
        QCOMPARE(shot.pixel(30, 30), QColor(Qt::green).rgb());
        const QImage tile = QImage(QStringLiteral(":/assets/background.gif")).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(alone.pixel(50, 100), tile.pixel(50, 100)); // and the tiles once it is gone
    }

    // Every pixel of a canvas many tiles high shows the tile at its place,
    // also where one band of the painting ends and the next begins.
    void tiledBackgroundEveryPixel()
    {
        const QImage tile = QImage(QStringLiteral(":/assets/background.gif")).convertToFormat(QImage::Format_RGB32);
        tollendar::TiledCanvas canvas;
        // Neither side is a multiple of 150: 331 is two tiles and 31 pixels, 719 is four tiles and
        // 119. Tiles cut off at the right and bottom edges are therefore covered too.
        canvas.resize(331, 719);
        const QImage shot = canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shot.size(), QSize(331, 719));
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                // Compares with a plain if, since there are 331 * 719 = 237,989 pixels, and QFAIL
                // ends the test at the first difference, naming its place.
                if (shot.pixel(x, y) != tile.pixel(x % 150, y % 150))
                    QFAIL(qPrintable(QStringLiteral("pixel %1, %2 is not the tile's").arg(x).arg(y)));
            }
        }
    }

    void scrollBarsWhenSmaller()
    {
        // Kept so that the window gets its size back at the end of the test.
        const QSize before = form->size();
        QCOMPARE(form->scrollArea->horizontalScrollBar()->isVisible(), false);
        QCOMPARE(form->scrollArea->verticalScrollBar()->isVisible(), false);
        // Smaller than the canvas both ways, 400 against 712 and 300 against 568, so both scroll
        // bars are needed.
        form->resize(LayoutScale::measured().x(400), LayoutScale::measured().y(300));
        // QTRY_VERIFY keeps the event loop running until the condition holds or time runs out,
        // since the resize may take effect only after the call returns.
        QTRY_VERIFY(form->scrollArea->horizontalScrollBar()->isVisible());
        QVERIFY(form->scrollArea->verticalScrollBar()->isVisible());
        // The canvas has to keep its full size and be scrolled, not shrink with the window.
        QCOMPARE(form->canvas->size(), LayoutScale::measured().size(712, 568));
        form->resize(before);
        QTRY_VERIFY(!form->scrollArea->horizontalScrollBar()->isVisible());
    }
};

// Supplies main(), which creates the QApplication and runs the slots. The .moc file is included
// after it because a class with Q_OBJECT declared in a .cpp file needs its generated code in that
// same file.
QTEST_MAIN(Form1Layout)
#include "tst_form1_layout.moc"
