// A yardstick for tollendar-make's start: a program that links Qt Core and
// ends at once, or, given any argument, once it has made the application
// object, as tollendar-make does before it reads its arguments.
#include <QCoreApplication>

int main(int argc, char **argv)
{
    if (argc > 1) {
        const QCoreApplication app(argc, argv);
    }
    return 0;
}
