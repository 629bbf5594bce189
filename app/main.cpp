#include "app/application.h"
#include "app/winmain.h"


int main(int argc, char *argv[])
{
    tollendar::Application application(argc, argv);
    return tollendar::WinMain(nullptr, nullptr, nullptr, 1);
}
