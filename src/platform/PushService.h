#pragma once

#include <QList>
#include <QObject>
#include <QString>

// The mobile system's push-notification service, with Firebase Cloud Messaging behind it.
class PushService : public QObject {
    Q_OBJECT
public:
    struct Action {
        QString title;
        QString identifier;
        bool foreground = false;  // brings the app to the front
        bool destructive = false; // shown as destructive
    };
    struct Category {
        QString identifier;
        QList<Action> actions;
    };
    struct Settings {
        QString senderId; // the cloud-messaging project's sender id
        bool sandbox = true;
        bool showInForeground = true;
        QList<Category> categories;
    };
    enum class Registration { Succeeded, Changed, Failed, Registering, Unregistered, Error };
    enum class Notification { Received, Selected, ActionChosen, GroupSelected };

    static PushService& instance();

    virtual void configure(const Settings& settings) = 0;
    virtual void registerDevice() = 0;
    virtual QString token() const = 0;
    virtual void subscribe(const QString& topic) = 0;
    virtual void unsubscribe(const QString& topic) = 0;
    // Whether the system reports the app as authorised to show notifications.
    virtual bool authorised() const = 0;
    virtual bool canOpenSettings() const = 0;
    virtual void openSettings() = 0;

signals:
    void authorisationChanged();
    void registration(PushService::Registration event);
    // payload: the notification's JSON text as the system delivers it.
    void notification(PushService::Notification event, const QString& payload);
};
