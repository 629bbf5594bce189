#include "app/winmain.h"

#include "app/apartment.h"
#include "ui/errorreport.h"
#include "ui/form1.h"

#include <QApplication>

namespace tollendar {

int WinMain(void *, void *, const char *, int)
{
    enterSingleThreadedApartment(); // the window's thread is the only one
    Form1 window;
    if (quitRequested())
        return 0; // the user chose Quit in a report while the window was loading
    window.show();
    QApplication::exec();
    return 0;
}

} // namespace tollendar
