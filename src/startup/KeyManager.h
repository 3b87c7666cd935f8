#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

// Brings up the native services in their fixed order, then runs the start-up callback. A
// service that fails, or an error from the callback's immediate work, ends the app with 666.
class KeyManager : public QObject {
    Q_OBJECT
public:
    static constexpr int EXIT_SERVICES_FAILED = 666;
    // The order is fixed: push needs its cloud back end, dialogs need the application service.
    static const QStringList SERVICES;

    static KeyManager& instance();

    // False when the app is exiting.
    bool init(std::function<void()> callback);

signals:
    // After the callback, whether or not the disk check passed: the push service starts.
    void pushServiceStarting();

private:
    bool initServices();

    std::function<void()> callback_;
};
