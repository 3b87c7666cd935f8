/*
 * Runs the main view, the side menu and the tab navigators on fake web views and a fake scheduler,
 * and checks which tab is selected, how many views it holds and which page is on screen.
 * ViewManager hands out the entries, and the main view makes a tab for each main entry plus a last
 * one for the side menu. When the advertisement ends, the start tab is shown. From then on menu
 * taps, action-button taps and goHome all act on that one tab navigator, and
 * WebViewManager::html() tells which page view is in front.
 */
#include "FakeWebViewFactory.h"
#include "TestPlatform.h"

#include "bridge/HTMLView.h"
#include "bridge/WebViewManager.h"
#include "core/AtomicFile.h"
#include "core/Configuration.h"
#include "core/EnvironmentData.h"
#include "shell/MainView.h"
#include "shell/SubmenuView.h"
#include "shell/TarvelAppTabbedNavigator.h"
#include "shell/TarvelAppViewNavigator.h"
#include "shell/ViewKinds.h"
#include "shell/ViewManager.h"
#include "templates/HTMLManager.h"

#include <gtest/gtest.h>

namespace {

Json entry(const char* label, const char* data, Json extra = Json::object())
{
    Json e = {{"label", label}, {"icon", "i.png"}, {"type", ViewKinds::HTML_VIEW}, {"data", data}, {"active", true}};
    // Keys in extra win over the defaults, so {"active", false} turns an entry off and "type"
    // changes its kind.
    e.update(extra);
    return e;
}

Json dataOf(QObject* view)
{
    auto* page = qobject_cast<HTMLView*>(view);
    // A null view or one of another class gives a text that equals no entry, so the comparison
    // fails with a readable message instead of a crash.
    return page ? page->viewData() : Json("not a page view");
}

// Tabs News (0) and Videos (1), the side-menu tab (2); side menu Videos, Legal, Shop (disabled).
struct ShellTest : ::testing::Test {
    // The order matters: the system name is set before the shell's objects are first used, and the
    // entries are handed out before the side menu and main view are made. The tabs are fetched
    // last, once the advertisement has ended and a second of scheduled work has run.
    explicit ShellTest(const char* os = "Android 14")
    {
        platform.system.os = os;
        auto& views = ViewManager::instance();
        views.setMain(Json::array({entry("News", "newsfeed"), entry("Videos", "videolist")}));
        views.setSub(sub);
        menu = &SubmenuView::instance();
        main = &MainView::instance();
        EnvironmentData::instance().setAdVisible(false); // the advertisement ends
        platform.scheduler.advance(1000);
        tabs = main->tabbedNavigator();
    }

    // The page on screen loads a second page, so it can go back.
    void followLink()
    {
        // Two addresses are needed, since a history of one has nothing to go back to. They go to
        // the newest web view, so call this while the page just made is the one meant.
        FakeWebView* web = platform.webViews.last();
        web->navigate("file:///first");
        web->navigate("file:///second");
    }

    // The side-menu tab comes after the main tabs, so it is index 2 here.
    TarvelAppViewNavigator* side() const { return tabs->last(); }

    TestPlatform platform;
    // Kept as a member so that a test can empty the side menu and hand the same entries out again.
    Json sub = Json::array({entry("Videos", "videolist"), entry("Legal", "legal"), entry("Shop", "shop", {{"active", false}})});
    SubmenuView* menu = nullptr;
    MainView* main = nullptr;
    TarvelAppTabbedNavigator* tabs = nullptr;
};

struct ShellOnIOS : ShellTest {
    ShellOnIOS() : ShellTest("iPhone OS 17") {}
};

}

TEST_F(ShellTest, TheEndOfTheAdvertisementShowsTheStartTabWithItsHomePage)
{
    EXPECT_EQ(main->state(), "normal");
    EXPECT_EQ(EnvironmentData::instance().tabbedNavigator(), tabs);
    EXPECT_EQ(tabs->selectedIndex(), 2);
    EXPECT_EQ(dataOf(side()->activeView()), (Json{{"type", ViewKinds::HTML_VIEW}, {"data", "home"}}));
    EXPECT_EQ(WebViewManager::instance().html(), side()->activeView());
    EXPECT_TRUE(EnvironmentData::instance().startupComplete());
}

