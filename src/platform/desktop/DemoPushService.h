#pragma once

#include "platform/PushService.h"
#include "platform/Scheduler.h"

#include <QList>
#include <QPair>
#include <QUrl>

// The push service on the desktop: the demo server's cloud-messaging stand-in (base: its
// "/fcm/" address). It registers for a token, passes topic changes on (queued until a token
// exists, as the mobile SDKs do), and polls for notifications. A notification shows as an
// in-app banner; tapping it selects it. With autoTap (headless) the banner is a toast line and
// counts as tapped at once.
class DemoPushService : public PushService {
    Q_OBJECT
public:
    static constexpr int POLL_INTERVAL_MS = 1000;
    static constexpr int REQUEST_TIMEOUT_MS = 5000;
    static constexpr int BANNER_ID = 7001; // the banner's alert id in a window

    DemoPushService(const QUrl& base, bool autoTap, const QString& launchNotification = {});

    void configure(const Settings& settings) override;
    void registerDevice() override;
    QString token() const override { return token_; }
    void subscribe(const QString& topic) override;
    void unsubscribe(const QString& topic) override;
    bool authorised() const override { return !token_.isEmpty(); }
    bool canOpenSettings() const override { return false; }
    void openSettings() override {}

private:
    void registered(const QByteArray& body);
    void sendTopicChange(const QString& topic, bool on);
    void flushTopicChanges();
    void schedulePoll();
    void poll();
    void arrived(const QString& payload);
    void onAlertClosed(int id, int button);
    void tapped(const QString& payload); // also one line on stdout
    static QString bannerText(const QString& payload);

    QUrl base_;
    bool autoTap_;
    QString launchNotification_;
    Settings settings_;
    QString token_;
    QList<QPair<QString, bool>> pendingTopics_;
    QList<QString> banners_; // payloads of banners shown in the window and not yet closed
    Scheduler::TimerId pollTimer_ = 0;
    bool registering_ = false;
};
