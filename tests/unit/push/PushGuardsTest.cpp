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
