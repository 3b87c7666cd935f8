#include "LocalHttpServer.h"
#include "PushFixture.h"

using PushGuards = PushFixture;

// A page may send topic states as booleans or as numbers: 0 is off, any other number on.
TEST_F(PushGuards, TopicStatesAsNumbersFollowTheirValue)
{
    service().init();
    service().setAvailableTopics(topics());
    service().updateTopicStates(Json::parse(R"({"news":1,"events":0.0})"));
    EXPECT_EQ(service().getTopicStates(), Json::parse(R"({"news":true,"events":false})"));
    service().updateTopicStates(Json::parse(R"({"news":0,"events":-2})"));
    EXPECT_EQ(service().getTopicStates(), Json::parse(R"({"news":false,"events":true})"));
    service().updateTopicStates(Json::parse(R"({"news":"1","events":null})"));
    EXPECT_EQ(platform.push.requests, (QStringList{"+news", "-events", "-news", "+events"})) << "text and null change nothing";
}

// A token that changes brings the new token's topics, as a first registration does.
TEST_F(PushGuards, AChangedRegistrationLoadsTheNewTokensTopics)
{
    service().init();
    service().setAvailableTopics(topics());
    server.answer("/fresh.json", R"({"status":true,"googleResponse":{"rel":{"topics":{"events":{}}}}})");
    platform.push.registerAs("fresh", PushService::Registration::Changed);
    ASSERT_TRUE(spinUntil([&] { return service().getTopicStates()["events"] == true; }));
    EXPECT_EQ(service().deviceToken(), "fresh");
}

// The sheet's buttons belong to the message-center question only: another sheet closing with
// its first button opens nothing.
TEST_F(PushGuards, AnotherSheetClosingLoadsNoMessageCenter)
{
    UserManager::instance().init();
    service().init();
    pageOnScreen();
    FakeWebView* web = platform.webViews.last();
    const qsizetype loads = web->loads.size();
    emit platform.dialogs.sheetClosed(0);
    EXPECT_EQ(web->loads.size(), loads);
    service().messageCenterInfo();
    platform.dialogs.answerSheet(0);
    ASSERT_EQ(web->loads.size(), loads + 1);
    EXPECT_TRUE(web->loads.last().contains("index.html?")) << web->loads.last().toStdString();
    emit platform.dialogs.sheetClosed(0);
    EXPECT_EQ(web->loads.size(), loads + 1) << "once per question";
}

// Two registrations in a row: the first token's topic list, answering last, is not the device's.
TEST(PushTopicAnswers, AnEarlierTokensListThatAnswersLateChangesNothing)
{
    LocalHttpServer server;
    server.get(R"(.*/topiclistfordevicetoken/(\w+)\.json)", [](const httplib::Request& req, httplib::Response& res) {
        const std::string topic = req.matches[1] == "old" ? "news" : "events";
        res.set_content(R"({"status":true,"googleResponse":{"rel":{"topics":{")" + topic + R"(":{}}}}})", "application/json");
    });
    server.start();
    TestPlatform platform;
    platform.useServer(server.origin());
    platform.settings.cloudMessaging.senderId = "123456789012";
    PushNotificationService& service = PushNotificationService::instance();
    service.init();
    service.setAvailableTopics(Json::parse(R"([{"topic":"news"},{"topic":"events"}])"));
    server.closeGate("/data/live/2/proxy/topiclistfordevicetoken/old");
    platform.push.registerAs("old");
    ASSERT_TRUE(spinUntil([&] { return server.inFlight() == 1; }));
    platform.push.registerAs("new", PushService::Registration::Changed);
    ASSERT_TRUE(spinUntil([&] { return service.getTopicStates()["events"] == true; }));
    server.openGate();
    ASSERT_TRUE(spinUntil([&] { return server.requests() == 2 && server.inFlight() == 0; }));
    spinFor(100); // the late answer's handling, if any, on the UI thread
    EXPECT_EQ(service.getTopicStates(), Json::parse(R"({"news":false,"events":true})"));
}
