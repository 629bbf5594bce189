// The window on a real desktop: the mouse wheel over drop-downs, openers
// that fail or keep running, a dark desktop theme, the keyboard on the
// picture buttons, the menus' font, and a picture edited after it was shown.
#include "tests/swfreader.h"
#include "tests/ui/uitest.h"

#include "files/desktopopen.h"
#include "ui/layoutscale.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/types.h>
#endif

using tollendar::Form1;

namespace {

// Notches of the wheel (negative: towards the user), over the box's arrow,
// as the window system hands it to the window: Qt finds the widget under the
// pointer and passes the wheel on to its parents while none takes it.
void turnWheel(QComboBox *box, int notches = -1)
{
    QWidget *window = box->window();
    const QPointF at = box->mapTo(window, QPointF(box->width() - 4, box->height() / 2.0));
    QWheelEvent wheel(at, window->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::sendEvent(window->windowHandle(), &wheel);
}

QPalette darkPalette()
{
    QPalette dark;
    for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::AlternateBase})
        dark.setColor(role, QColor(40, 40, 40));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(role, QColor(235, 235, 235));
    return dark;
}

// The mean lightness of the widget's pixels.
int meanLightness(QWidget *widget)
{
    const QImage shot = widget->grab().toImage();
    qint64 sum = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            sum += shot.pixelColor(x, y).lightness();
    return shot.isNull() ? -1 : int(sum / (qint64(shot.width()) * shot.height()));
}

} // namespace

class Form1Desktop : public QObject, private uitest::WindowTest {
    Q_OBJECT

#ifdef Q_OS_UNIX
    // A stand-in for the desktop's opener, found first on PATH while the test runs.
    QTemporaryDir openers_;
    void useOpener(const QByteArray &script)
    {
        useTheDesktop();
        const QString opener = QDir(openers_.path()).filePath(QStringLiteral("xdg-open"));
        QVERIFY(testfiles::writeFile(opener, "#!/bin/sh\n" + script));
        QVERIFY(QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("PATH", QFile::encodeName(openers_.path()));
    }
#endif

private slots:
    void initTestCase() { startTestCase(); }
    void cleanupTestCase() { endTestCase(); }
    void init() { startTest(true); }
    void cleanup()
    {
        catchDocuments();
        endTest();
    }

    void wheelOverAnUnfocusedBoxScrollsTheForm_data()
    {
        QTest::addColumn<QString>("box");
        QTest::newRow("currency") << "comboBox1";
        QTest::newRow("metal") << "comboBox2";
        QTest::newRow("payment page method") << "PaymentType";
        QTest::newRow("cancel page method") << "NoPaymentType";
        QTest::newRow("picture") << "But_Name";
    }

    void wheelOverAnUnfocusedBoxScrollsTheForm()
    {
        QFETCH(QString, box);
        auto *combo = form->findChild<QComboBox *>(box);
        QVERIFY(combo);
        form->But_Name->setEditText(QStringLiteral("egold1.jpg"));
        // Lower than the canvas: the form scrolls; the box in sight.
        form->resize(form->width(), tollendar::LayoutScale::measured().y(300));
        QTRY_VERIFY(form->scrollArea->verticalScrollBar()->isVisible());
        form->scrollArea->ensureWidgetVisible(combo);
        form->productname->setFocus();
        QVERIFY(!combo->hasFocus());
        const QString before = combo->currentText();
        const int index = combo->currentIndex();
        const QStringList texts = form->currentSettings().texts();
        QScrollBar *scroll = form->scrollArea->verticalScrollBar();
        const int scrolled = scroll->value();
        const int notches = scrolled == scroll->maximum() ? 1 : -1;

        turnWheel(combo, notches);
        QCOMPARE(combo->currentText(), before);
        QCOMPARE(combo->currentIndex(), index);
        QCOMPARE(form->currentSettings().texts(), texts);
        QVERIFY2(notches < 0 ? scroll->value() > scrolled : scroll->value() < scrolled,
                 qPrintable(QStringLiteral("%1 -> %2").arg(scrolled).arg(scroll->value())));
        QVERIFY(!combo->hasFocus()); // the wheel gives no focus either
        UITEST_NO_REPORTS();
    }

    // With the focus, the box takes the wheel as before.
    void wheelOverTheFocusedBoxChangesIt()
    {
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        form->comboBox1->setFocus();
        QTRY_VERIFY(form->comboBox1->hasFocus());
        QCOMPARE(form->comboBox1->currentIndex(), 0);
        turnWheel(form->comboBox1);
        QCOMPARE(form->comboBox1->currentIndex(), 1);
        QCOMPARE(form->quantity->text(), QStringLiteral("2")); // the second entry, "Canadian Dollars", is code 2
    }

#ifdef Q_OS_UNIX
    // Linux desktops rarely show the help's CHM: its failure says what to
    // install; every other document's reason stands alone.
    void viewerAdviceForTheHelpOnly_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<bool>("advised");
        QTest::newRow("the help") << "/home/m/egold.chm" << true;
        QTest::newRow("upper case") << "/home/m/EGOLD.CHM" << true;
        QTest::newRow("mixed case, folder with a dot") << "/home/m.v2/help.Chm" << true;
        QTest::newRow("the guide") << "/home/m/tollendarinflash.pdf" << false;
        QTest::newRow("the demo page") << "/home/m/demobutton.htm" << false;
        QTest::newRow("chm only in the folder") << "/home/m.chm/notes.txt" << false;
        QTest::newRow("chm before the suffix") << "/home/m/egold.chm.pdf" << false;
        QTest::newRow("named chm, no suffix") << "/home/m/chm" << false;
    }

