#pragma once

#include <QObject>
#include <QString>

// The mobile system's application object: the native services to bring up at start, the
// activation events, and the way out with an exit code.
class NativeApplication : public QObject {
    Q_OBJECT
public:
    static NativeApplication& instance();

    // Brings up one native service (names: KeyManager::SERVICES). False, or an exception, when it
    // cannot be used.
    virtual bool initService(const QString& name) = 0;
    // Ends the process with code once the current event has been handled.
    virtual void exit(int code) = 0;

signals:
    void activated();   // the app came to the front
    void deactivated(); // the app went to the background
};
