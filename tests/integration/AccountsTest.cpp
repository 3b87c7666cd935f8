/*
 * Takes the app's user manager through login, rename, registration and logout against a live demo
 * server, in one long test whose steps build on each other. Each account action is asynchronous:
 * the test starts it, then waits for its alert, for a changed value or for a request in the
 * server's log before it looks at the user's state.
 */
#include "DemoServerProcess.h"
#include "FakeSideMenu.h"
#include "TestPlatform.h"

#include "accounts/UserManager.h"
#include "core/Configuration.h"
#include "core/DialogCodes.h"
#include "core/EnvironmentData.h"

#include <gtest/gtest.h>

// The account actions against the demo server's subscriber store.
class Accounts : public ::testing::Test {
protected:
    DemoServerProcess server; // outlives the app's connections, so it stops at once
    TestPlatform platform;
    FakeSideMenu menu;

    Accounts()
    {
        platform.useServer(server.origin());
        Configuration::instance().setId(7);
        Configuration::instance().setIdentifier("com.tarvel.mobile.demo");
        EnvironmentData::instance().setSubmenuView(&menu);
        UserManager::instance().init();
    }
    UserManager& user() { return UserManager::instance(); }

    // Waits for the next account alert, answers it with button, and returns its title and message.
    std::pair<QString, QString> answerNextAlert(int button)
    {
        // Call this before the awaited alert is up. One that is already shown counts into before,
        // and the wait would then run for a further alert until its 20 seconds are over.
        const auto count = [&] { return platform.dialogs.ofKind("alert").size(); };
        const auto before = count();
        EXPECT_TRUE(spinUntil([&] { return count() > before; }, 20000));
        const auto alert = platform.dialogs.ofKind("alert").last();
        platform.dialogs.answer(alert.id, button);
        return {alert.title, alert.message};
    }
};

TEST_F(Accounts, LoginRenameRegisterAndLogout)
{
    ASSERT_TRUE(server.started());
    user().login("demo@tarvel.example", "tarvel-demo");
    EXPECT_EQ(answerNextAlert(0).first, "Success");
    EXPECT_TRUE(user().loggedin());
    EXPECT_EQ(user().username(), "DemoPlayer");
    EXPECT_NE(user().subscriberID(), 0u);
    // The forum cookie request has no alert to wait for, so the server's log is polled.
    EXPECT_TRUE(spinUntil([&] { return !server.requestsTo("/forum/7/tvk_setcookie.php").empty(); }));

    user().changeUsername("DemoRenamed");
    ASSERT_TRUE(spinUntil([&] { return user().username() == "DemoRenamed"; }, 20000));
    // Login takes the name from the server's answer, so a rename kept only in the app would turn
    // back into DemoPlayer here.
    user().login("demo@tarvel.example", "tarvel-demo");
    answerNextAlert(0);
    EXPECT_EQ(user().username(), "DemoRenamed") << "the server keeps the new name";

    // Two fields are wrong at once: one alert has to list both, each on a line of its own.
    user().registerAccount("bad", "short", 0, "");
    EXPECT_EQ(answerNextAlert(0), (std::pair<QString, QString>{"Registration failed",
                                      "\n- email: is not a valid e-mail address\n- password: must have at least 8 characters"}));

    user().registerAccount("newcomer@tarvel.example", "long-enough-pw", 1, "Newcomer");
    EXPECT_EQ(answerNextAlert(0).second, "You have registered your account with Tarvel");
    EXPECT_EQ(user().username(), "Newcomer");
    EXPECT_TRUE(user().loggedin());
    const Json registered = server.requestsTo("/api/subscribers.json").back();
    EXPECT_EQ(registered["status"], 200) << "the Basic header was accepted";

    user().logout();
    EXPECT_FALSE(user().loggedin());
    EXPECT_EQ(user().subscriberID(), 0u);
    EXPECT_TRUE(spinUntil([&] { return !server.requestsTo("/forum/7/tvk_killcookie.php").empty(); }));

    // The user was logged out just before, so loggedin() could be true below only if the wrong
    // password had been accepted.
    user().login("newcomer@tarvel.example", "wrong-password");
    EXPECT_EQ(answerNextAlert(0).first, "Wrong password");
    EXPECT_FALSE(user().loggedin());
}