    void viewerAdviceForTheHelpOnly()
    {
        QFETCH(QString, document);
        QFETCH(bool, advised);
        QCOMPARE(tollendar::viewerAdvice(document),
                 advised ? QStringLiteral(" (to read the help, install a CHM viewer, e.g. xchm)") : QString());
    }

    // The opener starts, then ends with a failure: reported then, naming the
    // document; the help's report says what to install.
    void openerThatFailsIsReported_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no program for the type") << 4 << "no program is set up to show it";
        QTest::newRow("a tool missing") << 3 << "no program is set up to show it";
        QTest::newRow("no such file") << 2 << "the file does not exist";
        QTest::newRow("other") << 1 << "the desktop's opener (xdg-open) failed with exit status 1";
    }

    void openerThatFailsIsReported()
    {
        QFETCH(int, status);
        QFETCH(QString, reason);
        useOpener("exit " + QByteArray::number(status) + "\n");
        uitest::writeBytes(path("egold.chm"), "help");
        uitest::writeBytes(path("tollendarinflash.pdf"), "%PDF-1.4");
        form->menuItem9->trigger();
        QTRY_COMPARE(uitest::reports().size(), 1);
        QCOMPARE(uitest::reports()[0],
                 QStringLiteral("Help > Contents failed.\n\nCould not open %1: %2 (to read the help, install a CHM "
                                "viewer, e.g. xchm)")
                     .arg(native("egold.chm"), reason));
        form->menuItem10->trigger();
        QTRY_COMPARE(uitest::reports().size(), 2);
        QCOMPARE(uitest::reports()[1],
                 QStringLiteral("Help > How do I use my button in Macromedia Flash? failed.\n\nCould not open %1: %2")
                     .arg(native("tollendarinflash.pdf"), reason));
        form->But_Name->setEditText(QStringLiteral("egold1.jpg"));
        createButton(path("out/late"));
        QTRY_COMPARE(uitest::reports().size(), 3);
        QCOMPARE(uitest::reports()[2], QStringLiteral("Create Button failed.\n\nCould not open %1: %2")
                                           .arg(native("out/demobutton.htm"), reason));
        QVERIFY(QFile::exists(path("out/late.swf"))); // what was written stays
    }

    // A viewer that keeps running: the window goes on meanwhile, and neither
    // its end nor the window's closing is reported or stops it.
    void openerThatKeepsRunning()
    {
        const QString started = path("started"), stop = path("stop");
        // Up to 20 s, or until the test leaves the stop file.
        useOpener("echo $$ > '" + QFile::encodeName(started) + "'\n"
                  "i=0; while [ ! -e '" + QFile::encodeName(stop) + "' ] && [ $i -lt 200 ]; do /bin/sleep 0.1; i=$((i+1)); done\n"
                  "exit 0\n");
        uitest::writeBytes(path("egold.chm"), "help");
        form->menuItem9->trigger(); // returns at once
        QTRY_VERIFY(!uitest::readAll(started).trimmed().isEmpty());
        const pid_t viewer = pid_t(uitest::readAll(started).trimmed().toLongLong());
        QCOMPARE(::kill(viewer, 0), 0); // still running

        // The window answers.
        QTest::keyClicks(form->productname, QStringLiteral("Shop"));
        QCOMPARE(form->productname->text(), QStringLiteral("Shop"));
        form->comboBox2->setCurrentIndex(1);
        QCOMPARE(form->tax->text(), QStringLiteral("1"));
        UITEST_NO_REPORTS();

        form.reset(); // closing the window leaves the viewer alone
        QCOMPARE(::kill(viewer, 0), 0);
        uitest::writeBytes(stop, "");
        QTRY_VERIFY(::kill(viewer, 0) != 0);
        UITEST_NO_REPORTS();
    }
