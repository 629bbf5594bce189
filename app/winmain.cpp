#include "app/winmain.h"

#include "ui/errorreport.h"
#include "ui/form1.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

#ifdef Q_OS_WIN
#include <objbase.h>
#endif

namespace tollendar {

int WinMain(void *, void *, const char *, int)
{
#ifdef Q_OS_WIN
    // The only thread is a single-threaded apartment, as the shell dialogs expect.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
#endif
    Form1 window;
    if (quitRequested())
        return 0; // the user chose Quit in a report while the window was loading
    window.show();
    // For the start-up benchmark: report the shown window and end.
    if (qEnvironmentVariableIsSet("TOLLENDAR_EXIT_WHEN_SHOWN")) {
        QTimer::singleShot(0, [] {
            std::puts("shown");
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    }
    QApplication::exec();
    return 0;
}

} // namespace tollendar
