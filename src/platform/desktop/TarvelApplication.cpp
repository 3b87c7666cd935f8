#include "platform/desktop/TarvelApplication.h"

TarvelApplication::TarvelApplication(int& argc, char** argv) : QGuiApplication(argc, argv) {}

bool TarvelApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QGuiApplication::notify(receiver, event);
    } catch (...) {
        if (uncaught)
            uncaught(std::current_exception());
        return true; // handled: the platform's default reaction never ends the app
    }
}
