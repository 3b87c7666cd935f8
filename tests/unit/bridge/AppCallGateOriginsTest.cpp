#include "BridgeFixture.h"

#include "bridge/AppCallCommands.h"
#include "bridge/AppCallGate.h"
#include "core/TVKTools.h"
#include "core/TarvelConstants.h"
#include "templates/HTMLManager.h"

#include <QUrl>

namespace {

// The sign-in report is taken from the sign-in server's origin only: scheme, host and port
// all count, so neither another server, nor plain http beside https, nor another port of the
// same host may send it.
class AppCallGateOrigins : public BridgeFixture {
protected:
    void SetUp() override
    {
        for (const char* action : {"toast", "twitterauthed"})
            AppCallCommands::instance().add(action, [this, action](const Json&) { ran.append(action); });
        web = shown(page({{"data", "home"}}), HTMLManager::instance().getPath("home"));
    }

    // The sign-in page's address with one part of its origin replaced.
    static QString signIn(const std::function<void(QUrl&)>& change = {})
    {
        QUrl url(TarvelConstants::instance().TWITTERAUTH);
        if (change)
            change(url);
        return url.toString();
    }

    bool runsFrom(const QString& page, const char* action)
    {
        ran.clear();
        web->history = {page};
        web->navigate(appCall({{"action", action}}));
        return ran == QStringList{action};
    }

    FakeWebView* web = nullptr;
    QStringList ran;
};

TEST_F(AppCallGateOrigins, TheSignInReportComesOnlyFromTheSignInServersOrigin)
{
    const QUrl real(TarvelConstants::instance().TWITTERAUTH);
    ASSERT_EQ(real.scheme(), "http");
    ASSERT_GT(real.port(), 0);
    struct Case {
        const char* name;
        QString page;
        bool runs;
    };
    const Case cases[] = {
        {"the sign-in page", signIn(), true},
        {"its query", signIn([](QUrl& u) { u.setQuery("oauth_token=t"); }), true},
        {"another host, same port and path", signIn([](QUrl& u) { u.setHost("localhost"); }), false},
        {"another address of the loopback", signIn([](QUrl& u) { u.setHost("127.0.0.2"); }), false},
        {"a host that starts like it", signIn([](QUrl& u) { u.setHost(u.host() + ".evil.example"); }), false},
        {"https instead of http", signIn([](QUrl& u) { u.setScheme("https"); }), false},
        {"ws instead of http", signIn([](QUrl& u) { u.setScheme("ws"); }), false},
        {"another port", signIn([&](QUrl& u) { u.setPort(real.port() + 1); }), false},
        {"the default port", signIn([](QUrl& u) { u.setPort(-1); }), false},
        {"its origin as user info of another host",
            "http://" + real.host() + ":" + QString::number(real.port()) + "@evil.example" + real.path(), false},
        {"a local file of the same path", "file://" + real.path(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(runsFrom(c.page, "twitterauthed"), c.runs) << c.name << ": " << c.page.toStdString();
}

TEST_F(AppCallGateOrigins, APageOfTheSignInOriginSendsNothingElse)
{
    EXPECT_FALSE(runsFrom(signIn(), "toast"));
    EXPECT_TRUE(runsFrom(TVKTools::fileURL(HTMLManager::instance().working() + "/index.html"), "toast"));
}

// What each origin may send, asked of the gate itself: the bridge already stops refused pages
// before it reads their command, so this is the gate's own guard.
TEST(AppCallGate, ARefusedOriginMaySendNothing)
{
    for (const char* action : {"twitterauthed", "toast", "login", "", "noSuchCommand"}) {
        EXPECT_FALSE(AppCallGate::allows(AppCallGate::Origin::Refused, action)) << action;
        EXPECT_TRUE(AppCallGate::allows(AppCallGate::Origin::Local, action)) << action;
        EXPECT_EQ(AppCallGate::allows(AppCallGate::Origin::TwitterSignIn, action), QString(action) == "twitterauthed")
            << action;
    }
}

}
