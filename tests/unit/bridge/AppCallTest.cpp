/*
 * Lets a page on a fake web view navigate to app-calls and checks what the shell then does: tabs
 * selected, dialogs shown, videos played, pages reloaded. An app-call is a navigation that the
 * bridge cancels, so a test looks at the effect and at the history, which must not grow. Time
 * moves only when a test advances the fake scheduler, which makes the delays exact. The later
 * tests turn to the gate, which decides by the page's address, the frame and redirects whether a
 * command runs, which pages count as served content and which frames a page may hold.
 */
#include "BridgeFixture.h"
#include "CannedHttpServer.h"

#include "bridge/AppCallCommands.h"
#include "bridge/AppCallDecoder.h"
#include "bridge/AppCallGate.h"
#include "bridge/ShellCommands.h"
#include "content/ArticleManager.h"
#include "core/EnvironmentData.h"
#include "core/LanguageManager.h"
#include "core/TVKTools.h"
#include "shell/ViewManager.h"
#include "core/TarvelConstants.h"
#include "platform/Folders.h"
#include "templates/HTMLManager.h"

#include <QDir>

namespace {

// A page of the working folder on screen, with the shell's commands installed.
class AppCallTest : public BridgeFixture {
protected:
    // The page must be shown from the working folder's home address, since the gate would refuse
    // commands from elsewhere. The dialog events are cleared last, so whatever showing the page
    // raised is not mistaken for a command's effect.
    void SetUp() override
    {
        ShellCommands::install(AppCallCommands::instance());
        QObject::connect(&EnvironmentData::instance(), &EnvironmentData::selectTabRequested,
            [this](int index) { tabs.append(index); });
        web = shown(page({{"data", "home"}}), HTMLManager::instance().getPath("home"));
        platform.dialogs.events.clear();
    }

    // The page navigates to the app-call of command; true when the navigation went ahead.
    bool send(const Json& command) { return web->navigate(appCall(command)); }

