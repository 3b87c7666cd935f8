/*
 * Keeps the device's push topics and turns tapped notifications into pages or tabs. init connects
 * the signals and then registers the device; a successful registration marks the app authorised
 * and asks the proxy for the topics of the device token. That answer, the page's changes and the
 * first-run defaults all meet in subscribed_, which getTopicStates reads against the available
 * topics. setAvailableTopics has to run before pushCheck applies the defaults, or there is nothing
 * to subscribe. A tapped target that finds no page waits in actionData_.
 */
#include "push/PushNotificationService.h"

#include "accounts/UserManager.h"
#include "bridge/WebViewManager.h"
#include "platform/AppContext.h"
#include "core/BuildSettings.h"
#include "core/Configuration.h"
#include "core/EnvironmentData.h"
#include "core/HttpClient.h"
#include "core/LanguageManager.h"
#include "core/Log.h"
#include "core/TarvelConstants.h"
#include "platform/Dialogs.h"
#include "platform/Scheduler.h"
#include "templates/HTMLManager.h"

#include <QPointer>

PushNotificationService& PushNotificationService::instance()
{
    return AppContext::current().get<PushNotificationService>();
}

void PushNotificationService::init() { init(BuildSettings::instance().cloudMessaging.senderId); }

void PushNotificationService::init(const QString& senderId)
{
    // A second run would connect every signal again, and each notification would then be handled
    // twice.
    if (initCalled_)
        return;
    initCalled_ = true;
    PushService& push = PushService::instance();
    PushService::Settings settings;
    settings.senderId = senderId;
    settings.sandbox = true;
    settings.showInForeground = true;
    settings.categories = {{CATEGORY,
        {{"Accept", "ACCEPT_IDENTIFIER", true, false}, {"Delete", "DELETE_IDENTIFIER", false, true}}}};

    // The connections come before configure and registerDevice, so a signal sent during either
    // call is not lost.
    connect(&push, &PushService::authorisationChanged, this, [] { PushService::instance().registerDevice(); });
    connect(&push, &PushService::registration, this, &PushNotificationService::onRegistration);
    connect(&push, &PushService::notification, this, [this](PushService::Notification event, const QString& payload) {
        if (event == PushService::Notification::Selected)
            notificationSelected(payload);
    });
    connect(&Dialogs::instance(), &Dialogs::sheetClosed, this, &PushNotificationService::onSheetClosed);
    WebViewManager::instance().setTargetSource([] { return PushNotificationService::instance().takeActionData(); });

    push.configure(settings);
    push.registerDevice();
}

// ---- registration and the subscribed topics

void PushNotificationService::onRegistration(PushService::Registration event)
{
    if (event != PushService::Registration::Succeeded && event != PushService::Registration::Changed)
        return;
    authorised_ = true;
    loadSubscribedTopics();
}

void PushNotificationService::loadSubscribedTopics()
{
    // Emptied before the request goes out: until a valid answer arrives, topics read as off unless
    // they are switched on in the meantime.
    subscribed_.clear();
    deviceToken_ = PushService::instance().token();
    // Each request takes the next number and carries it to its answer. If request 2 starts while 1
    // is still open, the late answer to 1 no longer matches and is dropped.
    const quint64 generation = ++topicListGeneration_;
    // The token is percent-encoded to stay a single path segment: a:b is sent as a%3Ab.
    const QUrl url(TarvelConstants::instance().PROXY + "topiclistfordevicetoken/"
            + QString::fromLatin1(QUrl::toPercentEncoding(deviceToken_)) + ".json",
        QUrl::StrictMode);
    // The answer may come after this object is gone; the QPointer is null by then and the answer
    // is ignored.
    QPointer<PushNotificationService> self(this);
    HttpClient::instance().send(HttpRequest::get(url), [self, generation](const HttpResponse& r) {
        qCDebug(lcPush).noquote() << "subscribed topics answered:" << Log::outcome(r);
        if (self && r.ok)
            self->topicListAnswered(generation, r.body);
    });
}

void PushNotificationService::topicListAnswered(quint64 generation, const QByteArray& body)
{
    if (generation != topicListGeneration_)
        return;
    const auto json = JsonText::parse(body);
    if (!json || !json->is_object())
        return;
    const auto status = json->find("status");
    if (status == json->end() || !status->is_boolean() || !status->get<bool>())
        return; // "true" or 1 are not a yes
    // The topic names are the keys of this object; their values are not used.
    const Json::json_pointer path("/googleResponse/rel/topics");
    if (!json->contains(path) || !json->at(path).is_object())
        return;
    for (const auto& [name, ignored] : json->at(path).items())
        subscribed_.insert(JsonText::qt(name));
}

// ---- topics

void PushNotificationService::setAvailableTopics(const Json& topics)
{
    // Anything but an array counts as an empty list, so the loops over availableTopics_ need no
    // check of their own.
    availableTopics_ = topics.is_array() ? topics : Json::array();
    topicNames_.clear();
    for (const Json& entry : availableTopics_)
        topicNames_.append(JsonText::string(entry, "topic"));
}

Json PushNotificationService::getTopicStates() const
{
    Json states = Json::object();
    // Only available topics are listed. With news and sport available and news and old subscribed,
    // the result is news true, sport false, and old is left out.
    for (const QString& name : topicNames_)
        states[JsonText::utf8(name)] = subscribed_.contains(name);
    return states;
}

