/*
 * Feeds JSON tab lists to ViewManager::setMain and checks which tabs result, in what order, which
 * is the start tab, and how a tab is found again by type and data. The fixture sets the operating
 * system name and installs the fake page views before a test body runs, so platform filtering and
 * the casts to FakePageView depend on it. The managers are singletons, reached while a test's
 * TestPlatform is alive. The last test follows the picture addresses of GraphicsManager from the
 * blank picture to the configured files.
 */
#include "FakePageView.h"
#include "TestPlatform.h"

#include "core/EnvironmentData.h"
#include "core/TVKTools.h"
#include "shell/GraphicsManager.h"
#include "shell/TarvelAppViewNavigator.h"
#include "shell/ViewManager.h"

#include <gtest/gtest.h>

namespace {

// extra is merged last and overwrites the defaults: {{"active", false}} turns an entry off,
// {{"type", ...}} replaces the HTML view.
Json page(const char* label, const char* data, Json extra = Json::object())
{
    Json entry = {{"label", label}, {"icon", std::string(label) + ".png"}, {"type", ViewKinds::HTML_VIEW},
        {"data", data}, {"active", true}};
    entry.update(extra);
    return entry;
}

// A navigator with an id is listed by that id, the others by label, so the side menu shows up as
// "subNavigator" in the expected lists.
QStringList labels(const ViewManager& views)
{
    QStringList out;
    for (auto* navigator : views.mainviews())
        out << (navigator->navigatorId().isEmpty() ? navigator->label() : navigator->navigatorId());
    return out;
}

struct ViewManagerTest : ::testing::Test {
    // The name is set before the test body calls setMain; a derived fixture passes another one to
    // run the same entries on another system.
    explicit ViewManagerTest(const char* os = "Android 14")
    {
        platform.system.os = os;
        FakePageView::install();
    }
    TestPlatform platform;
};

struct ViewManagerOnIOS : ViewManagerTest {
    ViewManagerOnIOS() : ViewManagerTest("iPhone OS 17") {}
};

}

TEST_F(ViewManagerTest, BuildsActiveTabsThenTheSideMenuNavigatorWhichIsTheStartTab)
{
    // Three of six entries become tabs: Shop is inactive, Nowhere has an unknown type, and Hidden
    // has null for active, which counts as inactive. The side menu navigator follows them at index
    // 3.
    ViewManager::instance().setMain(Json::array({page("News", "newsfeed"), page("Shop", "shop", {{"active", false}}),
        page("Videos", "videolist"), page("Nowhere", "x", {{"type", "components.views.subviews.Unknown"}}),
        {{"label", "Blank"}, {"type", ViewKinds::BLIND}, {"active", true}}, page("Hidden", "hidden", {{"active", nullptr}})}));

    const auto& tabs = ViewManager::instance().mainviews();
    EXPECT_EQ(labels(ViewManager::instance()), (QStringList{"News", "Videos", "Blank", "subNavigator"}));
    EXPECT_EQ(EnvironmentData::instance().startIndex(), 3);
    EXPECT_EQ(EnvironmentData::instance().subcontent(), tabs[3]);
    EXPECT_EQ(tabs[0]->icon(), TVKTools::fileURL(platform.folders.storage() + "/content/images/icon/News.png"));
    EXPECT_EQ(tabs[0]->firstData(), page("News", "newsfeed"));
    EXPECT_TRUE(tabs[2]->firstData().is_null()); // a blank view gets no data
    EXPECT_EQ(tabs[3]->firstData(), (Json{{"type", ViewKinds::HTML_VIEW}, {"data", "home"}}));
}

TEST_F(ViewManagerTest, AnEmptyListLeavesOnlyTheSideMenuNavigatorAndAnEarlierStartTabWins)
{
    EnvironmentData::instance().setStartIndex(1); // a tapped notification came first
    ViewManager::instance().setMain(Json::array());
    EXPECT_EQ(labels(ViewManager::instance()), QStringList{"subNavigator"});
    // A start index that is already set is kept, even though the only navigator here sits at index
    // 0.
    EXPECT_EQ(EnvironmentData::instance().startIndex(), 1);
}

TEST_F(ViewManagerTest, PlatformEntriesOnAndroid)
{
    // Platform 0 passes on both systems, 1 only on iOS and 2 only on Android. A missing value or
    // one too large for an int, such as 1e99, does not filter the entry out.
    ViewManager::instance().setMain(Json::array({page("All", "a", {{"platform", 0}}), page("iOS", "b", {{"platform", 1}}),
        page("Android", "c", {{"platform", 2}}), page("Unset", "d"), page("Beyond int", "e", {{"platform", 1e99}})}));
    EXPECT_EQ(labels(ViewManager::instance()), (QStringList{"All", "Android", "Unset", "Beyond int", "subNavigator"}));
}

