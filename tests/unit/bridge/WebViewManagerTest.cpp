/*
 * Drives the web view host on a fake platform: a test puts a page view on stage, reports finished
 * or failed loads through its fake web view, moves the scheduler by hand and reads back
 * rectangles, loads, scripts and dialogs. The first group covers layout, switching of views, load
 * errors and dialogs for pages shown at once. The later group covers a held page, where order
 * matters: hold() comes before the view goes on stage, openHeld() starts its load,
 * loadingComplete() reports it drawn and release() brings it on screen. What happens while it is
 * held is kept back until that release.
 */
#include "BridgeFixture.h"
#include "LogCapture.h"

#include "core/EnvironmentData.h"
#include "core/PageFiles.h"
#include "shell/MainView.h"
#include "templates/HTMLManager.h"


namespace {

struct ScaleCase {
    double dpi;
    double scale;
};

TEST(WebViewManagerScale, DensityBucketsOf80DpiRoundHalvesUp)
{
    // The density is rounded to a multiple of 80 and 320 is divided by it. 326 / 80 is 4.08, so 4
    // buckets, 320 and a scale of 1.0; 200 / 80 is 2.5, which goes up to 3 buckets, 240. 120 goes
    // up to 160 in the same way and shares its scale of 2.0.
    const ScaleCase cases[] = {{326, 1.0}, {401, 0.8}, {480, 320.0 / 480}, {160, 2.0}, {200, 320.0 / 240}, {120, 2.0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(WebViewManager::scaleFor(c.dpi), c.scale) << c.dpi << " dpi";
}

TEST(WebViewManagerScale, TakenFromTheScreenWhenTheHostIsMade)
{
    TestPlatform platform;
    // The density has to be set before the first call of instance(), because the scale is taken
    // when the host is made. 200 is a halfway case, so the result also shows that the rounding
    // applies here.
    platform.system.dpi = 200;
    EXPECT_DOUBLE_EQ(WebViewManager::instance().scale(), 320.0 / 240);
}

class WebViewManagerTest : public BridgeFixture {};

// Bar heights and offsets come out multiplied by 1.5 in the 720 x 960 window: the action bar's 112
// becomes a top of 168, the tab bar's 100 takes 150 from the bottom, and 960 - 168 - 150 leaves
// 642. The web view gets 644, and an offset of -200 moves the left edge to -300.
TEST_F(WebViewManagerTest, ViewportLiesBetweenTheBarsAndTheWebViewIsTwoPixelsTaller)
{
    FakeWebView* web = shown(page("home"));
    host.setActionbarHeight(112);
    host.setTabbarHeight(100);
    EXPECT_EQ(host.viewport(), QRect(0, 168, 720, 642));
    EXPECT_EQ(web->rect, QRect(0, 168, 720, 644));

    // Shifted by the side menu: the width stays the window's.
    host.setViewportOffset(-200);
    EXPECT_EQ(host.viewport(), QRect(-300, 168, 720, 642));
}

// A bar height set before init() is remembered but gives no viewport and no signal, as there is no
// window size to compute from. init() then applies it: a top of 168 and a height of 960 - 168 =
// 792.
TEST_F(WebViewManagerTest, NothingIsComputedBeforeInitAndEqualWritesDoNotRecompute)
{
    int announced = 0;
    QObject::connect(&host, &WebViewManager::viewportChanged, [&announced] { ++announced; });
    host.setActionbarHeight(112);
    host.updateViewport();
    EXPECT_EQ(announced, 0);
    EXPECT_TRUE(host.viewport().isNull());

    host.init([] { return QSize(720, 960); });
    EXPECT_EQ(host.viewport(), QRect(0, 168, 720, 792));
    // Counting starts afresh here, so that what init() announced cannot hide a signal caused by
    // the equal write.
    announced = 0;
    host.setActionbarHeight(112);
    EXPECT_EQ(announced, 0);
}

TEST_F(WebViewManagerTest, WindowSizeIsReadAtEachComputation)
{
    QSize window(720, 960);
    // The host is given a function, not a size. Capturing the window by reference lets the test
    // turn it afterwards; a size kept from init() would still give 720 x 960.
    host.init([&window] { return window; });
    window = QSize(960, 720);
    host.updateViewport();
    EXPECT_EQ(host.viewport(), QRect(0, 0, 960, 720));
}

TEST_F(WebViewManagerTest, FullViewportIgnoresTheBarsUntilItIsLeft)
{
    FakeWebView* web = shown(page("home"));
    host.setActionbarHeight(112);
    host.setTabbarHeight(100);
    host.setFullViewport(true);
    EXPECT_EQ(host.viewport(), QRect(0, 0, 720, 960));
    // An offset set in full viewport changes nothing at once but is kept: leaving the mode places
    // the left edge at -100 * 1.5 = -150, together with both bars.
    host.setViewportOffset(-100);
    EXPECT_EQ(host.viewport(), QRect(0, 0, 720, 960));
    EXPECT_EQ(web->rect, QRect(0, 0, 720, 962));

    host.setFullViewport(false);
    EXPECT_EQ(host.viewport(), QRect(-150, 168, 720, 642));
}

// The old web view is stopped, shrunk to no width and disposed as soon as the new view goes on
// stage. The new one is uncovered in two steps counted from that moment: the wait dialog closes at
// 400 ms, and the web view gets its real rectangle at 750 ms, until when it has no size.
TEST_F(WebViewManagerTest, ShowHidesThePreviousViewAndUncoversTheNewOneInSteps)
{
    HTMLView* first = page("home");
    FakeWebView* old = shown(first);
    platform.dialogs.events.clear();

    HTMLView* second = page({{"data", "news"}});
    second->addedToStage();
    FakeWebView* web = platform.webViews.last();
    EXPECT_EQ(host.html(), second);
    EXPECT_TRUE(waitOpen());
    EXPECT_TRUE(old->disposed);
    EXPECT_EQ(old->rect, QRect(0, 0, 0, 2));
    EXPECT_GE(old->stops, 1);
    EXPECT_EQ(first->web(), nullptr);
    EXPECT_EQ(web->loads, QStringList{HTMLManager::instance().getPath("news")});

    platform.scheduler.advance(399);
    EXPECT_TRUE(waitOpen());
    platform.scheduler.advance(1);
    EXPECT_FALSE(waitOpen());
    platform.scheduler.advance(349);
    EXPECT_EQ(web->rect, QRect(0, 0, 0, 0));
    platform.scheduler.advance(1);
    EXPECT_EQ(web->rect, QRect(0, 0, 720, 962));
}

TEST_F(WebViewManagerTest, ShowOfTheCurrentViewDoesNothing)
{
    HTMLView* view = page("home");
    FakeWebView* web = shown(view);
    platform.dialogs.events.clear();
    // The number of pending tasks is taken before the repeated show(), so the later comparison
    // catches both a restarted uncover and a listener connected twice, which would schedule more
    // than two tasks for one report.
    const int scheduled = platform.scheduler.pending();

    host.show(view);
    EXPECT_TRUE(platform.dialogs.events.isEmpty());
    EXPECT_EQ(platform.scheduler.pending(), scheduled);
    EXPECT_FALSE(web->disposed);
    // Still listened to once: one location report schedules one end of load.
    view->setShowExternal(true);
    web->finish("https://example.com/a");
    EXPECT_EQ(platform.scheduler.pending(), scheduled + 2);
}

// An app call is answered by refusing the navigation, so it leaves no trace in the history, and it
// clears the external flag set just before. An ordinary address is let through, sets that flag and
// ends its load by timer after 1000 ms.
TEST_F(WebViewManagerTest, AppCallAddressesNeverLoadAndOtherAddressesEndTheirLoadAfterASecond)
{
    HTMLView* view = page("home");
    FakeWebView* web = shown(view);
    const QStringList before = web->history;

    view->setShowExternal(true);
    EXPECT_FALSE(web->navigate(appCall({{"action", "trace"}})));
    EXPECT_EQ(web->history, before);
    EXPECT_FALSE(view->showExternal());
    EXPECT_TRUE(platform.dialogs.ofKind("alert").isEmpty()) << "the cancelled load is no failure";

    host.setActionbarHeight(112);
    host.waitLoading(false);
    // The rectangle is emptied so that the final check can only pass if the end of the load places
    // the web view again: 960 - 168 is 792, plus the two extra pixels.
    web->rect = QRect();
    EXPECT_TRUE(web->navigate("https://example.com/page"));
    EXPECT_TRUE(view->showExternal());
    platform.scheduler.advance(999);
    EXPECT_TRUE(waitOpen());
    platform.scheduler.advance(1);
    EXPECT_FALSE(waitOpen());
    EXPECT_EQ(web->rect, QRect(0, 168, 720, 794));
}

// The answer to a failure depends on what came before it. Until a page has finished, error -102
// makes the view load its own address again without an alert; after that, the same code brings the
// page error alert. A cancelled load brings neither in both states.
TEST_F(WebViewManagerTest, LoadErrorsOfAShownPageSayWhatHappened)
{
    HTMLView* view = page("home");
    view->addedToStage();
    FakeWebView* web = platform.webViews.last();
    const QString address = web->loads.value(0);
    const LogCapture log;

    // Nothing showed yet: the view tries its own address again; a cancelled load (an app-call
    // sent while the page loads) is no failure.
    web->fail(NativeWebView::CANCELLED);
    EXPECT_EQ(web->loads, QStringList{address});
    web->fail(-102);
    EXPECT_EQ(web->loads, (QStringList{address, address}));
    EXPECT_TRUE(platform.dialogs.ofKind("alert").isEmpty());

    web->finish(address);
    web->fail(NativeWebView::CANCELLED);
    EXPECT_TRUE(platform.dialogs.ofKind("alert").isEmpty());

    // Without a connection: the standard alert, and the page stays.
    host.waitLoading(false);
    web->fail(NativeWebView::OFFLINE);
    const auto* alert = platform.dialogs.lastAlert(DialogCodes::NO_CONNECTION);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title, "No Internet Connection");
    EXPECT_EQ(alert->message, "Not connected to the internet");
    EXPECT_EQ(web->loads.size(), 2) << "the page stays";
    EXPECT_FALSE(waitOpen()) << "the load has ended";
    EXPECT_EQ(platform.dialogs.lastAlert(DialogCodes::PAGE_ERROR), nullptr);
    // Each failure is said once, by the page's address without its query; a cancelled load is not.
    const QString said = "tarvel.bridge: page failed to load: " + QUrl(address).adjusted(QUrl::RemoveQuery).toString();
    EXPECT_EQ(log.lines(), (QStringList{said + " error -102", said + " error -1009"}));

    // Online, a missing page or a refused server is the page's fault, not the connection's.
    struct Case {
        int code;
        const char* shown;
    };
    web->history = {"previous", address};
    web->load("https://forum.test/missing");
    // A positive code is shown as it is and a negative one with the word error. The events are
    // cleared in each round, so that an alert of the round before cannot satisfy the checks.
    for (const Case& c : {Case{404, "(404)"}, Case{-6, "(error -6)"}, Case{-102, "(error -102)"}}) {
        platform.dialogs.events.clear();
        host.waitLoading(false);
        web->fail(c.code);
        EXPECT_EQ(platform.dialogs.lastAlert(DialogCodes::NO_CONNECTION), nullptr) << c.code;
        const auto* error = platform.dialogs.lastAlert(DialogCodes::PAGE_ERROR);
        ASSERT_NE(error, nullptr) << c.code;
        EXPECT_TRUE(error->message.contains(c.shown)) << error->message.toStdString();
        EXPECT_EQ(error->buttons, (QStringList{"Back", "Try again"}));
        EXPECT_FALSE(waitOpen()) << "no wait dialog is left behind";
    }
    const qsizetype loads = web->loads.size();
    // Button 1 is "Try again" and button 0 is "Back", the order of the list checked above. The
    // retry must use the address that failed, not the page view's own.
    platform.dialogs.answer(DialogCodes::PAGE_ERROR, 1);
    EXPECT_EQ(web->loads.size(), loads + 1);
    EXPECT_EQ(web->loads.last(), "https://forum.test/missing") << "the retry loads the page that failed";
    web->fail(404);
    platform.dialogs.answer(DialogCodes::PAGE_ERROR, 0);
    EXPECT_EQ(web->history.size(), 1) << "the way back";
}

// The first end of load uses up the request for the check, so a second one does not repeat it. The
// last waitLoading() call decides: false after true withdraws the request.
TEST_F(WebViewManagerTest, HomeLoadingRunsTheOptInCheckAtTheNextLoadEndOnly)
{
    shown(page("home"));
    int pushChecks = 0;
    QObject::connect(&EnvironmentData::instance(), &EnvironmentData::pushCheckRequested, [&pushChecks] { ++pushChecks; });

    host.waitLoading(true);
    EXPECT_TRUE(waitOpen());
    host.loadingComplete();
    host.loadingComplete();
    EXPECT_EQ(pushChecks, 1);
    EXPECT_FALSE(waitOpen());

    host.waitLoading(true);
    host.waitLoading(false);
    host.loadingComplete();
    EXPECT_EQ(pushChecks, 1);
}

// The activation before the request must not count, two requests before one activation make one
// reload, and the activation after that finds nothing left to do.
TEST_F(WebViewManagerTest, ReloadOnlyAtTheFirstActivationAfterItWasAsked)
{
    FakeWebView* web = shown(page("home"));
    platform.application.activate();
    host.reloadOnActivation();
    host.reloadOnActivation();
    platform.application.activate();
    platform.application.activate();
    EXPECT_EQ(web->reloads, 1);
}

// The cases run in order on one page: "newsfeed" sets a button first, so the empty result for
// "home" shows that the earlier button is taken away and not just left unset.
TEST_F(WebViewManagerTest, ActionButtonsFollowTheLastPieceOfEachNewAddress)
{
    MainView& main = MainView::instance();
    FakeWebView* web = shown(page("file:///h/start"));
    const std::pair<const char*, const char*> cases[] = {
        {"file:///h/newsfeed", MainView::HOME}, {"file:///h/home", ""}, {"file:///h/article", MainView::BACK}};
    for (const auto& [address, button] : cases) {
        web->navigate(address);
        EXPECT_EQ(main.actionButton(), button) << address;
    }
}

TEST_F(WebViewManagerTest, OperationsWithoutAPageViewDoNothing)
{
    host.back();
    host.reload();
    host.stop();
    host.uncover();
    host.runJavaScript("x()");
    EXPECT_EQ(host.web(), nullptr);
    EXPECT_EQ(host.location(), QString());
}

// The answer given before listenToDialogs() is lost, not delivered later. Calling it twice must
// not connect twice, or the second close would be listed two times.
TEST_F(WebViewManagerTest, DialogClosesAreAnnouncedOnlyOnceListeningStarted)
{
    QList<int> closed;
    QObject::connect(&host, &WebViewManager::dialogClosed, [&closed](int id, int) { closed.append(id); });
    platform.dialogs.answer(DialogCodes::ARTICLE_ERROR, 1);
    host.listenToDialogs();
    host.listenToDialogs();
    platform.dialogs.answer(DialogCodes::MAGAZINE_DOWNLOAD, 1);
    EXPECT_EQ(closed, QList<int>{DialogCodes::MAGAZINE_DOWNLOAD});
}

}

// The start page made under the advertisement: held, its web view draws concealed at its place.
class HeldPage : public BridgeFixture {
protected:
    HeldPage()
    {
        QObject::connect(&EnvironmentData::instance(), &EnvironmentData::pushCheckRequested, [this] { ++pushChecks; });
        QObject::connect(&host, &WebViewManager::homeShown, [this](bool drawn) {
            ++homeShows;
            shownDrawn = drawn;
        });
        // hold() has to come before the view goes on stage, otherwise the view would be shown and
        // loaded at once. The signals are connected still earlier so that no early announcement is
        // missed, and the web view is fetched last, once the stage has given the page one.
        host.hold();
        view->addedToStage();
        web = platform.webViews.last();
    }

