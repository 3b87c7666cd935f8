/*
 * Drives the notification service through DemoPushService against the demo server, following
 * topics and messages in both directions. The fixture points the platform at the server, hands the
 * push service to the platform's context and then starts PushNotificationService. Tests wait for
 * the device token first, because registration finishes later than init(). Polling runs on the
 * test scheduler, so a message arrives only after the test has advanced the clock. The second
 * fixture repeats delivery in window mode, where the user's answer to an alert decides.
 */
#include "DemoServerProcess.h"
#include "TestPlatform.h"

#include "core/EnvironmentData.h"
#include "platform/desktop/DemoPushService.h"
#include "push/PushNotificationService.h"

#include <gtest/gtest.h>

// The notification service on the desktop stand-in, against the demo server's cloud messaging.
class Push : public ::testing::Test {
protected:
    DemoServerProcess server; // outlives the app's connections, so it stops at once
    TestPlatform platform;
    // Not owned: the platform's context holds the service, and this pointer lets tests emit its
    // signals.
    DemoPushService* push = nullptr;

    // Headless shows a notification as a toast and taps it by itself; windowed mode waits for an
    // answer.
    explicit Push(bool headless = true)
    {
        platform.useServer(server.origin());
        platform.settings.cloudMessaging.senderId = "123456789012";
        auto service = std::make_unique<DemoPushService>(QUrl(server.origin() + "/fcm/"), headless);
        // Taken before the move below, after which the unique_ptr is empty.
        push = service.get();
        platform.context.provide<PushService>(std::move(service));
        PushNotificationService::instance().init();
    }
    PushNotificationService& service() { return PushNotificationService::instance(); }

    // The server's own view of the devices, keyed by token. An unreadable reply gives null, so a
    // waiting test just tries again.
    Json devices() const { return JsonText::parse(server.call("GET", "/admin/push").second).value_or(Json())["devices"]; }
};

