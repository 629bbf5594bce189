// The error report: handlers end on an error, the report names what failed,
// and nothing escapes into Qt.
#include "app/application.h"
#include "tests/ui/uitest.h"

#include "io/error.h"

#include <QtTest>

namespace {

// Fails while Qt delivers an event to it.
class Throwing : public QObject {
public:
    // Throws for QEvent::User alone. Other types, such as the User + 1 sent later, take the normal
    // path through QObject.
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::User)
            throw tollendar::Error(QStringLiteral("Could not write /m/b.swf: Permission denied"));
        return QObject::event(event);
    }
};

} // namespace

// Follows an error by three routes: through guarded() around a handler, through the application's
// delivery of an event, and through reportError() with the real box on screen. Qt Test runs the
// slots in the order they are declared, so quitRequested() is checked to be false before the last
// test makes it true.
class ErrorGuard : public QObject {
    Q_OBJECT

private slots:
    // Each test has to start with an empty list, because the tests compare reports() as a whole or
    // by its size.
    void init() { uitest::watchReports(); }

    void guardedEndsTheHandlerAndReports()
    {
        QStringList steps;
        tollendar::guarded(QStringLiteral("Create Button"), [&] {
            steps << "before";
            throw tollendar::Error(QStringLiteral("Could not write /m/b.swf: Permission denied"));
            steps << "after";
        });
        // The throw left the lambda at once, so "after" was never added, and guarded() itself
        // returned normally.
        QCOMPARE(steps, QStringList{"before"});
        QCOMPARE(uitest::reports(),
                 QStringList{"Create Button failed.\n\nCould not write /m/b.swf: Permission denied"});
    }

    void guardedCatchesOtherErrorsToo()
    {
        // Not a tollendar::Error, so the report takes its wording from what().
        tollendar::guarded(QStringLiteral("File > Open"), [] { throw std::runtime_error("bad_alloc or the like"); });
        QCOMPARE(uitest::reports(), QStringList{"File > Open failed.\n\nbad_alloc or the like"});
    }

    // Not Qt's or the library's "std::bad_alloc": what happened, in words.
    void guardedSaysWhenMemoryRanOut()
    {
        tollendar::guarded(QStringLiteral("Create Button"), [] { throw std::bad_alloc(); });
        QCOMPARE(uitest::reports(), QStringList{"Create Button failed.\n\nnot enough memory to finish it"});
    }

    void guardedRunsAHandlerThatWorks()
    {
        int runs = 0;
        tollendar::guarded(QStringLiteral("New"), [&] { ++runs; });
        QCOMPARE(runs, 1);
        UITEST_NO_REPORTS();
    }

    // The application's last line of defence: an error while Qt delivers an event.
    void notifyCatchesWhatEscapesAnEvent()
    {
        Throwing receiver;
        QEvent event(QEvent::User);
        // sendEvent() passes through notify() of the application object. An event whose receiver
        // threw counts as not handled, hence false.
        const bool handled = QCoreApplication::sendEvent(&receiver, &event);
        QVERIFY(!handled);
        QCOMPARE(uitest::reports().size(), 1);
        QVERIFY(uitest::reports()[0].endsWith("Could not write /m/b.swf: Permission denied"));
        // Events go on being delivered.
        QEvent other(QEvent::Type(QEvent::User + 1));
        QCoreApplication::sendEvent(&receiver, &other);
        QCOMPARE(uitest::reports().size(), 1);
    }

    void theBoxOffersContinueAndQuit()
    {
        // Without a hook, reportError() shows its message box.
        tollendar::setErrorReportHook({});
        QString title;
        QString text;
        QStringList buttons;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // Armed before reportError(), which does not return until the box is answered. The values
        // are copied out here because the box is not available afterwards.
        uitest::whenShown<QMessageBox>(QStringLiteral("errorReport"), [&](QMessageBox *box) {
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            for (QAbstractButton *button : box->buttons())
                buttons << button->text();
            QVERIFY(box->isModal());
            uitest::clickChild(box, QStringLiteral("continueButton"));
        });
        tollendar::reportError(QStringLiteral("Change"), QStringLiteral("Could not do it"));
        QCOMPARE(title, QStringLiteral("Tollendar"));
        QCOMPARE(text, QStringLiteral("Change failed.\n\nCould not do it"));
        QCOMPARE(icon, QMessageBox::Critical);
        // Sorted so that the check does not depend on the order in which buttons() lists them.
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"Continue", "Quit"}));
        QVERIFY(!tollendar::quitRequested());
    }

    // Quit closes every window, and a window not shown yet is never shown.
    void quitClosesEverything()
    {
        tollendar::setErrorReportHook({});
        // A plain widget that nothing else here refers to, so its closing shows that Quit reaches
        // any open window.
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        uitest::whenShown<QMessageBox>(QStringLiteral("errorReport"), [](QMessageBox *box) {
            uitest::clickChild(box, QStringLiteral("quitButton"));
        });
        tollendar::reportError(QStringLiteral("Start-up"), QStringLiteral("Could not read defaults.tnd"));
        QVERIFY(!window.isVisible());
        QVERIFY(tollendar::quitRequested());
    }
};

// Written out instead of QTEST_MAIN, which would create a plain QApplication: the event test needs
// the notify() of tollendar::Application.
int main(int argc, char *argv[])
{
    tollendar::Application application(argc, argv);
    ErrorGuard test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_errorguard.moc"
