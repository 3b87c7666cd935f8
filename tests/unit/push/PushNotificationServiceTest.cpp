/*
 * Drives the notification service through the fake push service and checks what it configures,
 * which topic states it reports and which topic requests it sends. Available topics start as
 * false. They turn true either from the server's list, which arrives some time after a
 * registration, or at once through updateTopicStates. Tests of the first path therefore wait on
 * the event loop, and tests of the second check directly.
 */
#include "PushFixture.h"

#include <QSignalSpy>

// Registration, the subscribed-topic list and topic changes.
using PushTopics = PushFixture;

TEST_F(PushTopics, InitConfiguresTheCloudMessagingServiceAndRegisters)
{
    service().init();
    const PushService::Settings& s = platform.push.configured;
    EXPECT_EQ(s.senderId, "123456789012");
    EXPECT_TRUE(s.sandbox);
    EXPECT_TRUE(s.showInForeground);
    ASSERT_EQ(s.categories.size(), 1);
    EXPECT_EQ(s.categories[0].identifier, "INVITE_CATEGORY");
    ASSERT_EQ(s.categories[0].actions.size(), 2);
    EXPECT_EQ(s.categories[0].actions[0].identifier, "ACCEPT_IDENTIFIER");
    EXPECT_TRUE(s.categories[0].actions[0].foreground);
    EXPECT_EQ(s.categories[0].actions[1].identifier, "DELETE_IDENTIFIER");
    EXPECT_TRUE(s.categories[0].actions[1].destructive);
    EXPECT_EQ(platform.push.registrations, 1);
    emit platform.push.authorisationChanged();
    EXPECT_EQ(platform.push.registrations, 2) << "every authorisation change registers again";
}

TEST_F(PushTopics, StatesBeforeAndAfterTheRegistrationsTopicList)
{
    service().init();
    EXPECT_EQ(service().getTopicStates(), Json::object());
    service().setAvailableTopics(topics());
    server.answer("/topiclistfordevicetoken/tok/1.json",
        R"({"status":true,"googleResponse":{"rel":{"topics":{"news":{"addDate":"2026-01-01"},"elsewhere":{}}}}})");

    platform.push.registerAs("tok/1");
    EXPECT_EQ(service().deviceToken(), "tok/1");
    // The event loop has not run since the registration, so the list cannot have been handled yet
    // and both topics are still false.
    EXPECT_EQ(service().getTopicStates(), Json::parse(R"({"news":false,"events":false})"));
    ASSERT_TRUE(spinUntil([&] { return service().getTopicStates()["news"] == true; }));
    // The answer also names "elsewhere", which is not among the available topics and so does not
    // appear in the states.
    EXPECT_EQ(service().getTopicStates(), Json::parse(R"({"news":true,"events":false})"));
    const auto sent = server.receivedTo("topiclistfordevicetoken");
    ASSERT_EQ(sent.size(), 1u);
    // The slash in the token is escaped, so tok/1 stays a single path segment.
    EXPECT_EQ(sent[0].target, "/data/live/2/proxy/topiclistfordevicetoken/tok%2F1.json");
    EXPECT_EQ(sent[0].headers.count("Authorization"), 0u);
}

TEST_F(PushTopics, OnlyTheBooleanTrueStatusAddsTopics)
{
    struct Case {
        const char* answer;
        bool added;
    };
    // The accepted answer comes first, so the second case also proves that a new token drops the
    // "news" the first one brought.
    const Case cases[] = {
        {R"({"status":true,"googleResponse":{"rel":{"topics":{"news":{}}}}})", true},
        {R"({"status":"true","googleResponse":{"rel":{"topics":{"news":{}}}}})", false},
        {R"({"status":1,"googleResponse":{"rel":{"topics":{"news":{}}}}})", false},
        {R"({"status":true,"googleResponse":{"rel":{}}})", false},
        {R"(not json)", false},
    };
    service().init();
    service().setAvailableTopics(topics());
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // A token for each case, t0 to t4, makes the wait below see this case's request and not an
        // earlier one.
        const std::string token = "t" + std::to_string(n++);
        server.answer("/" + token + ".json", c.answer);
        platform.push.registerAs(QString::fromStdString(token));
        ASSERT_TRUE(spinUntil([&] { return !server.receivedTo("/" + token + ".json").empty(); }));
        // The request has reached the server, but its answer may still be on the way; without this
        // pause the false cases would pass before the answer was looked at.
        spinFor(50);
        EXPECT_EQ(service().getTopicStates()["news"], c.added);
    }
}

TEST_F(PushTopics, FailedRegistrationsLeaveEverythingAsItWas)
{
    service().init();
    service().setAvailableTopics(topics());
    for (auto event : {PushService::Registration::Failed, PushService::Registration::Error,
             PushService::Registration::Registering, PushService::Registration::Unregistered})
        platform.push.registerAs("tok", event);
    spinFor(50);
    EXPECT_TRUE(server.received().empty());
    EXPECT_FALSE(service().authed());
}

TEST_F(PushTopics, TheSetFollowsEachRequestAtOnce)
{
    service().init();
    service().setAvailableTopics(topics());
    // A topic outside the available ones is still requested from the push service, but
    // getTopicStates leaves it out. Repeating a state sends the request again, hence the second
    // "+news" below.
    service().updateTopicStates(Json::parse(R"({"news":true,"unlisted":true})"));
    service().updateTopicStates(Json::parse(R"({"news":true})"));
    EXPECT_EQ(service().getTopicStates(), Json::parse(R"({"news":true,"events":false})"));
    service().updateTopicStates(Json::parse(R"({"news":false})"));
    EXPECT_EQ(service().getTopicStates()["news"], false);
    EXPECT_EQ(platform.push.requests, (QStringList{"+news", "+unlisted", "+news", "-news"}));
}

TEST_F(PushTopics, OpenSettingsOnlyWhereTheServiceCan)
{
    service().init();
    service().openSettings();
    EXPECT_EQ(platform.push.settingsOpened, 0);
    platform.push.settingsAvailable = true;
    service().openSettings();
    EXPECT_EQ(platform.push.settingsOpened, 1);
}
