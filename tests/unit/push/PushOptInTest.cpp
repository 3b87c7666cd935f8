/*
 * Follows the opt-in from the check request to its results: the default topics are requested, the
 * user record is marked as asked, and a sheet offering the message center appears a second later.
 * The check waits until UserManager has read the record, and a record already marked as asked ends
 * it. The fake scheduler moves the time, so the delay can be tested to the millisecond.
 */
#include "PushFixture.h"

// The first-run opt-in that the home page's load end starts, and the message-center sheet.
class PushOptIn : public PushFixture {
protected:
    PushOptIn()
    {
        service().init();
        QObject::connect(&EnvironmentData::instance(), &EnvironmentData::pushCheckRequested, &service(),
            &PushNotificationService::pushCheck);
    }
};

TEST_F(PushOptIn, WaitsForTheUserRecordThenAppliesTheDefaultsOnce)
{
    service().setAvailableTopics(topics());
    EnvironmentData::instance().pushCheck();
    EXPECT_TRUE(platform.push.requests.isEmpty()) << "the record has not been read yet";

    // Reading the record lets the waiting check go on at once, with no second pushCheck call.
    UserManager::instance().init();
    // Both defaults are sent: "news" is true and is subscribed, "events" is false and is
    // explicitly unsubscribed.
    EXPECT_EQ(platform.push.requests, (QStringList{"+news", "-events"}));
    EXPECT_TRUE(UserManager::instance().pushAsked());
    EXPECT_EQ(JsonText::parse(TestFiles::read(UserManager::instance().filePath()))->at("pushAsked"), true);
    platform.scheduler.advance(999);
    EXPECT_TRUE(platform.dialogs.ofKind("sheet").isEmpty());
    platform.scheduler.advance(1);
    const auto sheets = platform.dialogs.ofKind("sheet");
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(sheets[0].message, "Stay up to date with the news of the game.");
    EXPECT_EQ(sheets[0].buttons, (QStringList{"Visit now", "Visit later"}));

    EnvironmentData::instance().pushCheck();
    platform.scheduler.advance(2000);
    EXPECT_EQ(platform.dialogs.ofKind("sheet").size(), 1) << "asked once";
    EXPECT_EQ(platform.push.requests.size(), 2);
}

TEST_F(PushOptIn, AnAskedRecordBringsNoSheet)
{
    // The record has to be on disk before init reads it.
    TestFiles::write(UserManager::instance().filePath(), R"({"pushAsked":true})");
    UserManager::instance().init();
    service().setAvailableTopics(topics());
    EnvironmentData::instance().pushCheck();
    platform.scheduler.advance(2000);
    EXPECT_TRUE(platform.dialogs.ofKind("sheet").isEmpty());
    EXPECT_TRUE(platform.push.requests.isEmpty());
}

TEST_F(PushOptIn, BeforeAnyTopicsItSubscribesNothingAndIsStillDone)
{
    UserManager::instance().init();
    EnvironmentData::instance().pushCheck();
    // Topics that come after the check are not caught up on.
    service().setAvailableTopics(topics());
    EXPECT_TRUE(platform.push.requests.isEmpty());
    EXPECT_TRUE(UserManager::instance().pushAsked());
}

TEST_F(PushOptIn, VisitNowLoadsTheMessageCenterAndLaterOnlyCloses)
{
    UserManager::instance().init();
    HTMLView* page = pageOnScreen();
    FakeWebView* web = platform.webViews.last();
    // "Visit later" goes first, so a load it caused would make the total three.
    for (int button : {1, 0}) {
        service().messageCenterInfo();
        platform.dialogs.answerSheet(button);
    }
    EXPECT_EQ(web->loads.size(), 2) << "the page's own load and the message center";
    EXPECT_EQ(web->loads.last(), HTMLManager::instance().getPath("messagecenter"));
    (void)page;
}
