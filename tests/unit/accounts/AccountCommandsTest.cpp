/*
 * Sends account commands as JSON through the command table and checks what they cause: requests at
 * the canned server, alerts, the stored record and addresses loaded into a web view. The
 * constructor initialises the user manager and installs the commands, and run() then passes a
 * command on and expects it to be accepted. Tests that need a page create one first with
 * pageOnScreen(), whose fake web view records each load.
 */
#include "AccountFixture.h"

#include "accounts/AccountCommands.h"
#include "bridge/AppCallCommands.h"
#include "bridge/HTMLView.h"
#include "bridge/WebViewManager.h"
#include "core/TarvelConstants.h"

// The account commands as the pages send them.
class AccountCommandsTest : public AccountFixture {
protected:
    AccountCommandsTest()
    {
        user().init();
        AccountCommands::install(AppCallCommands::instance());
    }
    // A failed ASSERT leaves only this helper; the calling test is marked as failed but goes on.
    void run(const Json& command) { ASSERT_TRUE(AppCallCommands::instance().run(command)); }
    // The view is kept in the fixture so that it outlives this call. Putting it on stage makes the
    // platform create a web view, which is therefore the last one in the list, and finish()
    // reports the address as loaded.
    FakeWebView* pageOnScreen(const QString& address)
    {
        page = std::make_unique<HTMLView>(Json{{"data", "user"}});
        page->addedToStage();
        FakeWebView* web = platform.webViews.last();
        web->finish(address);
        return web;
    }
    std::unique_ptr<HTMLView> page;
};

TEST_F(AccountCommandsTest, RegistrationReadsItsNewsletterWish)
{
    struct Case {
        Json value;
        const char* sent;
    };
    // Only true and the number 1 count as a yes. The text "yes" is sent as "0", and so is a
    // missing key, which the null Json() stands for.
    const QList<Case> cases{{true, "1"}, {1, "1"}, {false, "0"}, {Json(), "0"}, {"yes", "0"}};
    server.answer("/api/subscribers.json", R"({"response":{"status":3}})");
    for (const Case& c : cases) {
        Json command = {{"action", "userRegister"}, {"email", "ann@example.org"}, {"password", "pw123456"}};
        if (!c.value.is_null())
            command["hasnewsletter"] = c.value;
        // The server keeps the requests of earlier cases, so the test waits for the count to rise
        // before it takes the last one as its own.
        const size_t before = server.receivedTo("/api/subscribers.json").size();
        run(command);
        ASSERT_TRUE(spinUntil([&] { return server.receivedTo("/api/subscribers.json").size() > before; }));
        EXPECT_EQ(server.receivedTo("/api/subscribers.json").back().form.at("hasnewsletter"), c.sent) << c.value.dump();
    }
}

TEST_F(AccountCommandsTest, TheTwitterSignInReturnsToWhereItBegan)
{
    FakeWebView* web = pageOnScreen("file:///storage/html/index.html?user");
    run({{"action", "twitterconnect"}});
    EXPECT_EQ(web->loads.last(), TarvelConstants::instance().TWITTERAUTH);

    run({{"action", "twitterauthed"},
        {"data", {{"screen_name", "ann_tw"}, {"user_id", "99"}, {"oauth_token", "tok"}, {"oauth_token_secret", "tok-secret"}}}});
    EXPECT_EQ(web->loads.last(), "file:///storage/html/index.html?user");
    const Json r = storedRecord();
    EXPECT_EQ(r["twitterName"], "ann_tw");
    EXPECT_EQ(r["twitterID"], "99");
    EXPECT_EQ(r["twitterToken"], "tok");
    // The secret goes into the secure store, and its field in the file stays empty.
    EXPECT_EQ(r["twitterTokenSecret"], "");
    EXPECT_EQ(store.entries["twitterTokenSecret"], "tok-secret");

    // The first return used up the remembered address, so a second answer updates the name but
    // loads nothing.
    const qsizetype loads = web->loads.size();
    run({{"action", "twitterauthed"}, {"data", {{"screen_name", "ann2"}}}});
    EXPECT_EQ(web->loads.size(), loads) << "nothing remembered: nothing loaded";
    EXPECT_EQ(storedRecord()["twitterName"], "ann2");

    run({{"action", "twitterdisconnect"}});
    EXPECT_EQ(storedRecord()["twitterName"], "");
    EXPECT_EQ(store.entries.count("twitterTokenSecret"), 0u);
}

TEST_F(AccountCommandsTest, LoginLogoutAndRecoveryReachTheManager)
{
    server.answer("/subscribers/login.json", loginAnswer(1));
    run({{"action", "login"}, {"email", "ann@example.org"}, {"password", "pw123456"}});
    ASSERT_NE(nextAlert(), nullptr);
    EXPECT_TRUE(user().loggedin());
    run({{"action", "logout"}});
    EXPECT_FALSE(user().loggedin());
    // The address is not known in full here: the end of a path is enough to match an answer.
    server.answer(".json", Json{{"response", {{"status", 2}}}});
    run({{"action", "userRecover"}, {"email", "ann@example.org"}});
    ASSERT_NE(nextAlert(), nullptr);
    EXPECT_FALSE(server.receivedTo("/passwordrecovery/ann@example.org.json").empty());
}
