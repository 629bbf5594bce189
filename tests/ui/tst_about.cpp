// The About box, and the main window's Help > About and closing.
#include "tests/ui/uitest.h"

#include "ui/about.h"
#include "ui/layoutscale.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using tollendar::about;
using tollendar::Form1;
using tollendar::LayoutScale;

// Checks the about box alone and as the main window opens it. The tests of a lone box build one on
// the stack and compare its labels, colours and fonts. The two that use Form1 trigger menuItem7
// and then look for the boxes among the application's top-level widgets, since a box opened that
// way has no parent to search from. The tests run in a temporary current directory, entered before
// the first one and left after the last.
class AboutBox : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    QString startFolder;

    // Hidden boxes are skipped, so a box that was closed but still waits for its deletion no
    // longer counts.
    static QList<about *> openBoxes()
    {
        QList<about *> boxes;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<about *>(widget); box && box->isVisible())
                boxes << box;
        return boxes;
    }

private slots:
    void initTestCase()
    {
        // Has to be read before the next line changes it, or cleanupTestCase would have nowhere to
        // return to.
        startFolder = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder.path()));
        uitest::watchReports();
    }

    // folder deletes its directory when the test object is destroyed, and some platforms refuse to
    // remove a directory that is still current.
    void cleanupTestCase() { QDir::setCurrent(startFolder); }

    void layout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("base");
        QTest::newRow("label1") << "label1" << "Tollendar" << QRect(24, 16, 296, 48);
        QTest::newRow("label6") << "label6" << "Version 1.1" << QRect(112, 72, 100, 23);
        QTest::newRow("label2") << "label2" << "Copyright \u00A9 2026 Tollendar. All rights reserved."
                                << QRect(8, 224, 352, 40);
    }

    void layout()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QRect, base);
        const LayoutScale &s = LayoutScale::measured();
        about box;
        auto *label = box.findChild<QLabel *>(name);
        QVERIFY(label);
        QCOMPARE(label->text(), text);
        // The rows hold unscaled positions, so the expected rectangle goes through the same
        // LayoutScale instead of being compared raw.
        QCOMPARE(label->geometry(), s.rect(base.x(), base.y(), base.width(), base.height()));
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
        // The labels show the window's Khaki behind their text.
        QVERIFY(!label->autoFillBackground());
    }

    void window()
    {
        about box;
        QCOMPARE(box.windowTitle(), QStringLiteral("about"));
        QCOMPARE(box.size(), LayoutScale::measured().size(376, 278));
        QCOMPARE(box.palette().color(QPalette::Window), QColor(240, 230, 140));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const QImage shot = box.grab().toImage();
        // Two opposite corners, each two pixels in from the edge: the last column is width - 1, so
        // width - 3 mirrors 2.
        QCOMPARE(shot.pixelColor(2, 2), QColor(240, 230, 140));
        QCOMPARE(shot.pixelColor(shot.width() - 3, shot.height() - 3), QColor(240, 230, 140));
    }

    void fonts()
    {
        about box;
        QCOMPARE(box.label1->font().pointSizeF(), 14.0);
        QVERIFY(box.label1->font().bold());
        QCOMPARE(box.label1->alignment(), Qt::AlignCenter);
        QCOMPARE(box.label6->font().pointSizeF(), 8.25);
        QVERIFY(!box.label6->font().bold());
        QVERIFY(!box.label2->font().bold());
        QCOMPARE(box.label6->alignment(), Qt::AlignLeft | Qt::AlignTop);
    }

    void threeBoxesAndTheWindowStillTakesInput()
    {
        Form1 form{QString()};
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // A second trigger must open another box, not bring the first one forward.
        for (int i = 0; i < 3; ++i)
            form.menuItem7->trigger();
        UITEST_NO_REPORTS();
        const QList<about *> boxes = openBoxes();
        QCOMPARE(boxes.size(), 3);
        for (about *box : boxes) {
            QVERIFY(box->parentWidget() == nullptr); // unowned
            QVERIFY(!box->isModal());
            QVERIFY(box->testAttribute(Qt::WA_DeleteOnClose));
        }
        // With no modal widget active, the main window is free to take the typing below.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        form.productname->setFocus();
        QTest::keyClicks(form.productname, QStringLiteral("typed"));
        QCOMPARE(form.productname->text(), QStringLiteral("typed"));
        // Closing one box releases it and leaves the others.
        QPointer<about> first = boxes[0];
        first->close();
        // WA_DeleteOnClose deletes through the event loop, so the check has to keep the loop
        // running until the QPointer turns null.
        QTRY_VERIFY(first.isNull());
        QCOMPARE(openBoxes().size(), 2);
        form.close();
    }

    void closingTheMainWindowEndsTheBoxes()
    {
        auto form = std::make_unique<Form1>(QString());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->menuItem7->trigger();
        form->menuItem7->trigger();
        QCOMPARE(openBoxes().size(), 2);
        form->close();
        QVERIFY(!form->isVisible());
        // No event loop runs between close() and this count, so the boxes must be gone from view
        // by the time close() returns.
        QCOMPARE(openBoxes().size(), 0);
        // With no window left open, the event loop of a running program ends.
        QVERIFY(QGuiApplication::quitOnLastWindowClosed());
        for (QWidget *widget : QApplication::topLevelWidgets())
            QVERIFY2(!widget->isVisible(), qPrintable(widget->objectName()));
    }
};

QTEST_MAIN(AboutBox)
#include "tst_about.moc"
