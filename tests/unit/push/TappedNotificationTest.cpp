/*
 * Checks where the action and target of a tapped notification end up. They are read from the
 * payload's "data" object, or from its top level on iOS. A tab action becomes the start index
 * while there is no tab navigator and a select signal once there is one. An article or video loads
 * in the page view on screen, or waits in actionData until the first page view takes it.
 */
#include "PushFixture.h"

#include <QSignalSpy>

// What a tapped notification opens, while the app runs and when the tap started it.
class TappedNotification : public PushFixture {
protected:
    TappedNotification() { service().init(); }
    void tap(const char* payload)
    {
        platform.push.tap(payload);
        // Runs what the tap may have left on the scheduler, so the checks see its outcome.
        platform.scheduler.runDue();
    }
};

TEST_F(TappedNotification, ShowTabSelectsTheTabWhileRunningAndBecomesTheStartTabBefore)
{
    EnvironmentData& env = EnvironmentData::instance();
    QSignalSpy selected(&env, &EnvironmentData::selectTabRequested);
    tap(R"({"data":{"action":"showTab","target":"2"}})");
    EXPECT_EQ(env.startIndex(), 2) << "before the start tab was chosen";
    EXPECT_EQ(selected.count(), 0) << "no tab navigator yet";

    QObject navigator;
    // A plain QObject is enough, because having a navigator set is what turns showTab from storing
    // an index into emitting the signal.
    env.setTabbedNavigator(&navigator);
    tap(R"({"data":{"action":"showTab","target":"3"}})");
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected[0][0].toInt(), 3);
    EXPECT_EQ(env.startIndex(), 2) << "only the first start index counts";
    tap(R"({"data":{"action":"showTab","target":"latest"}})");
    EXPECT_EQ(selected.last()[0].toInt(), 0) << "a target that is no number is tab 0";
}

TEST_F(TappedNotification, TheStartingArticleOpensInTheFirstPageViewOnly)
{
    tap(R"({"data":{"action":"showArticle","target":"42"}})");
    ASSERT_TRUE(service().actionData().has_value());
    pageOnScreen(Json{{"data", "home"}});
    // The view was made for "home", but the waiting article takes the place of its own page.
    // Taking it clears actionData, so the second view opens "home" as asked.
    EXPECT_EQ(lastLoad(), HTMLManager::instance().getPath("news", "42"));
    EXPECT_FALSE(service().actionData().has_value());
    pageOnScreen(Json{{"data", "home"}});
    EXPECT_EQ(lastLoad(), HTMLManager::instance().getPath("home"));
}

TEST_F(TappedNotification, ATargetShownAtOnceIsNotShownAgainByTheNextPageView)
{
    pageOnScreen(Json{{"data", "home"}});
    FakeWebView* current = platform.webViews.last();
    tap(R"({"data":{"action":"showVideo","target":"v7"}})");
    EXPECT_EQ(current->loads.last(), HTMLManager::instance().getPath("video", "v7"));
    EXPECT_FALSE(service().actionData().has_value());
    pageOnScreen(Json{{"data", "imagelist"}});
    EXPECT_EQ(lastLoad(), HTMLManager::instance().getPath("imagelist"));
}

TEST_F(TappedNotification, PayloadsThatCannotBeReadAreIgnored)
{
    EnvironmentData& env = EnvironmentData::instance();
    // In order: no JSON at all, no "data" object around the action, text where the object belongs,
    // and an action the service does not know.
    for (const char* payload : {"not json", R"({"action":"showTab","target":"2"})", R"({"data":"showTab"})",
             R"({"data":{"action":"showGallery","target":"1"}})"})
        tap(payload);
    // A start index of -1 means none has been set.
    EXPECT_EQ(env.startIndex(), -1);
    EXPECT_FALSE(service().actionData().has_value());
}

TEST(TappedNotificationOnIOS, ThePayloadStandsAtTheTopLevel)
{
    TestPlatform platform;
    platform.system.os = "iPhone OS 17";
    PushNotificationService::instance().init();
    // The wrapped form that works elsewhere is ignored here, and the same fields one level up are
    // read.
    platform.push.tap(R"({"data":{"action":"showTab","target":"4"}})");
    EXPECT_EQ(EnvironmentData::instance().startIndex(), -1);
    platform.push.tap(R"({"action":"showTab","target":"2"})");
    EXPECT_EQ(EnvironmentData::instance().startIndex(), 2);
}

TEST(TappedNotificationOnIOS, AuthorisedOnlyAfterARegistration)
{
    TestPlatform platform;
    platform.system.os = "iPhone OS 17";
    PushNotificationService& service = PushNotificationService::instance();
    service.init();
    EXPECT_FALSE(service.authed());
    platform.push.registerAs("tok", PushService::Registration::Failed);
    EXPECT_FALSE(service.authed());
    // Without an event argument, registerAs reports a successful registration.
    platform.push.registerAs("tok");
    EXPECT_TRUE(service.authed());
}
