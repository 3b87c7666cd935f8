/*
 * Checks how the user manager reads and writes user.json and how it divides an account between
 * that file and the secure store. Most tests write a record, call init() to load it, and then
 * compare the manager's values, the file and the store. The order matters: init() reads what is
 * there at that moment, and before it saveData() writes nothing.
 */
#include "AccountFixture.h"

#include <QFileInfo>

// The stored record: what a new installation writes, what loading makes of old records, and
// that secrets never reach the file.
using UserRecord = AccountFixture;

TEST_F(UserRecord, ANewInstallationWritesAnEmptyRecordAndAsksNoForumCookie)
{
    user().init();
    const Json r = storedRecord();
    // The fallback "missing" differs from the expected empty text, so a key that was left out of
    // the record fails the check too.
    for (const char* key : {"username", "password", "email", "twitterName", "twitterID", "twitterToken",
             "twitterTokenSecret", "deviceToken", "hash"})
        EXPECT_EQ(r.value(key, std::string("missing")), "") << key;
    EXPECT_EQ(r["subscriberID"], 0);
    EXPECT_EQ(r["pushAsked"], false);
    EXPECT_EQ(r["rated"], 0);
    EXPECT_EQ(r["appID"], 7);
    EXPECT_FALSE(user().loggedin());
    EXPECT_TRUE(platform.system.excluded.contains(recordPath()));
    // A request that must not happen cannot be waited for, so the event loop gets 100 ms in which
    // one could arrive.
    spinFor(100);
    EXPECT_TRUE(server.receivedTo("tvk_setcookie.php").empty());
}

TEST_F(UserRecord, SavingBeforeInitLeavesTheFileAlone)
{
    writeRecord({{"email", "old@x.y"}});
    const QByteArray before = TestFiles::read(recordPath());
    // The setters change the values in memory, but until init() has loaded the record, saving must
    // not replace a file that has not been read yet.
    user().setEmail("new@x.y");
    user().setPushAsked(true);
    user().saveData();
    EXPECT_EQ(TestFiles::read(recordPath()), before);
}

TEST_F(UserRecord, LoggedInWhenTheStoredAddressIsLongerThanThreeCharacters)
{
    struct Case {
        std::string email;
        bool loggedin;
    };
    // The limit lies between "a@b" with three characters and "a@bc" with four. subscriberID is 0
    // throughout, so the address alone decides.
    for (const Case& c : {Case{"", false}, Case{"a@b", false}, Case{"a@bc", true}, Case{"ann@example.org", true}}) {
        TestPlatform p;
        TestFiles::write(p.folders.storage() + "/user.json", JsonText::dump(Json{{"email", c.email}, {"subscriberID", 0}}));
        UserManager::instance().init();
        EXPECT_EQ(UserManager::instance().loggedin(), c.loggedin) << c.email;
    }
}

TEST_F(UserRecord, AnUnreadableRecordLogsOutAndIsWrittenAgain)
{
    // The address in this broken text could still be made out, but nothing is rescued from it: the
    // record starts again empty.
    TestFiles::write(recordPath(), "{\"email\": \"ann@example.org\", broken");
    user().init();
    EXPECT_FALSE(user().loggedin());
    const Json r = storedRecord();
    ASSERT_TRUE(r.is_object());
    EXPECT_EQ(r["email"], "");
}

TEST_F(UserRecord, ClearSecretsOfAnOldRecordMoveIntoTheSecureStoreAtOnce)
{
    writeRecord({{"email", "ann@example.org"}, {"password", "hunter22"}, {"twitterName", "ann"},
        {"twitterTokenSecret", "tw-secret"}, {"subscriberID", 5}, {"username", "Ann"}, {"rated", -1}});
    // No saveData() follows, so loading alone must have moved the secrets and rewritten the file.
    user().init();
    const Json r = storedRecord();
    EXPECT_EQ(r["password"], "");
    EXPECT_EQ(r["twitterTokenSecret"], "");
    EXPECT_EQ(r["twitterName"], "ann");
    EXPECT_EQ(r["rated"], -1);
    // Searches the raw bytes, which would also reveal a secret kept under some other key.
    EXPECT_FALSE(TestFiles::read(recordPath()).contains("hunter22"));
    EXPECT_FALSE(TestFiles::read(recordPath()).contains("tw-secret"));
    EXPECT_EQ(store.entries["password"], "hunter22");
    EXPECT_EQ(store.entries["twitterTokenSecret"], "tw-secret");
    EXPECT_EQ(user().password(), "hunter22");
    EXPECT_EQ(user().twitterTokenSecret(), "tw-secret");
}

TEST_F(UserRecord, SecretsComeBackFromTheStoreAndStayOutOfTheFile)
{
    store.entries = {{"password", "hunter22"}, {"twitterTokenSecret", "tw-secret"}};
    writeRecord({{"email", "ann@example.org"}, {"password", ""}, {"subscriberID", 5}, {"username", "Ann"}});
    user().init();
    EXPECT_EQ(user().password(), "hunter22");
    EXPECT_EQ(user().twitterTokenSecret(), "tw-secret");
    user().setPassword("changed!");
    user().saveData();
    EXPECT_EQ(store.entries["password"], "changed!");
    EXPECT_EQ(storedRecord()["password"], "");
    EXPECT_FALSE(TestFiles::read(recordPath()).contains("changed!"));
}

TEST_F(UserRecord, ALateAnswerOfTheStoreDoesNotUndoALogout)
{
    // Holds back the store's reply to the read that init() starts, so that it arrives only at
    // release(), after the logout. The old password must then neither return to memory nor be put
    // back into the store.
    store.holdAnswers = true;
    store.entries = {{"password", "hunter22"}};
    writeRecord({{"email", "ann@example.org"}, {"subscriberID", 5}, {"username", "Ann"}});
    user().init();
    user().logout();
    store.release();
    EXPECT_EQ(user().password(), "");
    EXPECT_EQ(store.entries.count("password"), 0u);
}

TEST_F(UserRecord, ChangeEventsOnlyOnChange)
{
    int emails = 0, names = 0;
    QObject::connect(&user(), &UserManager::emailChanged, [&] { ++emails; });
    QObject::connect(&user(), &UserManager::usernameChanged, [&] { ++names; });
    user().setEmail("a@b.c");
    // Setting the same value again must not signal, so two calls each give a count of one.
    user().setEmail("a@b.c");
    user().setUsername("Ann");
    user().setUsername("Ann");
    EXPECT_EQ(emails, 1);
    EXPECT_EQ(names, 1);
}

TEST_F(UserRecord, ARecordWithAnIdButNoUserNameBringsThePromptSevenSecondsAfterStart)
{
    // An id without a name marks an account that still has to choose one. The delay starts at
    // init() here, not at a login, and ends at 6999 + 1 = 7000 ms.
    writeRecord({{"email", "ann@example.org"}, {"subscriberID", 5}, {"username", ""}});
    user().init();
    platform.scheduler.advance(6999);
    EXPECT_EQ(platform.dialogs.lastAlert(DialogCodes::USER_USERNAME), nullptr);
    platform.scheduler.advance(1);
    const auto* prompt = platform.dialogs.lastAlert(DialogCodes::USER_USERNAME);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->buttons, (QStringList{"No", "Yes"}));
    // Button 1 is "Yes", the second in the list, and leads to the page for entering a name.
    platform.dialogs.answer(DialogCodes::USER_USERNAME, 1);
    EXPECT_EQ(menu.opened, QStringList{"username"});
}
