#include "winmain.h"
#include "ui/errorreport.h"


int main(int argc, char *argv[])
{
    tollendar::Application application(argc, argv);
    return tollendar::WinMain(nullptr, nullptr, nullptr, 1);
}
