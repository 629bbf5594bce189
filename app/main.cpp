/*
 * Checks for a display before the application object is constructed, since Qt could abort there,
 * then lets WinMain's result become the exit code.
 */
#include "app/application.h"
#include "app/display.h"
#include "app/winmain.h"

#include <cstdio>
#include <optional>

int main(int argc, char *argv[])
{
    if (const std::optional<QString> problem = tollendar::missingDisplay(argc, argv)) {
        std::fprintf(stderr, "%s\n", problem->toLocal8Bit().constData());
        return 1;
    }
    tollendar::Application application(argc, argv);
    return tollendar::WinMain(nullptr, nullptr, nullptr, 1);
}
