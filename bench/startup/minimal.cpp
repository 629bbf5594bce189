// The yardsticks for tollendar's start-up, shown the same way:
//   startup-minimal        an empty main window
//   startup-minimal menu   a main window with a menu bar and one label,
//                          the least a main window of a program shows
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>

#include <cstring>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QMainWindow window;
    if (argc > 1 && std::strcmp(argv[1], "menu") == 0) {
        window.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("E&xit"));
        window.setCentralWidget(new QLabel(QStringLiteral("Minimal")));
    }
    window.resize(720, 600);
    window.show();
    return QApplication::exec();
}