    FakeWebView* web = nullptr;
    QList<int> tabs;
};

// The id comes as text here. At 199 ms nothing may have been selected, and one more millisecond
// completes the delay; the history still holds just the home page because the app-call was
// cancelled.
TEST_F(AppCallTest, MainTabNavigationNeverLoadsAndSelectsTheTab200msLater)
{
    EXPECT_FALSE(send({{"action", "maintabnavigation"}, {"id", "2"}}));
    EXPECT_EQ(web->history.size(), 1);
    platform.scheduler.advance(199);
    EXPECT_TRUE(tabs.isEmpty());
    platform.scheduler.advance(1);
    EXPECT_EQ(tabs, QList<int>{2});
}

// Each command waits 200 ms from its own arrival: the first, sent at 0, selects tab 3 at 200, and
// the second, sent at 100, selects tab 1 at 300. A later command neither cancels nor postpones an
// earlier one. The second id is a JSON number, which is accepted like text.
TEST_F(AppCallTest, NavigationCommandsKeepTheirOrder)
{
    send({{"action", "maintabnavigation"}, {"id", "3"}});
    platform.scheduler.advance(100);
    send({{"action", "maintabnavigation"}, {"id", 1}});
    platform.scheduler.advance(100);
    EXPECT_EQ(tabs, QList<int>{3});
    platform.scheduler.advance(100);
    EXPECT_EQ(tabs, (QList<int>{3, 1}));
}

// The view's name is looked up among the main tabs, so "video" gives index 1. A view that no tab
// shows still requests a selection, with -1. Both view commands arrive at 50 ms and take effect at
// 250, after the tab command of time 0 has taken effect at 200.
TEST_F(AppCallTest, ViewNavigationSelectsTheTabShowingTheViewInOrderWithOtherNavigation)
{
    const Json page = {{"type", ShellCommands::HTML_VIEW}, {"active", true}};
    Json news = page, video = page;
    news["data"] = "news";
    video["data"] = "video";
    ViewManager::instance().setMain(Json::array({news, video}));

    send({{"action", "maintabnavigation"}, {"id", "2"}});
    platform.scheduler.advance(50);
    send({{"action", "viewnavigation"}, {"id", "video"}});
    send({{"action", "viewnavigation"}, {"id", "shownByNoTab"}});
    platform.scheduler.advance(150);
    EXPECT_EQ(tabs, QList<int>{2});
    platform.scheduler.advance(50);
    EXPECT_EQ(tabs, (QList<int>{2, 1, -1}));
}

TEST(AppCallTabIndex, IsTheIntegerAtTheStartOfTheText)
{
    // Reading stops at the first character that does not fit, so "2.9" gives 2, and text without
    // leading digits gives 0. A 0x prefix switches to base 16, where "0x1A" is 16 + 10 = 26. A
    // number too large for an int is held at the largest int instead of wrapping round.
    const std::pair<const char*, int> cases[] = {
        {"2", 2}, {"12abc", 12}, {"0x1A", 26}, {"0X10", 16}, {"0x", 0}, {"abc", 0}, {"", 0}, {" 4", 4}, {"-1", -1},
        {"2.9", 2}, {"99999999999", std::numeric_limits<int>::max()}};
    for (const auto& [text, index] : cases)
        EXPECT_EQ(ShellCommands::leadingInteger(text), index) << text;
}

TEST_F(AppCallTest, CommandsThatDoNothingOrAreNotKnown)
{
    // The bar height is set before the viewport is noted; the other way round, the height itself
    // would look like a change made by a command.
    host.setActionbarHeight(10);
    const QRect viewport = host.viewport();
    // Comparing the number of pending tasks also catches a command that would act only after a
    // delay.
    const int scheduled = platform.scheduler.pending();
    // Command names are matched with their case, so "Toast" is unknown. The last entry is valid
    // JSON but an array, so it has no action to read. Unknown or not, the navigation is cancelled.
    const Json commands[] = {
        {{"action", "trace"}, {"message", "x"}}, {{"action", "flushHistory"}}, {{"action", "readPDF"}},
        {{"action", "updateViewport"}}, {{"action", "Toast"}, {"message", "wrong case"}}, {{"message", "no action"}},
        {{"action", ""}, {"message", "empty action"}}, {{"action", "noSuchCommand"}}, Json::array({"toast"})};
    for (const Json& command : commands)
        EXPECT_FALSE(send(command)) << command.dump();
    EXPECT_TRUE(platform.dialogs.events.isEmpty());
    EXPECT_EQ(host.viewport(), viewport);
    EXPECT_EQ(platform.scheduler.pending(), scheduled);
    EXPECT_EQ(web->reloads, 0);
}

TEST_F(AppCallTest, BrokenPayloadsAreCancelledAndChangeNothing)
{
    // The payloads fail at different stages: the first is no base64, the second decodes to bytes
    // that are no UTF-8, the third is JSON cut short, and the last leaves nothing after the
    // app-call prefix.
    const QString payloads[] = {
        "not base64!",
        QString::fromLatin1(QByteArray("\xff\xfe\xfd").toBase64()),
        QString::fromLatin1(QByteArray("{\"action\":").toBase64()),
        "",
    };
    for (const QString& payload : payloads) {
        EXPECT_FALSE(AppCallDecoder::decode(WebViewManager::APPCALL + payload)) << payload.toStdString();
        EXPECT_FALSE(web->navigate(WebViewManager::APPCALL + payload));
    }
    EXPECT_TRUE(platform.dialogs.events.isEmpty());
    EXPECT_EQ(web->history.size(), 1);
}

TEST_F(AppCallTest, TheReportOfABrokenPayloadCarriesNoneOfItsContent)
{
    CannedHttpServer server;
    platform.useServer(server.origin());
    // The closing brace is left out on purpose, so that a form with a password fails to parse and
    // gets reported.
    const QByteArray form = "{\"action\":\"login\",\"email\":\"ann@example.org\",\"password\":\"hunter2-secret\"";
    const QString payload = QString::fromLatin1(form.toBase64());
    EXPECT_FALSE(web->navigate(WebViewManager::APPCALL + payload));
    ASSERT_TRUE(spinUntil([&] { return !server.receivedTo("applogs.json").empty(); }));
    const auto reports = server.receivedTo("applogs.json");
    for (const auto& [name, value] : reports.front().form) {
        EXPECT_EQ(value.find("hunter2"), std::string::npos) << name;
        // Sixteen base64 characters stand for the first twelve bytes of the form, so a report that
        // quoted even the start of the encoded payload would fail here.
        EXPECT_EQ(value.find(payload.left(16).toStdString()), std::string::npos) << name;
    }
}

// The command names no duration, and the toast is shown long all the same.
TEST_F(AppCallTest, ToastKeepsTextOutsideAscii)
{
    const QString text = QString::fromUtf8("Grüße aus 東京 🎮");
    send({{"action", "toast"}, {"message", JsonText::utf8(text)}});
    const auto toasts = platform.dialogs.ofKind("toast");
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts[0].message, text);
    EXPECT_TRUE(toasts[0].longDuration);
}