TEST_F(ShellTest, SelectingAMainTabEmptiesTheSideMenuTabAndSelectingTheSideMenuTabDoesNot)
{
    tabs->select(0);
    EXPECT_TRUE(side()->empty());
    EXPECT_EQ(WebViewManager::instance().html(), tabs->navigator(0)->activeView());
    menu->tap(1); // Legal: on the side-menu tab
    // Legal is on no main tab, so it opens above the home page on the side-menu tab, giving two
    // views.
    EXPECT_EQ(side()->depth(), 2);
    tabs->select(2);
    EXPECT_EQ(side()->depth(), 2);
}

TEST_F(ShellTest, ASideMenuTapSelectsTheTabShowingTheViewUntilThatPageHasMovedOn)
{
    const Json videos = entry("Videos", "videolist");
    // The Videos entry is the same as that of main tab 1, so the tap selects that tab instead of
    // opening a second copy.
    menu->tap(0);
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_TRUE(side()->empty());

    followLink();
    tabs->select(0);
    tabs->select(1); // comes back with a fresh page that cannot go back
    menu->tap(0);
    EXPECT_EQ(tabs->selectedIndex(), 1);

    followLink();
    // The page on tab 1 now has a history and no longer shows what the entry names, so the view
    // opens on the side-menu tab.
    menu->tap(0);
    EXPECT_EQ(tabs->selectedIndex(), 2);
    ASSERT_EQ(side()->depth(), 2); // the home page, then the tapped view
    EXPECT_EQ(dataOf(side()->activeView()), videos);
    EXPECT_EQ(WebViewManager::instance().html(), side()->activeView());

    // Tapped again while the side-menu tab is up: its top view is replaced.
    menu->tap(1);
    EXPECT_EQ(side()->depth(), 2);
    EXPECT_EQ(dataOf(side()->activeView()), entry("Legal", "legal"));
}

TEST_F(ShellTest, DisabledButtonsUnknownKindsAndTheMenuClosingAfterATap)
{
    EnvironmentData::instance().setSubnaviWidth(252);
    auto& environment = EnvironmentData::instance();
    // Shop is disabled but still gets a button, so the tap indices are 0 Shop, 1 Odd and 2 Legal.
    ViewManager::instance().setSub(Json::array({entry("Shop", "shop", {{"active", false}}),
        entry("Odd", "odd", {{"type", "components.views.subviews.Missing"}}), entry("Legal", "legal")}));
    ASSERT_EQ(menu->buttonGroup().size(), 3);
    EXPECT_FALSE(menu->buttonGroup()[0].toMap().value("enabled").toBool());

    main->tapNavigationArea(40);
    ASSERT_TRUE(environment.subnaviOpen());
    menu->tap(0); // disabled: takes no tap, the menu stays open
    menu->tap(7); // no such button
    EXPECT_TRUE(environment.subnaviOpen());
    menu->tap(1); // names no view kind: only closes the menu
    EXPECT_FALSE(environment.subnaviOpen());
    // Only the home page is there; none of the taps opened a view.
    EXPECT_EQ(side()->depth(), 1);
}

TEST_F(ShellOnIOS, AnAndroidOnlyFirstEntryIsLeftOutOnIOS)
{
    ViewManager::instance().setSub(Json::array({entry("Forum", "forum", {{"platform", 2}}), entry("Legal", "legal")}));
    // Indices count the buttons that are left, so tap(0) below reaches Legal and not the entry
    // that was dropped.
    ASSERT_EQ(menu->buttonGroup().size(), 1);
    EXPECT_EQ(menu->buttonGroup()[0].toMap().value("label").toString(), "Legal");
    menu->tap(0);
    EXPECT_EQ(dataOf(side()->activeView()), entry("Legal", "legal"));
}

