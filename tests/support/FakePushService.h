#pragma once

#include "platform/PushService.h"

#include <QStringList>

// Records what the app asks of the push service; tests raise its events themselves.
class FakePushService : public PushService {
    Q_OBJECT
public:
    void configure(const Settings& s) override { configured = s; }
    void registerDevice() override { ++registrations; }
    QString token() const override { return currentToken; }
    void subscribe(const QString& topic) override { requests.append("+" + topic); }
    void unsubscribe(const QString& topic) override { requests.append("-" + topic); }
    bool authorised() const override { return systemAuthorised; }
    bool canOpenSettings() const override { return settingsAvailable; }
    void openSettings() override { ++settingsOpened; }

    // The service reports a registration with this token.
    void registerAs(const QString& token, Registration event = Registration::Succeeded)
    {
        currentToken = token;
        emit registration(event);
    }
    void tap(const QString& payload) { emit notification(Notification::Selected, payload); }

    Settings configured;
    int registrations = 0;
    QString currentToken;
    QStringList requests; // "+topic" subscribed, "-topic" unsubscribed, in order
    bool systemAuthorised = false;
    bool settingsAvailable = false;
    int settingsOpened = 0;
};