TEST_F(AppCallTest, AlertUsesThePagesTitleAndMessageWithTheDefaultButton)
{
    send({{"action", "alert"}, {"title", "Hi"}, {"message", "There"}});
    const auto* alert = platform.dialogs.lastAlert(DialogCodes::ALERT);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title, "Hi");
    EXPECT_EQ(alert->message, "There");
    EXPECT_TRUE(alert->buttons.isEmpty());
}

// The first loadingComplete after waitLoadingHome asks for the check and uses up that request, so
// the second adds none. A plain waitLoading does not ask for it, which leaves the count at 1 at
// the end.
TEST_F(AppCallTest, WaitLoadingHomeThenLoadingCompleteRunsTheOptInCheckOnce)
{
    int pushChecks = 0;
    QObject::connect(&EnvironmentData::instance(), &EnvironmentData::pushCheckRequested, [&pushChecks] { ++pushChecks; });
    send({{"action", "waitLoadingHome"}});
    EXPECT_TRUE(waitOpen());
    // The web view's rectangle is emptied first, so the size found afterwards must have been set
    // by loadingComplete.
    web->rect = QRect();
    send({{"action", "loadingComplete"}});
    send({{"action", "loadingComplete"}});
    EXPECT_EQ(pushChecks, 1);
    EXPECT_FALSE(waitOpen());
    EXPECT_EQ(web->rect, QRect(0, 0, 720, 962));

    send({{"action", "waitLoading"}});
    send({{"action", "loadingComplete"}});
    EXPECT_EQ(pushChecks, 1);
}

// At the fixture's scale of 2/3 a bar of 112 takes 112 / (2/3) = 168 pixels of the window, which
// leaves 960 - 168 = 792 below it. With fullsize the page covers the whole window, and turning it
// off brings the bar's space back.
TEST_F(AppCallTest, MagazineResizeSwitchesFullViewport)
{
    host.setActionbarHeight(112);
    send({{"action", "magazineResize"}, {"fullsize", true}});
    EXPECT_EQ(host.viewport(), QRect(0, 0, 720, 960));
    send({{"action", "magazineResize"}, {"fullsize", false}});
    EXPECT_EQ(host.viewport(), QRect(0, 168, 720, 792));
}

// The file is resolved against the working folder. The second path climbs out of that folder and
// starts no playback, so one play is recorded for two commands.
TEST_F(AppCallTest, VideoCommands)
{
    send({{"action", "playVideo"}, {"file", "media/clip.mp4"}});
    send({{"action", "playVideo"}, {"file", "../content/videos/clip.mp4"}});
    ASSERT_EQ(platform.video.plays.size(), 1);
    EXPECT_EQ(platform.video.plays[0].path, QDir::cleanPath(HTMLManager::instance().working() + "/media/clip.mp4"));
    send({{"action", "disposeVideo"}});
    EXPECT_FALSE(platform.video.playing);
}