TEST_F(ViewManagerOnIOS, PlatformEntriesOnIOS)
{
    ViewManager::instance().setMain(Json::array({page("All", "a", {{"platform", 0}}), page("iOS", "b", {{"platform", 1}}),
        page("Android", "c", {{"platform", 2}}), page("Unset", "d"), page("Beyond int", "e", {{"platform", 1e99}})}));
    EXPECT_EQ(labels(ViewManager::instance()), (QStringList{"All", "iOS", "Unset", "Beyond int", "subNavigator"}));
}

TEST_F(ViewManagerTest, SearchMainIndexFollowsWhatEachTabShows)
{
    auto& views = ViewManager::instance();
    // The positions are News 0, Blank 1, Videos 2 and the side menu navigator 3.
    views.setMain(Json::array({page("News", "newsfeed"), {{"label", "Blank"}, {"type", ViewKinds::BLIND}, {"active", true}},
        page("Videos", "videolist")}));
    const Json videos = {{"type", ViewKinds::HTML_VIEW}, {"data", "videolist"}};

    // Never opened: found by its configured entry.
    EXPECT_EQ(views.searchMainIndex(videos), 2);
    EXPECT_EQ(views.searchMainIndex({{"type", ViewKinds::BLIND}}), -1); // a blank view never matches

    TarvelAppViewNavigator* tab = views.mainviews()[2];
    tab->ready();
    EXPECT_EQ(views.searchMainIndex(videos), 2);
    // The user followed a link inside the page: it no longer shows its configured view.
    static_cast<FakePageView*>(tab->activeView())->setHasBack(true);
    EXPECT_EQ(views.searchMainIndex(videos), -1);

    // The side-menu navigator showing the same entry is found instead; an address shown as text matches by data.
    views.subNavigator()->replace(ViewKinds::HTML_VIEW, videos);
    EXPECT_EQ(views.searchMainIndex(videos), 3);
    views.subNavigator()->replace(ViewKinds::HTML_VIEW, "newsfeed");
    // Tab 0 and the side menu both match newsfeed here, and the lower index wins. Once tab 0 has
    // moved on from its configured view, the same search gives 3.
    EXPECT_EQ(views.searchMainIndex({{"type", ViewKinds::HTML_VIEW}, {"data", "newsfeed"}}), 0);
    views.mainviews()[0]->ready();
    static_cast<FakePageView*>(views.mainviews()[0]->activeView())->setHasBack(true);
    EXPECT_EQ(views.searchMainIndex({{"type", ViewKinds::HTML_VIEW}, {"data", "newsfeed"}}), 3);
}

TEST_F(ViewManagerTest, SearchMaintabIndexByDataReadsTheConfiguredEntries)
{
    auto& views = ViewManager::instance();
    views.setMain(Json::array({{{"label", "Blank"}, {"type", ViewKinds::BLIND}, {"active", true}}, page("News", "newsfeed")}));
    views.mainviews()[1]->replace(ViewKinds::HTML_VIEW, "elsewhere"); // what it shows now does not matter
    EXPECT_EQ(views.searchMaintabIndexByData("newsfeed"), 1);
    // "home" is the data of the side menu navigator's own entry, which comes after Blank at 0 and
    // News at 1.
    EXPECT_EQ(views.searchMaintabIndexByData("home"), 2);
    EXPECT_EQ(views.searchMaintabIndexByData("shop"), -1);
}

TEST(GraphicsManagerTest, PicturesStayBlankUntilConfigured)
{
    TestPlatform platform;
    auto& graphics = GraphicsManager::instance();
    const QString blank = TVKTools::fileURL(platform.folders.install() + "/blind.png");
    for (const QString& picture : {graphics.logo(), graphics.home(), graphics.back(), graphics.submenu()})
        EXPECT_EQ(picture, blank);

    // The id logo occurs twice and the later file wins, so logo.png replaces old.png. No entry
    // names back, which therefore stays blank, and splash is reachable only by its id through
    // getGraphic.
    graphics.init(Json::array({{{"id", "logo"}, {"file", "old.png"}}, {{"id", "home"}, {"file", "home.png"}},
        {{"id", "logo"}, {"file", "logo.png"}}, {{"id", "submenu"}, {"file", "menu.png"}}, {{"id", "splash"}, {"file", "s.png"}}}));
    const QString system = platform.folders.storage() + "/content/images/system/";
    EXPECT_EQ(graphics.logo(), TVKTools::fileURL(system + "logo.png"));
    EXPECT_EQ(graphics.home(), TVKTools::fileURL(system + "home.png"));
    EXPECT_EQ(graphics.submenu(), TVKTools::fileURL(system + "menu.png"));
    EXPECT_EQ(graphics.back(), blank);
    EXPECT_EQ(graphics.getGraphic("splash"), TVKTools::fileURL(system + "s.png"));
}