TEST_F(ShellTest, ActionButtonForEachAddress)
{
    struct Case {
        QString address;
        bool pageCanGoBack;
        QString button;
    };
    // A newsfeed address gives "home" even when the page can go back, and home and user pages give
    // no button. The other pages here give "back" if the page can go back and "home" if not.
    const Case cases[] = {
        {"file:///html/newsfeed", true, "home"},
        {"file:///html/home", true, ""},
        {"file:///html/user", false, ""},
        {"file:///html/videolist", true, "back"},
        {"file:///html/videolist", false, "home"},
        {"videolist", false, "home"},
    };
    const QString home = HTMLManager::instance().getPath("home");
    const QString user = HTMLManager::instance().getPath("user", "?42");
    const QString newsfeed = HTMLManager::instance().getPath("newsfeed") + "#top";
    const QString news = HTMLManager::instance().getPath("news");
    // The same choices hold for addresses built by getPath, also with an argument or a fragment
    // added. The last address has a query that names no page, and it is treated like an ordinary
    // page without history.
    const Case views[] = {
        {home, true, ""},
        {user, true, ""},
        {newsfeed, true, "home"},
        {news, true, "back"},
        {"file:///html/index.html?not-base64!", false, "home"},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.insert(all.end(), std::begin(views), std::end(views));
    for (const Case& c : all) {
        // Without a new page a case would inherit the history of the one before: videolist without
        // a step back directly follows videolist with one, and would show "back".
        tabs->select(0);
        tabs->select(1); // a fresh page
        if (c.pageCanGoBack)
            followLink();
        main->checkHomeButton(c.address);
        EXPECT_EQ(main->actionButton(), c.button) << c.address.toStdString() << " back " << c.pageCanGoBack;
    }
    main->checkHomeButton("file:///html/videolist");
    main->checkHomeButton(""); // changes nothing
    EXPECT_EQ(main->actionButton(), "home");
}

TEST_F(ShellTest, ATabsFirstPageNeverShowsTheStepBackOfThePageBefore)
{
    tabs->select(0);
    // Tab 0 gets a history so that "back" is really showing before the switch.
    followLink();
    main->checkHomeButton(HTMLManager::instance().getPath("news"));
    ASSERT_EQ(main->actionButton(), "back");
    tabs->select(1); // its page has not loaded yet
    EXPECT_NE(main->actionButton(), "back");
}

TEST_F(ShellTest, ActionRowTapsGoBackInThePageOrHome)
{
    tabs->select(0);
    followLink();
    main->checkHomeButton("file:///html/home"); // no button yet
    main->tapActionButtons(10);
    EXPECT_EQ(platform.webViews.last()->history.size(), 2);

    main->checkHomeButton("file:///html/news");
    ASSERT_EQ(main->actionButton(), "back");
    // The button reaches up to and including 100: a tap at 101 leaves both history entries, and
    // one at 100 takes the page back to a single entry without changing the tab.
    main->tapActionButtons(101); // beyond the button's reach
    EXPECT_EQ(platform.webViews.last()->history.size(), 2);
    main->tapActionButtons(100);
    EXPECT_EQ(platform.webViews.last()->history.size(), 1);
    EXPECT_EQ(tabs->selectedIndex(), 0);

    main->checkHomeButton("file:///html/newsfeed");
    main->tapActionButtons(5);
    EXPECT_EQ(tabs->selectedIndex(), 2);
    // This home view carries "external" and no "type", unlike the one made at the start, so it was
    // opened by the tap.
    EXPECT_EQ(dataOf(side()->activeView()), (Json{{"data", "home"}, {"external", false}}));
}

TEST_F(ShellTest, TheLogoLeavesTheUserOnTheLastTabShowingHomeFromAnywhere)
{
    for (int start : {0, 2}) {
        tabs->select(start);
        // From either start Legal is now in front on the side-menu tab, so goHome has to replace
        // it and not just select the tab.
        menu->tap(1);
        main->goHome();
        EXPECT_EQ(tabs->selectedIndex(), 2);
        EXPECT_EQ(dataOf(side()->activeView()), (Json{{"data", "home"}, {"external", false}})) << start;
        EXPECT_EQ(WebViewManager::instance().html(), side()->activeView());
    }
}

TEST_F(ShellTest, NavigateOpensTheAddressOnTheSideMenuTab)
{
    const QString login = HTMLManager::instance().getPath("userlogin", "?next");
    tabs->select(1);
    menu->tap(1); // the side-menu tab now holds home and Legal
    // Selecting a main tab empties the side-menu tab, so navigate starts from nothing and leaves
    // one view.
    tabs->select(0);
    menu->navigate("userlogin", "?next");
    EXPECT_EQ(tabs->selectedIndex(), 2);
    EXPECT_EQ(side()->depth(), 1);
    // The view's data is the address itself as a JSON text, not an object as for a menu entry.
    EXPECT_EQ(dataOf(side()->activeView()), Json(JsonText::utf8(login)));

    menu->navigate("user");
    EXPECT_EQ(side()->depth(), 1); // replaced, not pushed
    EXPECT_EQ(dataOf(side()->activeView()), Json(JsonText::utf8(HTMLManager::instance().getPath("user"))));
}

TEST_F(ShellTest, TheSideMenuSlidesTheViewportOverHalfASecondAndASecondTapTurnsItAround)
{
    auto& environment = EnvironmentData::instance();
    auto& host = WebViewManager::instance();
    // The slide reports its offset to this host, which is where the test reads it.
    environment.setViewportHost(&host);
    environment.setSubnaviWidth(504);
    ViewManager::instance().setSub(Json::array());
    main->tapNavigationArea(10); // nothing to show: stays closed
    EXPECT_FALSE(environment.subnaviOpen());
    ViewManager::instance().setSub(sub);
    main->tapNavigationArea(120); // beyond the button
    EXPECT_FALSE(environment.subnaviOpen());

    main->tapNavigationArea(10);
    EXPECT_TRUE(environment.subnaviOpen());
    double previous = 0;
    // With a slide of 500 ms this makes four steps, to 400 ms. After each one the offset must have
    // moved further left without reaching -504, and the step after the loop must land on it
    // exactly.
    for (int elapsed = 0; elapsed < EnvironmentData::SUBNAVI_SLIDE_MS - 100; elapsed += 100) {
        platform.scheduler.advance(100);
        EXPECT_LT(host.viewportOffset(), previous);
        EXPECT_GT(host.viewportOffset(), -504);
        previous = host.viewportOffset();
    }
    platform.scheduler.advance(100);
    EXPECT_DOUBLE_EQ(host.viewportOffset(), -504);
    // The offset is divided by the host's scale and rounded to give the viewport's position.
    EXPECT_EQ(host.viewport().x(), qRound(-504 / host.scale()));

    environment.toggleSubnavi();
    platform.scheduler.advance(200);
    // The menu is partly closed here. Turning around must continue from this offset, so a single
    // step later it is already further left again.
    const double midway = host.viewportOffset();
    EXPECT_GT(midway, -504);
    environment.toggleSubnavi(); // opens again from where it is
    platform.scheduler.advance(EnvironmentData::SUBNAVI_STEP_MS);
    EXPECT_LT(host.viewportOffset(), midway);
    platform.scheduler.advance(EnvironmentData::SUBNAVI_SLIDE_MS);
    EXPECT_DOUBLE_EQ(host.viewportOffset(), -504);
    // A finished slide leaves no timer running.
    EXPECT_EQ(platform.scheduler.pending(), 0);
}

TEST(MainViewHighlight, TheSelectedTabColourComesFromTheTemplateStyle)
{
    struct Case {
        const char* colours;
        const char* highlight;
    };
    // A six-digit hex colour is taken and comes back in lower case. A missing key and a colour
    // name both give the default #007dc3.
    const Case cases[] = {
        {R"({"menuHighlight": "#FF0000"})", "#ff0000"},
        {R"({"menuHighlight": "#00ff7f", "other": "#123456"})", "#00ff7f"},
        {R"({"submenubackgroundcolor": "#333333"})", "#007dc3"},
        {R"({"menuHighlight": "red"})", "#007dc3"},
    };
    for (const Case& c : cases) {
        // A platform for each case, so that a colour set by an earlier case is not mistaken for
        // the default.
        TestPlatform platform;
        auto& view = MainView::instance();
        SubmenuView::instance(); // the style waits for the side menu
        Configuration::instance().setTemplatesFolder(HTMLManager::instance().templates());
        // The file has to be in place before the template name selects its folder.
        AtomicFile::write(HTMLManager::instance().templates() + "/dark/colors.json", c.colours);
        Configuration::instance().setTemplateName("dark");
        EXPECT_EQ(view.menuHighlight(), c.highlight) << c.colours;
    }
}

TEST(MainViewTabs, TabsHandedOutAfterTheAdvertisementReplaceTheEmptyOnes)
{
    TestPlatform platform;
    auto& main = MainView::instance();
    EnvironmentData::instance().setAdVisible(false); // nothing configured yet
    // A last index of -1 means that there are no tabs, not even one for the side menu.
    ASSERT_EQ(main.tabbedNavigator()->lastIndex(), -1);

    ViewManager::instance().setMain(Json::array({entry("News", "newsfeed")}));
    // Fetched again, because handing out entries replaces the navigator. One entry gives News at 0
    // and the side-menu tab at 1, which is also the start tab.
    TarvelAppTabbedNavigator* tabs = main.tabbedNavigator();
    ASSERT_EQ(tabs->lastIndex(), 1);
    EXPECT_EQ(EnvironmentData::instance().tabbedNavigator(), tabs);
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_EQ(WebViewManager::instance().html(), tabs->last()->activeView());
}

// A blank view's tab shows nothing of the page that was on screen: the page's web view floats
// above the window's views and would stay there otherwise, also when the viewport moves.
TEST(BlindTab, HidesThePageUntilThePageTabComesBack)
{
    TestPlatform platform;
    Json blind = {{"label", "Blank"}, {"icon", "b.png"}, {"type", ViewKinds::BLIND}, {"active", true}};
    ViewManager::instance().setMain(Json::array({entry("News", "newsfeed"), blind}));
    SubmenuView::instance();
    MainView& main = MainView::instance();
    EnvironmentData::instance().setAdVisible(false);
    platform.scheduler.advance(1000);
    TarvelAppTabbedNavigator* tabs = main.tabbedNavigator();
    ASSERT_TRUE(tabs);
    auto& host = WebViewManager::instance();
    // A hidden page is recognised by a web view rectangle without width; the web view itself stays
    // alive.
    const auto onScreen = [&] { return platform.webViews.last() && platform.webViews.last()->rect.width() > 0; };

    tabs->select(0);
    platform.scheduler.advance(1000);
    FakeWebView* page = platform.webViews.last();
    ASSERT_TRUE(page);
    EXPECT_TRUE(onScreen());

    tabs->select(1);
    EXPECT_FALSE(onScreen()) << "the page stayed over the blank view";
    host.setViewportOffset(-100); // the side menu slides, the window is resized...
    platform.webViews.surface = QSize(1600, 2560);
    host.updateViewport();
    platform.scheduler.advance(1000); // ...and a late uncover of the page view fires
    EXPECT_FALSE(onScreen()) << "the page came back over the blank view";

    // The menu's offset is taken back first, so that the page returns to an unshifted viewport.
    host.setViewportOffset(0);
    tabs->select(0);
    EXPECT_EQ(platform.webViews.last(), page) << "the page view kept its web view";
    EXPECT_EQ(page->rect.topLeft(), host.viewport().topLeft());
    // The surface was resized while the page was hidden, so its rectangle has to be worked out
    // anew when its tab returns.
    EXPECT_EQ(page->rect.width(), 1600) << "the page kept the window's old width";
}

TEST(ShellStart, TheStartTabIsMadeUnseenUnderTheAdvertisementAndKeptWhenItEnds)
{
    TestPlatform platform;
    MainView& main = MainView::instance();
    WebViewManager& host = WebViewManager::instance();
    // Without entries there is nothing to prepare, and the call must leave no tabs and no hold
    // behind, so that it can be made again later.
    main.prepareStart();
    EXPECT_EQ(main.tabbedNavigator(), nullptr) << "no tabs handed out yet";
    EXPECT_FALSE(host.held());

    ViewManager::instance().setMain(Json::array({entry("News", "newsfeed")}));
    main.prepareStart();
    TarvelAppTabbedNavigator* tabs = main.tabbedNavigator();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(main.state(), "ad");
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_TRUE(host.held());
    ASSERT_EQ(platform.webViews.made.size(), 1);
    FakeWebView* web = platform.webViews.last();
    EXPECT_EQ(host.web(), web);
    // The page is made and starts loading while the host is held, but its web view stays concealed
    // under the advertisement.
    EXPECT_TRUE(web->concealed);
    main.prepareStart();
    EXPECT_EQ(main.tabbedNavigator(), tabs) << "made once";

    EnvironmentData::instance().setAdVisible(false);
    EXPECT_EQ(main.state(), "normal");
    EXPECT_FALSE(host.held());
    EXPECT_EQ(main.tabbedNavigator(), tabs);
    EXPECT_EQ(platform.webViews.made.size(), 1) << "the page made under the advertisement is the one shown";
    // A single load shows that the end of the advertisement only reveals the page and does not
    // load it again.
    EXPECT_EQ(web->loads.size(), 1);
    EXPECT_TRUE(EnvironmentData::instance().startupComplete());
}
