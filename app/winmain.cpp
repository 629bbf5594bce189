#include "app/winmain.h"

#include "ui/form1.h"

#include <QApplication>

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
    window.show();
    QApplication::exec();
    return 0;
}

} // namespace tollendar