    HTMLView* view = page({{"data", "home"}});
    FakeWebView* web = nullptr;
    int pushChecks = 0;
    int homeShows = 0; // the moment the start tab's picture is taken
    bool shownDrawn = false;
};

TEST_F(HeldPage, TakesItsPlaceConcealedOnceDrawnWithNoWaitDialogAndLoadsOnlyWhenOpened)
{
    EXPECT_EQ(host.html(), view);
    EXPECT_TRUE(web->concealed);
    EXPECT_EQ(web->rect, QRect(0, 0, 0, 2)) << "not placed while it loads";
    EXPECT_TRUE(web->loads.isEmpty());
    EXPECT_FALSE(waitOpen());

    // Opening twice must not load twice, since a second load would restart the page while it
    // draws.
    host.openHeld();
    host.openHeld();
    EXPECT_EQ(web->loads, QStringList{HTMLManager::instance().getPath("home")}) << "once";
    // The page's own calls while it draws unseen.
    host.waitLoading(true);
    web->finish(web->loads.last());
    host.loadingComplete();
    // Waiting out the uncover time shows that being placed does not reveal the page: it has its
    // full rectangle, yet stays concealed until release().
    platform.scheduler.advance(WebViewManager::UNCOVER_MS);
    EXPECT_FALSE(waitOpen());
    EXPECT_TRUE(web->concealed);
    EXPECT_EQ(web->rect, QRect(0, 0, 720, 962));
    EXPECT_EQ(pushChecks, 0) << "the opt-in waits for the page to be seen";
    EXPECT_EQ(homeShows, 0);

    host.release();
    EXPECT_FALSE(web->concealed);
    EXPECT_EQ(web->rect, QRect(0, 0, 720, 962));
    EXPECT_FALSE(waitOpen());
    EXPECT_EQ(pushChecks, 1);
    EXPECT_EQ(homeShows, 1);
    EXPECT_TRUE(shownDrawn);
    // A second release() finds nothing held, so neither the opt-in check nor the home announcement
    // is repeated.
    host.release();
    EXPECT_EQ(pushChecks, 1);
    EXPECT_EQ(homeShows, 1);
}

// Without openHeld() the release has to start the load itself, and the wait dialog is allowed from
// then on. Here the end of the load reveals the page, and homeShown carries false because the page
// had not drawn when it was released.
TEST_F(HeldPage, ReleasedBeforeItHasDrawnItLoadsAndShowsAsAnyPageDoes)
{
    host.release();
    EXPECT_EQ(web->loads, QStringList{HTMLManager::instance().getPath("home")});
    EXPECT_TRUE(waitOpen());
    EXPECT_TRUE(web->concealed) << "until the page draws or the uncover is due";
    host.waitLoading(true);
    host.loadingComplete();
    EXPECT_FALSE(web->concealed);
    EXPECT_FALSE(waitOpen());
    EXPECT_EQ(homeShows, 1);
    EXPECT_FALSE(shownDrawn) << "placed only now: its picture must wait";
}

// Three moments are told apart. A rewrite before the load is dropped, one between the load and
// loadingComplete() is kept and sent at that call, and one after it goes out on the next scheduler
// pass. The load count stays at one throughout.
TEST_F(HeldPage, FilesRewrittenWhileItDrawsReachItOnceItHasDrawnAndNeverRestartIt)
{
    const QString address = HTMLManager::instance().getPath("home");
    const QString articles = platform.folders.storage() + "/content/articles.json";
    PageFiles::instance().changed(articles);
    platform.scheduler.advance(0);
    host.openHeld();
    web->finish(address);
    EXPECT_TRUE(web->scripts.isEmpty()) << "written before it loaded: it reads them as it loads";

    PageFiles::instance().changed(articles);
    platform.scheduler.advance(0);
    EXPECT_TRUE(web->scripts.isEmpty()) << "told while it renders, its first render could overtake the refresh";
    host.loadingComplete();
    ASSERT_EQ(web->scripts.size(), 1);
    EXPECT_TRUE(web->scripts[0].contains(R"(Leafdeck.refresh(["../content/articles.json"]))")) << web->scripts[0].toStdString();

    PageFiles::instance().changed(articles);
    platform.scheduler.advance(0);
    EXPECT_EQ(web->scripts.size(), 2) << "drawn: told as on screen";
    EXPECT_EQ(web->loads, QStringList{address});
}

// Here loadingComplete() never comes, so release() itself has to send the kept notice, or the page
// would go on screen with old content.
TEST_F(HeldPage, FilesRewrittenWhileItDrawsReachItWhenReleasedFirst)
{
    host.openHeld();
    web->finish(HTMLManager::instance().getPath("home"));
    PageFiles::instance().changed(platform.folders.storage() + "/content/social.json");
    platform.scheduler.advance(0);
    EXPECT_TRUE(web->scripts.isEmpty());
    host.release();
    ASSERT_EQ(web->scripts.size(), 1);
    EXPECT_TRUE(web->scripts[0].contains("../content/social.json"));
}

// A held page that fails to load says so once it comes on screen, never over the advertisement;
// its alert then works as any page's.
struct HeldFailure {
    const char* name;
    bool drawn; // it had reported its load's end before the failure
    int code;
    // The code of the dialog expected after release, which differs between a lost connection and a
    // page's own failure.
    int alert;
};

// GoogleTest finds this by the parameter's type and prints the case name; without it, a failing
// case would be described by the raw bytes of the struct.
inline void PrintTo(const HeldFailure& c, std::ostream* out) { *out << c.name; }

// Only the parameter interface is added, because HeldPage already derives from the test base
// class; TestWithParam would bring in that base a second time.
class HeldPageFailure : public HeldPage, public ::testing::WithParamInterface<HeldFailure> {};

TEST_P(HeldPageFailure, IsToldWhenThePageComesOnScreen)
{
    const HeldFailure& c = GetParam();
    host.openHeld();
    web->finish(HTMLManager::instance().getPath("home"));
    if (c.drawn)
        host.loadingComplete();
    // A different address from the home page is loaded, so that the retry at the end can be told
    // from a plain reload of the view's own page.
    web->load("missing.html");
    web->fail(c.code);
    platform.scheduler.advance(WebViewManager::UNCOVER_MS);
    EXPECT_TRUE(platform.dialogs.ofKind("alert").isEmpty()) << "over the advertisement";

    host.release();
    EXPECT_NE(platform.dialogs.lastAlert(c.alert), nullptr);
    EXPECT_EQ(platform.dialogs.ofKind("alert").size(), 1);
    EXPECT_FALSE(web->concealed);
    EXPECT_EQ(web->rect, QRect(0, 0, 720, 962)) << "on screen with its alert";
    EXPECT_FALSE(waitOpen()) << "its load has ended";
    host.release();
    EXPECT_EQ(platform.dialogs.ofKind("alert").size(), 1) << "told once";
    if (c.alert == DialogCodes::PAGE_ERROR) {
        platform.dialogs.answer(DialogCodes::PAGE_ERROR, 1);
        EXPECT_EQ(web->loads.last(), "missing.html") << "the retry loads the page that failed";
    }
}

// The last argument turns each case's name into the end of its test name, so these names must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Held, HeldPageFailure,
    ::testing::Values(HeldFailure{"AfterItDrew", true, 404, DialogCodes::PAGE_ERROR},
        HeldFailure{"BeforeItDrew", false, -6, DialogCodes::PAGE_ERROR},
        HeldFailure{"NoConnection", false, NativeWebView::OFFLINE, DialogCodes::NO_CONNECTION}),
    [](const auto& info) { return std::string(info.param.name); });

// The kept failure belongs to the page view, not to the host: once another view has taken the
// screen, releasing must not raise an alert about a page that is gone.
TEST_F(HeldPage, ALoadErrorOfAPageViewThatLeftTheScreenIsNotTold)
{
    host.openHeld();
    web->finish(HTMLManager::instance().getPath("home"));
    web->load("missing.html");
    web->fail(-6);
    shown(page({{"data", "user"}}));
    host.release();
    EXPECT_TRUE(platform.dialogs.ofKind("alert").isEmpty());
}
