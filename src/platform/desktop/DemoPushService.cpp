/*
 * Registers with the demo server, keeps the token it hands back and then polls that server for
 * notifications. A successful registration stores the token, sends the queued topic changes and
 * arms the first poll; after that the handling of each poll's reply arms the next one. Payloads
 * from a poll go through arrived, which either counts them as tapped or parks them in banners_
 * until the alert is closed. configure has to run before registerDevice, because the request
 * carries the sender id from the settings. Callbacks hold a QPointer, so a reply or timer that
 * outlives the service does nothing.
 */
#include "platform/desktop/DemoPushService.h"

#include "core/HttpClient.h"
#include "core/Json.h"
#include "core/LanguageManager.h"
#include "platform/Dialogs.h"
#include "platform/desktop/StdoutLine.h"

#include <QPointer>

DemoPushService::DemoPushService(const QUrl& base, bool autoTap, const QString& launchNotification)
    : base_(base), autoTap_(autoTap), launchNotification_(launchNotification)
{
}

void DemoPushService::configure(const Settings& settings)
{
    settings_ = settings;
    // The unique connection lets configure run again without one closed alert being handled twice.
    connect(&Dialogs::instance(), &Dialogs::alertClosed, this, &DemoPushService::onAlertClosed, Qt::UniqueConnection);
    // The payload is moved out of the member below, so a second configure finds it empty and does
    // not deliver it again.
    if (launchNotification_.isEmpty())
        return;
    // The notification that started the app reaches the listeners once they are attached.
    const QString payload = std::exchange(launchNotification_, QString());
    QPointer<DemoPushService> self(this);
    Scheduler::instance().after(0, [self, payload] {
        if (self)
            self->tapped(payload);
    });
}

void DemoPushService::registerDevice()
{
    // One request at a time: a call made while a reply is outstanding is dropped without a signal.
    if (registering_)
        return;
    registering_ = true;
    emit registration(Registration::Registering);
    HttpRequest request = HttpRequest::post(base_.resolved(QUrl("register")),
        {{"senderId", settings_.senderId}, {"token", token_}});
    request.timeoutMs = REQUEST_TIMEOUT_MS;
    QPointer<DemoPushService> self(this);
    HttpClient::instance().send(request, [self](const HttpResponse& r) {
        if (!self)
            return;
        // Cleared before the outcome is signalled, so that a listener can call registerDevice
        // again from its handler.
        self->registering_ = false;
        if (r.ok)
            self->registered(r.body);
        else
            emit self->registration(Registration::Failed);
    });
}

void DemoPushService::registered(const QByteArray& body)
{
    const auto json = JsonText::parse(body);
    const QString token = json ? JsonText::string(*json, "token") : QString();
    if (token.isEmpty()) {
        emit registration(Registration::Error);
        return;
    }
    // Changed means that a different token replaced an existing one: "" to "a" is Succeeded, "a"
    // to "a" is Succeeded, "a" to "b" is Changed.
    const bool changed = !token_.isEmpty() && token != token_;
    token_ = token;
    // Must follow the assignment of token_, since sendTopicChange would put the changes back in
    // the queue while the token is empty.
    flushTopicChanges();
    emit registration(changed ? Registration::Changed : Registration::Succeeded);
    schedulePoll();
}

void DemoPushService::subscribe(const QString& topic) { sendTopicChange(topic, true); }

void DemoPushService::unsubscribe(const QString& topic) { sendTopicChange(topic, false); }

void DemoPushService::sendTopicChange(const QString& topic, bool on)
{
    if (token_.isEmpty()) {
        pendingTopics_.append({topic, on});
        return;
    }
    HttpRequest request = HttpRequest::post(base_.resolved(QUrl(on ? "subscribe" : "unsubscribe")),
        {{"token", token_}, {"topic", topic}});
    request.timeoutMs = REQUEST_TIMEOUT_MS;
    HttpClient::instance().send(request, [](const HttpResponse&) {});
}

