#pragma once

#include "platform/NativeApplication.h"

// The desktop's application object: the window system's active state stands in for the
// mobile system's activation events.
class DesktopApplication : public NativeApplication {
    Q_OBJECT
public:
    DesktopApplication();

    bool initService(const QString& name) override;
    void exit(int code) override;
};
