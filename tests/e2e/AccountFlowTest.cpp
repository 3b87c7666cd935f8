#include "DemoServerProcess.h"
#include "DrivenApp.h"
#include "TestFiles.h"

#include "core/Json.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

// Every account action of the pages, one after the other in one run of the real app: what the
// user is shown, what "user.json" holds, and that no secret reaches the record, stdout or a log line.
namespace {

const char* PASSWORD = "e2e-secret-pw";
const char* DEMO_PASSWORD = "tarvel-demo";

class AccountFlow : public ::testing::Test {
protected:
    DemoServerProcess server;
    std::unique_ptr<DrivenApp> app;

    void SetUp() override
    {
        ASSERT_TRUE(server.started());
        // Every category's debug output, the pages' console and Qt's own: none may carry a secret.
        app = std::make_unique<DrivenApp>(server, QStringList{"--log", "all"});
        // The record is written once the content has come in for the first time.
        ASSERT_TRUE(app->waitUntil([&] { return TestFiles::exists(app->storage() + "/user.json"); }, 90000));
    }

    Json user() const { return JsonText::parse(TestFiles::read(app->storage() + "/user.json")).value_or(Json::object()); }
    std::string field(const char* key) const { return user().value(key, std::string()); }
    bool userBecomes(const char* key, const std::string& value)
    {
        return app->waitUntil([&] { return field(key) == value; });
    }
    // The alert that the next command brings: its title and message.
    std::pair<std::string, std::string> alertAfter(const Json& command)
    {
        EXPECT_TRUE(app->send(command)) << command.dump();
        const auto alert = app->next([](const Json& l) { return l.value("dialog", "") == "alert"; });
        return alert ? std::pair{alert->value("title", ""), alert->value("message", "")} : std::pair<std::string, std::string>{};
    }
    // Half a second after a rename or a logout the side menu shows the account page again.
    bool accountPageComesUp()
    {
        return app->next([](const Json& l) { return DrivenApp::viewOf(l).value_or(Json::object()).value("view", "") == "user"; })
            .has_value();
    }
    std::optional<Json> lastView() const
    {
        for (auto it = app->lines.rbegin(); it != app->lines.rend(); ++it)
            if (auto view = DrivenApp::viewOf(*it))
                return view;
        return std::nullopt;
    }
};

TEST_F(AccountFlow, EveryAccountActionOfThePagesInTheRunningApp)
{
    using Shown = std::pair<std::string, std::string>;
    // Registration: refused with each rule's text in the server's order, then accepted.
    EXPECT_EQ(alertAfter({{"action", "userRegister"}, {"email", "not-an-address"}, {"password", "short"},
                  {"hasnewsletter", false}, {"username", "x!"}}),
        (Shown{"Registration failed",
            "\n- email: is not a valid e-mail address\n- password: must have at least 8 characters"
            "\n- username: must have 3 to 30 letters, digits, '.', '_' or '-'"}));
    EXPECT_EQ(field("email"), "") << "a refused registration is not saved";
    EXPECT_EQ(alertAfter({{"action", "userRegister"}, {"email", "e2e.runner@tarvel.example"}, {"password", PASSWORD},
                  {"hasnewsletter", true}, {"username", "E2eRunner"}}),
        (Shown{"Success", "You have registered your account with Tarvel"}));
    EXPECT_TRUE(userBecomes("username", "E2eRunner"));
    EXPECT_EQ(field("email"), "e2e.runner@tarvel.example");
    EXPECT_NE(user().value("subscriberID", 0), 0);
    const Json registered = server.requestsTo("/api/subscribers.json").back();
    EXPECT_EQ(registered["params"]["hasnewsletter"], "1");
    EXPECT_EQ(registered["status"], 200);
    // The new account can choose another name at once: its rename addresses its own hash.
    ASSERT_TRUE(app->send({{"action", "changeUsername"}, {"username", "E2eRenamed"}}));
    EXPECT_TRUE(userBecomes("username", "E2eRenamed"));
    EXPECT_TRUE(accountPageComesUp());

    // Password recovery for a known and an unknown address.
    const struct {
        const char* email;
        Shown shown;
    } recoveries[] = {
        {"e2e.runner@tarvel.example",
            {"Recovery", "An email has been sent to your email-account with information on how to recover you password.\n"
                         "Please check your inbox."}},
        {"nobody@tarvel.example", {"Recovery", "Account doesn\xc2\xb4t exist"}},
    };
    for (const auto& r : recoveries)
        EXPECT_EQ(alertAfter({{"action", "userRecover"}, {"email", r.email}}), r.shown) << r.email;

    // The demo account: log in, choose a user name, log out.
    EXPECT_EQ(alertAfter({{"action", "login"}, {"email", "demo@tarvel.example"}, {"password", DEMO_PASSWORD}}),
        (Shown{"Success", "You have successfully logged in"}));
    EXPECT_TRUE(userBecomes("email", "demo@tarvel.example"));
    ASSERT_TRUE(app->send({{"action", "changeUsername"}, {"username", "e2e_player"}}));
    EXPECT_TRUE(userBecomes("username", "e2e_player"));
    EXPECT_TRUE(accountPageComesUp());
    ASSERT_TRUE(app->send({{"action", "logout"}}));
    EXPECT_TRUE(userBecomes("email", ""));
    EXPECT_EQ(field("username"), "");
    EXPECT_TRUE(accountPageComesUp());
    EXPECT_TRUE(app->waitUntil([&] { return !server.requestsTo("tvk_killcookie.php").empty(); }))
        << "logout ends the forum session too";
    bool renamed = false;
    for (const Json& r : server.requestsTo("/api/subscribers/"))
        renamed = renamed || (r.value("method", "") == "PUT" && r["params"].value("username", "") == "e2e_player");
    EXPECT_TRUE(renamed);

    // Twitter: the sign-in page of the data server, which hands back the four values; then the
    // web view returns to where it was.
    ASSERT_EQ(server.call("POST", "/admin/twitter", R"({"autofill":"e2e_bird"})").first, 200);
    const auto before = lastView();
    ASSERT_TRUE(before.has_value());
    ASSERT_TRUE(app->send({{"action", "twitterconnect"}}));
    EXPECT_TRUE(app->next([](const Json& l) {
        return l.value("event", "") == "pageLoaded" && l.value("url", "").find("/twitteroauth.php") != std::string::npos;
    }));
    EXPECT_TRUE(userBecomes("twitterName", "e2e_bird"));
    EXPECT_FALSE(field("twitterID").empty());
    const std::string token = field("twitterToken");
    EXPECT_EQ(token.size(), 40u);
    EXPECT_EQ(field("twitterTokenSecret"), "") << "the secret lives in the secure store";
    const auto back = app->next([](const Json& l) { return DrivenApp::viewOf(l).has_value(); });
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(DrivenApp::viewOf(*back), before) << "back where the sign-in began";
    ASSERT_TRUE(app->send({{"action", "twitterdisconnect"}}));
    EXPECT_TRUE(userBecomes("twitterName", ""));
    for (const char* key : {"twitterID", "twitterToken", "twitterTokenSecret"})
        EXPECT_EQ(field(key), "") << key;

    // No secret anywhere it could be read: the passwords, and of the 40-digit values the
    // sign-in handed over only the token, never the token secret.
    const QByteArray record = TestFiles::read(app->storage() + "/user.json");
    ASSERT_TRUE(app->errors().contains("tarvel.accounts: ")) << "the account requests were logged";
    for (const QByteArray& seen : {app->output(), app->errors(), record}) {
        EXPECT_FALSE(seen.contains(PASSWORD));
        EXPECT_FALSE(seen.contains(DEMO_PASSWORD));
        auto hex = QRegularExpression("[0-9a-f]{40}").globalMatch(QString::fromUtf8(seen));
        while (hex.hasNext())
            EXPECT_EQ(hex.next().captured().toStdString(), token);
    }
}

}