TEST_F(AppCallTest, ArticleErrorStartsADataRunAndItsAlertReloadsThePageWhicheverButton)
{
    send({{"action", "articleError"}});
    EXPECT_TRUE(ArticleManager::instance().working()) << "the run has started when the alert shows";
    const auto* alert = platform.dialogs.lastAlert(DialogCodes::ARTICLE_ERROR);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title, "Oops!");
    EXPECT_EQ(alert->message, LanguageManager::key("articleerror"));
    EXPECT_EQ(alert->buttons, QStringList{"retry"});

    platform.dialogs.answer(DialogCodes::ARTICLE_ERROR, 0);
    EXPECT_EQ(web->reloads, 1);
    // Showing the alert a second time must not connect a second listener: the next answer would
    // then reload twice and bring the count to 3. The answer to a different dialog code afterwards
    // must not reload at all.
    send({{"action", "articleError"}});
    platform.dialogs.answer(DialogCodes::ARTICLE_ERROR, 1);
    EXPECT_EQ(web->reloads, 2) << "one listener, however often the alert was shown";
    platform.dialogs.answer(DialogCodes::DOWNLOAD_COMPLETE, 1);
    EXPECT_EQ(web->reloads, 2);
}

// Only the https and mailto addresses reach the system, in the order sent. Local files, scripts
// and text that is no address are dropped.
TEST_F(AppCallTest, OpenExternalHandsOnlyOutsideAddressesToTheSystem)
{
    for (const char* url : {"https://example.com/a?b=c", "mailto:team@example.com", "file:///etc/passwd",
             "javascript:alert(1)", "not an address"})
        send({{"action", "openexternal"}, {"url", url}});
    EXPECT_EQ(platform.system.opened, (QStringList{"https://example.com/a?b=c", "mailto:team@example.com"}));
    EXPECT_EQ(web->history.size(), 1) << "the web view stays where it is";
}

// Which pages may call what: the working folder anything, the Twitter sign-in page only its
// report, everything else nothing.
struct GateCase {
    const char* name;
    QString page;
    const char* action;
    bool mainFrame;
    bool runs;
    // Says that a server's redirect led to the app-call, in which case the page on screen did not
    // send it itself. It stands last with a default, so the other cases can leave it out.
    bool redirect = false;
};

TEST_F(AppCallTest, TheGateTakesCommandsOnlyFromTheAppsOwnPages)
{
    QStringList ran;
    // These names are registered after the shell's commands, so that a permitted call is recorded
    // in ran.
    for (const char* action : {"toast", "twitterauthed"})
        AppCallCommands::instance().add(action, [&ran, action](const Json&) { ran.append(action); });
    const QString working = HTMLManager::instance().working();
    const QString twitter = TarvelConstants::instance().TWITTERAUTH;
    const QUrl twitterUrl(twitter);
    const QString twitterOrigin = twitterUrl.scheme() + "://" + twitterUrl.authority();
    // A folder matches only at a path boundary, so "-copy" beside the working folder fails, and
    // ".." is resolved before comparing. For the sign-in page the query is ignored, but another
    // path on the same origin is refused.
    const GateCase cases[] = {
        {"working page", TVKTools::fileURL(working + "/index.html") + "?abc", "toast", true, true},
        {"working subfolder", TVKTools::fileURL(working + "/magazines/1/page.html"), "toast", true, true},
        {"frame of a working page", TVKTools::fileURL(working + "/index.html"), "toast", false, false},
        {"install folder", TVKTools::fileURL(HTMLManager::instance().base() + "/index.html"), "toast", true, false},
        {"folder beside with the same prefix", TVKTools::fileURL(working + "-copy/index.html"), "toast", true, false},
        {"climbing out", TVKTools::fileURL(working) + "/../content/x.html", "toast", true, false},
        {"remote page", "https://example.com/page.html", "toast", true, false},
        {"remote page, twitter report", "https://example.com/cb", "twitterauthed", true, false},
        {"sign-in page", twitter + "?oauth=1", "twitterauthed", true, true},
        {"sign-in origin, other page", twitterOrigin + "/callback", "twitterauthed", true, false},
        {"working page, a server's redirect", TVKTools::fileURL(working + "/index.html"), "toast", true, false, true},
        {"sign-in page, a server's redirect", twitter, "twitterauthed", true, false, true},
        {"sign-in page, other command", twitter, "toast", true, false},
        {"no page yet", "", "toast", true, false},
    };
    for (const auto& c : cases) {
        ran.clear();
        web->history = {c.page};
        // The navigation is cancelled in every case, so its result says nothing about the gate;
        // only ran shows whether the command was let through.
        EXPECT_FALSE(web->navigate(appCall({{"action", c.action}}), c.mainFrame, c.redirect)) << c.name;
        EXPECT_EQ(ran, c.runs ? QStringList{c.action} : QStringList{}) << c.name;
    }
}