void DemoPushService::flushTopicChanges()
{
    // The queue is emptied before the loop, so nothing appended meanwhile can alter the list being
    // walked. Changes go out in the order they were asked for.
    const auto pending = std::exchange(pendingTopics_, {});
    for (const auto& [topic, on] : pending)
        sendTopicChange(topic, on);
}

void DemoPushService::schedulePoll()
{
    // A non-zero id means that a poll is already waiting, so registering again does not arm a
    // second timer.
    if (pollTimer_ != 0)
        return;
    QPointer<DemoPushService> self(this);
    pollTimer_ = Scheduler::instance().after(POLL_INTERVAL_MS, [self] {
        if (!self)
            return;
        // Without this reset schedulePoll would take the spent timer for a waiting one, and
        // polling would stop after the first round.
        self->pollTimer_ = 0;
        self->poll();
    });
}

void DemoPushService::poll()
{
    // Encoding keeps characters of the token from being read as query syntax: "a&b" is sent as
    // "a%26b".
    const QUrl url(base_.resolved(QUrl("poll")).toString() + "?token=" + QString::fromLatin1(QUrl::toPercentEncoding(token_)));
    HttpRequest request = HttpRequest::get(url);
    request.timeoutMs = REQUEST_TIMEOUT_MS;
    QPointer<DemoPushService> self(this);
    HttpClient::instance().send(request, [self](const HttpResponse& r) {
        if (!self)
            return;
        const auto json = r.ok ? JsonText::parse(r.body) : std::nullopt;
        if (json && json->is_object())
            for (const Json& n : json->value("notifications", Json::array()))
                if (n.is_string())
                    self->arrived(JsonText::qt(n.get<std::string>()));
        // Reached after failed and unreadable replies too, so polling goes on. The interval runs
        // from the handling of one reply to the next request.
        self->schedulePoll();
    });
}

void DemoPushService::arrived(const QString& payload)
{
    emit notification(Notification::Received, payload);
    if (autoTap_) {
        Dialogs::instance().toast(bannerText(payload));
        tapped(payload);
        return;
    }
    // All banners share BANNER_ID, so answers are matched to payloads by order alone: the first
    // alert closed takes the oldest payload.
    banners_.append(payload);
    Dialogs::instance().showAlert({BANNER_ID, LanguageManager::key("notification"), bannerText(payload),
        {LanguageManager::key("close"), LanguageManager::key("open")}, false, true});
}

void DemoPushService::onAlertClosed(int id, int button)
{
    // The signal covers other alerts of the app as well, and those must not use up a payload.
    if (id != BANNER_ID || banners_.isEmpty())
        return;
    const QString payload = banners_.takeFirst();
    // Index 1 is "open" in the button list given to showAlert; 0 is "close", which just drops the
    // payload.
    if (button == 1)
        tapped(payload);
}

void DemoPushService::tapped(const QString& payload)
{
    StdoutLine::write({{"event", "notificationTapped"}, {"payload", JsonText::utf8(payload)}});
    emit notification(Notification::Selected, payload);
}

// The first holder object with a title or a body wins. {"aps": {"title": "A", "body": "B"}} gives
// "A: B", and a title alone gives "A"; a holder with neither text is passed over for the next.
QString DemoPushService::bannerText(const QString& payload)
{
    const auto json = JsonText::parse(payload.toUtf8());
    if (!json || !json->is_object())
        return "New notification";
    for (const char* holder : {"notification", "aps", "data"}) {
        const auto it = json->find(holder);
        if (it == json->end() || !it->is_object())
            continue;
        const QString title = JsonText::string(*it, "title"), body = JsonText::string(*it, "body");
        if (!title.isEmpty() || !body.isEmpty())
            return title.isEmpty() ? body : body.isEmpty() ? title : title + ": " + body;
    }
    return "New notification";
}