void PushNotificationService::updateTopicStates(const Json& states)
{
    if (!states.is_object())
        return;
    // Numbers count as switches too: 0 is off, anything else on. A value of another type, such as
    // null or a string, leaves its topic as it was.
    for (const auto& [name, value] : states.items()) {
        if (value.is_boolean())
            topicState(JsonText::qt(name), value.get<bool>());
        else if (value.is_number())
            topicState(JsonText::qt(name), value.get<double>() != 0);
    }
}

void PushNotificationService::topicState(const QString& topic, bool on)
{
    // The set follows the request at once; no confirmation is awaited.
    if (on) {
        PushService::instance().subscribe(topic);
        subscribed_.insert(topic);
    } else {
        PushService::instance().unsubscribe(topic);
        subscribed_.remove(topic);
    }
}

void PushNotificationService::subscribeDefault()
{
    for (const Json& entry : availableTopics_) {
        // For an entry that is no object, end() stands in for a flag that was not found, so the
        // next line reads it as off.
        const auto flag = entry.is_object() ? entry.find("defaulttopic") : entry.end();
        // A topic without a true flag is actively unsubscribed, not skipped.
        topicState(JsonText::string(entry, "topic"), flag != entry.end() && flag->is_boolean() && flag->get<bool>());
    }
}

// ---- first-run opt-in and the message center

void PushNotificationService::pushCheck()
{
    UserManager& user = UserManager::instance();
    // Wait for the stored record, or the defaults would be applied again at every start.
    if (!user.recordLoaded()) {
        // The check starts over from the top once the signal comes. The single-shot connection
        // removes itself, so later signals do not repeat it.
        connect(&user, &UserManager::recordLoadedChanged, this, &PushNotificationService::pushCheck,
            Qt::SingleShotConnection);
        return;
    }
    if (user.pushAsked())
        return;
    subscribeDefault();
    QPointer<PushNotificationService> self(this);
    Scheduler::instance().after(MESSAGE_CENTER_DELAY_MS, [self] {
        if (self)
            self->messageCenterInfo();
    });
    // Set without waiting for the sheet or its answer, so the defaults are applied once even if
    // the user never chooses.
    user.setPushAsked(true);
}

void PushNotificationService::messageCenterInfo()
{
    // sheetClosed comes from the shared Dialogs object for any sheet; this flag lets onSheetClosed
    // tell its own from the others.
    sheetOpen_ = true;
    Dialogs::instance().showSheet(Configuration::instance().customPush(),
        {LanguageManager::key("MessageCenterNow"), LanguageManager::key("MessageCenterLater")});
}

void PushNotificationService::onSheetClosed(int button)
{
    if (!sheetOpen_)
        return;
    sheetOpen_ = false;
    // The index follows the order of the buttons in messageCenterInfo: 0 is "MessageCenterNow".
    if (button != 0)
        return; // "MessageCenterLater" only closes the sheet
    if (HTMLView* view = WebViewManager::instance().html())
        view->load(HTMLManager::instance().getPath("messagecenter"));
}

void PushNotificationService::openSettings()
{
    if (PushService::instance().canOpenSettings())
        PushService::instance().openSettings();
}

bool PushNotificationService::authed() const
{
    // On iOS the answer is the flag that onRegistration sets, so it stays false until a
    // registration has succeeded; elsewhere the push service is asked directly.
    return EnvironmentData::instance().isIOS() ? authorised_ : PushService::instance().authorised();
}

// ---- a tapped notification

void PushNotificationService::notificationSelected(const QString& payload)
{
    const auto json = JsonText::parse(payload.toUtf8());
    if (!json || !json->is_object())
        return;
    // iOS delivers the fields at the top level, the other systems inside "data".
    const Json* fields = &*json;
    // A payload without a "data" object is dropped here.
    if (!EnvironmentData::instance().isIOS()) {
        const auto data = json->find("data");
        if (data == json->end() || !data->is_object())
            return;
        fields = &*data;
    }
    const QString action = JsonText::string(*fields, "action");
    const auto t = fields->find("target");
    // A string is taken without its JSON quotes; any other value as its JSON text, so the number
    // 42 gives "42" and showTab can read it.
    const QString target = t == fields->end() ? QString()
        : t->is_string()                      ? JsonText::qt(t->get<std::string>())
                                              : JsonText::qt(t->dump());
    if (action == "showArticle")
        showTarget("news", target);
    else if (action == "showVideo")
        showTarget("video", target);
    else if (action == "showTab")
        showTab(target);
}

void PushNotificationService::showTarget(const QString& view, const QString& target)
{
    // Stored before the page is looked up, so that the target is kept when there is none.
    actionData_ = HTMLView::Target{view, target};
    HTMLView* page = WebViewManager::instance().html();
    if (!page)
        return; // stays pending: the next page view shows it
    page->load(HTMLManager::instance().getPath(view, target));
    // Shown now, so the next page view keeps its own configured page.
    actionData_.reset();
}

void PushNotificationService::showTab(const QString& target)
{
    // " 3 " gives tab 3; text that is no number, or an empty target, gives tab 0.
    bool ok = false;
    int index = target.trimmed().toInt(&ok);
    if (!ok)
        index = 0;
    EnvironmentData& environment = EnvironmentData::instance();
    // The start index is stored in either case; the signal is sent only when a tabbed navigator is
    // there to switch.
    environment.setStartIndex(index);
    if (environment.tabbedNavigator())
        emit environment.selectTabRequested(index);
}
