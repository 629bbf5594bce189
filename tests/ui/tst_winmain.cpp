// WinMain in the test's own process: it shows the window and returns 0 once
// the window closes, and a Quit chosen in a report while the window loads
// ends it before anything is shown.
#include "app/application.h"
#include "app/winmain.h"
#include "tests/ui/uitest.h"

#include <QtTest>

namespace {

// Notes every main window that is shown and closes it, so that WinMain's
// message loop ends whatever WinMain does.
class ShownWindows : public QObject {
public:
    QStringList shown;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *form = qobject_cast<tollendar::Form1 *>(watched)) {
                shown << form->windowTitle();
                QTimer::singleShot(0, form, &QWidget::close);
            }
        }
        return false;
    }
};

} // namespace

class WinMainTest : public QObject {
    Q_OBJECT

    ShownWindows windows;
    std::unique_ptr<QTemporaryDir> folder;
    QString startFolder;

private slots:
    void initTestCase()
    {
        startFolder = QDir::currentPath();
        qApp->installEventFilter(&windows);
    }

    void cleanupTestCase()
    {
        qApp->removeEventFilter(&windows);
        QDir::setCurrent(startFolder);
    }

    // The folder started in, which WinMain's window takes for the program folder.
    void init()
    {
        windows.shown.clear();
        uitest::makePictureFolder(folder);
    }

    void cleanup()
    {
        QDir::setCurrent(startFolder);
        folder.reset();
    }

    void showsTheWindowAndReturnsZeroOnceClosed()
    {
        uitest::watchReports();
        QCOMPARE(tollendar::WinMain(nullptr, nullptr, nullptr, 1), 0);
        UITEST_NO_REPORTS();
        QCOMPARE(windows.shown, QStringList{"Tollendar"});
    }

    // Last: a Quit once chosen stays chosen for the rest of the process.
    void quitDuringTheLoadShowsNoWindow()
    {
        const QString picture = QDir::current().filePath(QStringLiteral("broken.jpg"));
        uitest::writeBytes(picture, "no picture");
        uitest::writeBytes(QStringLiteral("defaults.tnd"), "p\r\ne\r\nr\r\nPOST\r\nc\r\nGET\r\ni\r\nbroken.jpg\r\n");
        tollendar::setErrorReportHook({}); // the real box, and its Quit button
        QString report;
        uitest::whenShown<QMessageBox>(QStringLiteral("errorReport"), [&](QMessageBox *box) {
            report = box->text();
            uitest::clickChild(box, QStringLiteral("quitButton"));
        });
        QCOMPARE(tollendar::WinMain(nullptr, nullptr, nullptr, 1), 0);
        QVERIFY2(report.startsWith(QStringLiteral("Start-up failed.")), qPrintable(report));
        QVERIFY2(report.contains(QDir::toNativeSeparators(picture)), qPrintable(report));
        QVERIFY(tollendar::quitRequested());
        QCOMPARE(windows.shown, QStringList());
    }
};

int main(int argc, char *argv[])
{
    tollendar::Application application(argc, argv); // as the program's main makes it
    WinMainTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_winmain.moc"
