#include "platform/desktop/DesktopApplication.h"

#include "platform/desktop/StdoutLine.h"

#include <QGuiApplication>

DesktopApplication::DesktopApplication()
{
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            emit activated();
        else if (state == Qt::ApplicationInactive || state == Qt::ApplicationSuspended)
            emit deactivated();
    });
}

// The desktop's services are the adapters already in the context and Qt itself; the platform
// plugin that Qt brought up at start stands for the core of them.
bool DesktopApplication::initService(const QString&) { return qGuiApp != nullptr; }

// A process status keeps only the low eight bits (666 arrives as 154), so the full code is
// also reported on stdout.
void DesktopApplication::exit(int code)
{
    StdoutLine::write({{"event", "exit"}, {"code", code}});
    QCoreApplication::exit(code);
}
