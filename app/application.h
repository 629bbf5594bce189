#pragma once

#include <QApplication>

namespace tollendar {

// Last line of defence for anything that escapes a handler while Qt
// delivers an event: it is reported, and the program goes on.
class Application : public QApplication {
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace tollendar