// Which pages are served content, and what each may load: its issue's folder wherever inside
// the issue it lies, the downloads folder, else the page alone.
TEST_F(AppCallTest, ServedPagesAreLocalFilesOutsideTheWorkingCopyKeptToTheirFolder)
{
    const QString storage = Folders::instance().storage();
    const struct {
        const char* name;
        QString page;
        bool served;
        // An issue's folder is the first one below magazines, however deep the page lies. In the
        // climbing case the two ".." undo TV03 and magazines, leaving x.html directly in the
        // storage folder, so that page gets only itself.
        QString folder;
    } cases[] = {
        {"issue start page", TVKTools::fileURL(storage + "/magazines/TV03/index.html"), true, storage + "/magazines/TV03"},
        {"page deep in an issue", TVKTools::fileURL(storage + "/magazines/TV03/a/b/p.html"), true, storage + "/magazines/TV03"},
        {"climbing out of an issue", TVKTools::fileURL(storage + "/magazines/TV03/../../x.html"), true, storage + "/x.html"},
        {"beside the issues", TVKTools::fileURL(storage + "/magazines/x.html"), true, storage + "/magazines/x.html"},
        {"download", TVKTools::fileURL(storage + "/downloads/page.html"), true, storage + "/downloads"},
        {"working page", TVKTools::fileURL(HTMLManager::instance().working() + "/index.html"), false, {}},
        {"remote page", "https://example.com/index.html", false, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppCallGate::isServed(c.page), c.served) << c.name;
        if (c.served)
            EXPECT_EQ(AppCallGate::servedFolder(c.page), c.folder) << c.name;
    }
}

// A foreign frame in a working page could navigate the top frame to an app-call that the page
// would seem to send: a working page holds working frames only; other pages hold any.
TEST_F(AppCallTest, AWorkingPageHoldsNoForeignFrame)
{
    const QString working = TVKTools::fileURL(HTMLManager::instance().working() + "/index.html");
    const QString issue = TVKTools::fileURL(Folders::instance().storage() + "/magazines/TV03/index.html");
    const struct {
        const char* name;
        QString page;
        QString frame;
        bool loads;
    } cases[] = {
        {"working frame", working, TVKTools::fileURL(HTMLManager::instance().working() + "/rules.html"), true},
        {"remote frame", working, "https://ads.example.com/banner.html", false},
        {"served issue as a frame", working, issue, false},
        {"remote page, remote frame", "https://example.com/", "https://video.example.com/embed", true},
    };
    for (const auto& c : cases) {
        web->history = {c.page};
        // The false marks a navigation inside a frame, while the history's entry stands for the
        // page that holds it. A served issue is a local file too, yet a working page may not frame
        // it.
        EXPECT_EQ(web->navigate(c.frame, false), c.loads) << c.name;
    }
}

}
