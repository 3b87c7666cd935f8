#pragma once

#include "platform/NativeWebView.h" // HTMLView.h holds a QPointer to it
#include "bridge/HTMLView.h"
#include "core/Json.h"
#include "platform/PushService.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// Registration for notifications, the topics the device is subscribed to, the first-run
// message-center sheet, and what a tapped notification opens.
class PushNotificationService : public QObject {
    Q_OBJECT
public:
    static constexpr const char* CATEGORY = "INVITE_CATEGORY";
    static constexpr int MESSAGE_CENTER_DELAY_MS = 1000;

    PushNotificationService() = default;
    static PushNotificationService& instance();

    // Configures the push service and asks it to register; senderId defaults to the build's.
    void init();
    void init(const QString& senderId);

    // The application data's "pushnotificationtopics": [{"topic", "defaulttopic"}].
    void setAvailableTopics(const Json& topics);
    // One member per available topic: whether the device is subscribed to it.
    Json getTopicStates() const;
    // Topic name → truth value; names outside the available topics are passed on as well.
    void updateTopicStates(const Json& states);
    void topicState(const QString& topic, bool on);
    void subscribeDefault();
    // The first-run opt-in: topics to their defaults, the sheet a second later, the user record marked.
    void pushCheck();
    void messageCenterInfo();
    void openSettings();
    bool authed() const;
    QString deviceToken() const { return deviceToken_; }

    std::optional<HTMLView::Target> actionData() const { return actionData_; }
    void setActionData(std::optional<HTMLView::Target> target) { actionData_ = std::move(target); }
    std::optional<HTMLView::Target> takeActionData() { return std::exchange(actionData_, std::nullopt); }

    // A tapped notification's payload text, as the push service delivers it.
    void notificationSelected(const QString& payload);

private:
    void onRegistration(PushService::Registration event);
    void loadSubscribedTopics();
    void topicListAnswered(quint64 generation, const QByteArray& body);
    void showTarget(const QString& view, const QString& target);
    void showTab(const QString& target);
    void onSheetClosed(int button);

    bool initCalled_ = false;
    QString deviceToken_;
    Json availableTopics_ = Json::array();
    QStringList topicNames_;
    QSet<QString> subscribed_;
    bool authorised_ = false;
    std::optional<HTMLView::Target> actionData_;
    quint64 topicListGeneration_ = 0; // an answer for an older token is dropped
    bool sheetOpen_ = false;
};
