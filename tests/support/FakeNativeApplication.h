#pragma once

#include "platform/NativeApplication.h"

#include <QStringList>

// Records the services brought up and the exit asked for; a test can fail one service.
class FakeNativeApplication : public NativeApplication {
    Q_OBJECT
public:
    bool initService(const QString& name) override
    {
        started.append(name);
        if (name == throwing)
            throw std::runtime_error("service error");
        return name != failing;
    }
    void exit(int code) override { exitCode = code; }

    void activate() { emit activated(); }
    void deactivate() { emit deactivated(); }

    QStringList started;
    QString failing;
    QString throwing;
    int exitCode = -1; // -1: no exit asked for
};