TEST_F(Push, ASubscribedTopicComesBackThroughTheTopicList)
{
    ASSERT_TRUE(server.started());
    ASSERT_TRUE(spinUntil([&] { return !service().deviceToken().isEmpty(); }));
    const std::string token = service().deviceToken().toStdString();
    // The second topic holds an apostrophe and double quotes, to show that such a name survives
    // the trip to the server and back.
    service().setAvailableTopics(Json::parse(R"([{"topic":"news","defaulttopic":true},{"topic":"it's \"quoted\"","defaulttopic":false}])"));

    service().updateTopicStates(Json::parse(R"({"news":true,"it's \"quoted\"":true})"));
    // Waits on the server's state and not the app's, so the subscriptions are known to have
    // arrived.
    ASSERT_TRUE(spinUntil([&] { return devices()[token]["topics"].size() == 2; }));
    // Names one topic only; the other must stay subscribed, as the next wait confirms.
    service().updateTopicStates(Json::parse(R"({"it's \"quoted\"":false})"));
    ASSERT_TRUE(spinUntil([&] { return devices()[token]["topics"] == Json::parse(R"(["news"])"); }));

    // A new registration forgets the set and asks the server what the token is subscribed to.
    emit push->authorisationChanged();
    // The first request came from the registration at start-up, the second from the signal just
    // emitted.
    ASSERT_TRUE(spinUntil([&] { return server.requestsTo("topiclistfordevicetoken").size() == 2; }));
    ASSERT_TRUE(spinUntil([&] { return service().getTopicStates()["news"] == true; }));
    // The quoted topic is absent from the server's answer but is still listed, as false, because
    // it is an available topic.
    EXPECT_EQ(service().getTopicStates(), Json::parse(R"({"news":true,"it's \"quoted\"":false})"));
    EXPECT_EQ(service().deviceToken().toStdString(), token) << "the stand-in keeps the device's token";
}

TEST_F(Push, ANotificationSentThroughTheAdminApiArrivesAsTapped)
{
    ASSERT_TRUE(server.started());
    ASSERT_TRUE(spinUntil([&] { return !service().deviceToken().isEmpty(); }));
    const auto [status, body] = server.call("POST", "/admin/push",
        R"({"payload":{"notification":{"title":"Patch 2.4","body":"Out now"},"data":{"action":"showTab","target":"2"}}})");
    ASSERT_EQ(status, 200) << body.toStdString();

    // Each turn moves the clock by one poll interval, then lets the reply arrive. The target "2"
    // ends up as start index 2, which shows that the tap was acted on.
    ASSERT_TRUE(spinUntil([&] {
        platform.scheduler.advance(DemoPushService::POLL_INTERVAL_MS);
        return EnvironmentData::instance().startIndex() == 2;
    }));
    const auto toasts = platform.dialogs.ofKind("toast");
    ASSERT_FALSE(toasts.isEmpty());
    // Title and body are joined with a colon; the window test sends no body and gets the title
    // alone.
    EXPECT_EQ(toasts.last().message, "Patch 2.4: Out now");
}

// In a window a notification is a banner: an alert whose "Open" taps it and "Close" drops it.
class PushInAWindow : public Push {
protected:
    PushInAWindow() : Push(false)
    {
        // Only selections are collected, so a notification that merely arrives leaves the list
        // empty.
        QObject::connect(push, &PushService::notification, [this](PushService::Notification kind, const QString& payload) {
            if (kind == PushService::Notification::Selected)
                selected.append(payload);
        });
    }
    QStringList selected;
};

TEST_F(PushInAWindow, TheBannerOpensTheNotificationOnlyWhenAskedTo)
{
    ASSERT_TRUE(server.started());
    ASSERT_TRUE(spinUntil([&] { return !service().deviceToken().isEmpty(); }));
    // The button is an index into the banner's list: 0 is "Close", 1 is "Open".
    const struct {
        const char* title;
        int button;
        bool tapped;
    } cases[] = {{"Close me", 0, false}, {"Open me", 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Without this the second round would find the first round's banner and go on before its
        // own had arrived.
        platform.dialogs.events.clear();
        selected.clear();
        // Sent as text inside the outer JSON, so the payload handed over on a tap can be compared
        // character for character.
        const std::string payload = Json{{"notification", {{"title", c.title}}}, {"data", {{"action", "showTab"}, {"target", "3"}}}}.dump();
        ASSERT_EQ(server.call("POST", "/admin/push", QByteArray::fromStdString(Json{{"payload", payload}}.dump())).first, 200);
        ASSERT_TRUE(spinUntil([&] {
            platform.scheduler.advance(DemoPushService::POLL_INTERVAL_MS);
            return platform.dialogs.lastAlert(DemoPushService::BANNER_ID) != nullptr;
        }));
        // Copied, so the checks below don't depend on a pointer into the recorded events.
        const auto banner = *platform.dialogs.lastAlert(DemoPushService::BANNER_ID);
        EXPECT_EQ(banner.message, c.title);
        EXPECT_EQ(banner.buttons, (QStringList{"Close", "Open"}));
        EXPECT_TRUE(platform.dialogs.ofKind("toast").isEmpty()) << "a toast is the headless banner only";
        platform.dialogs.answer(DemoPushService::BANNER_ID + 1, 1); // another alert's answer is not the banner's
        EXPECT_TRUE(selected.isEmpty());
        platform.dialogs.answer(DemoPushService::BANNER_ID, c.button);
        EXPECT_EQ(selected, c.tapped ? QStringList{QString::fromStdString(payload)} : QStringList{});
        // Presses "Open" after the banner was already answered: a closed one must not be tapped
        // now, and an opened one not twice.
        platform.dialogs.answer(DemoPushService::BANNER_ID, 1);
        EXPECT_EQ(selected.size(), c.tapped ? 1 : 0) << "one answer per banner";
    }
}
