#pragma once

#include <QGuiApplication>

#include <exception>
#include <functional>

// The Qt application of the desktop host. An exception that escapes an event handler is caught
// here, at the event loop, handed to the uncaught-error hook, and the loop goes on.
class TarvelApplication : public QGuiApplication {
    Q_OBJECT
public:
    TarvelApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    std::function<void(std::exception_ptr)> uncaught;
};