#endif

    // A dark desktop theme does not reach the form: its texts stay dark on
    // the light parchment, whether the theme comes before or after the window.
    void darkDesktopTheme_data()
    {
        QTest::addColumn<bool>("themeFirst");
        QTest::newRow("theme set before the window") << true;
        QTest::newRow("theme changed while it shows") << false;
    }

    void darkDesktopTheme()
    {
        QFETCH(bool, themeFirst);
        const QPalette desktop = QApplication::palette();
        const auto restore = qScopeGuard([desktop] { QApplication::setPalette(desktop); });
        if (themeFirst) {
            form.reset();
            QApplication::setPalette(darkPalette());
            uitest::showForm(form);
        } else {
            QApplication::setPalette(darkPalette());
        }
        QTRY_VERIFY(QApplication::palette().color(QPalette::WindowText).lightness() > 200);
        // Every widget has heard of the change.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        const int background = meanLightness(form->canvas);
        QVERIFY2(background > 150, qPrintable(QString::number(background)));
        for (QLabel *label : form->findChildren<QLabel *>()) {
            if (!label->isVisible() || label->text().isEmpty())
                continue;
            const int text = label->palette().color(label->foregroundRole()).lightness();
            QVERIFY2(background - text > 100, qPrintable(label->objectName()));
        }
        for (QWidget *box : {static_cast<QWidget *>(form->productname), static_cast<QWidget *>(form->comboBox1)})
            QVERIFY(box->palette().color(QPalette::Base).lightness() > 200);
        for (QMenu *menu : form->mainMenu1->findChildren<QMenu *>())
            QVERIFY2(menu->palette().color(QPalette::Window).lightness() > 200 &&
                         menu->palette().color(QPalette::WindowText).lightness() < 100,
                     qPrintable(menu->objectName()));
    }

    // Enter and Space both press the focused picture button.
    void keysPressTheFocusedButton_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        for (const auto &[button, dialog] : {std::pair{"button1", "saveFileDialog2"}, std::pair{"button2", "openFileDialog2"},
                                             std::pair{"ButtonSWFBackColor", "colorDialog"}}) {
            QTest::addRow("%s Enter", button) << button << dialog << int(Qt::Key_Return) << int(Qt::NoModifier);
            QTest::addRow("%s keypad Enter", button) << button << dialog << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
            QTest::addRow("%s Space", button) << button << dialog << int(Qt::Key_Space) << int(Qt::NoModifier);
        }
    }

    void keysPressTheFocusedButton()
    {
        QFETCH(QString, button);
        QFETCH(QString, dialog);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        auto *pressed = form->findChild<QAbstractButton *>(button);
        QVERIFY(pressed);
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        pressed->setFocus();
        QTRY_VERIFY(pressed->hasFocus());
        bool shown = false;
        uitest::whenShown<QDialog>(dialog, [&](QDialog *opened) {
            shown = true;
            opened->reject();
        });
        QTest::keyClick(pressed, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(shown);
        UITEST_NO_REPORTS();
    }

    // The focus mark on a picture button shows on its orange: dark and light
    // dots around the caption where the unfocused button has neither.
    void focusMarkIsVisible()
    {
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        for (QAbstractButton *button : {static_cast<QAbstractButton *>(form->button1),
                                        static_cast<QAbstractButton *>(form->button2),
                                        static_cast<QAbstractButton *>(form->ButtonSWFBackColor)}) {
            form->productname->setFocus();
            QTRY_VERIFY(!button->hasFocus());
            const QImage plain = button->grab().toImage();
            button->setFocus();
            QTRY_VERIFY(button->hasFocus());
            const QImage marked = button->grab().toImage();
            QCOMPARE(marked.size(), plain.size());
            // The ring three pixels in: its top and bottom rows.
            int dark = 0, light = 0, ring = 0;
            for (int x = 4; x < marked.width() - 4; ++x) {
                for (const int y : {3, marked.height() - 4}) {
                    ++ring;
                    const QColor was = plain.pixelColor(x, y), now = marked.pixelColor(x, y);
                    if (now == was)
                        continue;
                    dark += now.lightness() < 60;
                    light += now.lightness() > 200;
                }
            }
            QVERIFY2(dark >= ring / 4 && light >= ring / 4,
                     qPrintable(QStringLiteral("%1: %2 dark, %3 light of %4").arg(button->objectName()).arg(dark).arg(light).arg(ring)));
        }
    }

    // The drop-down menus use the form's font, as the menu bar does.
    void menusUseTheFormsFont()
    {
        const QFontInfo form_(form->font());
        QCOMPARE(QFontInfo(form->mainMenu1->font()).pixelSize(), form_.pixelSize());
        QCOMPARE(QFontInfo(form->mainMenu1->font()).family(), form_.family());
        const QList<QMenu *> menus = form->mainMenu1->findChildren<QMenu *>();
        QCOMPARE(menus.size(), 2);
        for (QMenu *menu : menus) {
            form->mainMenu1->setActiveAction(menu->menuAction());
            QTRY_VERIFY(menu->isVisible());
            QCOMPARE(QFontInfo(menu->font()).pixelSize(), form_.pixelSize());
            QCOMPARE(QFontInfo(menu->font()).family(), form_.family());
            QCOMPARE(menu->font().bold(), form->font().bold());
            menu->hide();
        }
    }

    // The picture was edited in another program after it was shown: the
    // movie's stage, its bitmap and the preview all take its new size.
    void pictureEditedAfterItWasShown()
    {
        form->But_Name->setEditText(QStringLiteral("egold1.jpg"));
        QCOMPARE(form->pictureBox2->size(), QSize(48, 24));
        const QDateTime shown = QFileInfo(path("egold1.jpg")).lastModified();
        uitest::writeJpeg(path("egold1.jpg"), 60, 30, QColor(10, 200, 90));
        QFile edited(path("egold1.jpg"));
        QVERIFY(edited.open(QIODevice::ReadWrite));
        QVERIFY(edited.setFileTime(shown.addSecs(5), QFileDevice::FileModificationTime));
        edited.close();
        createButton(path("out/edited"));
        UITEST_NO_REPORTS();
        const swftest::Movie movie = swftest::readMovie(uitest::readAll(path("out/edited.swf")));
        QVERIFY2(movie.ok, qPrintable(movie.problem));
        QCOMPARE(movie.widthTwips(), 60 * 20);
        QCOMPARE(movie.heightTwips(), 30 * 20);
        QCOMPARE(form->pictureBox2->size(), QSize(60, 30));
    }
};

QTEST_MAIN(Form1Desktop)
#include "tst_form1_desktop.moc"
