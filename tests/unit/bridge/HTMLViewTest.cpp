/*
 * Puts page views on the stage and checks which address each one loads and how it treats its web
 * view. The view data, or a pending notification target, decides the address at the moment the
 * view is added, so the tests read it from the newest fake web view. Others follow a view through
 * leaving and returning, its settings, its gallery toast and its back state.
 */
#include "BridgeFixture.h"

#include "templates/HTMLManager.h"

namespace {

class HTMLViewTest : public BridgeFixture {
protected:
    QString path(const QString& view, const QString& data = {}) { return HTMLManager::instance().getPath(view, data); }
};

struct AddressCase {
    const char* name;
    Json viewData;
    QString view;
    // Written as it is handed to getPath: a parameter carries its leading "?", while a remote
    // address goes in bare.
    QString data;
    bool external;
};

// The text is split at "|": "news|42|x" gives the view "news" and the data "?42", and the third
// piece is dropped. A remote page is not loaded directly but passed as data to the local "offline"
// page.
TEST_F(HTMLViewTest, WorksOutItsAddressFromTheViewData)
{
    const AddressCase cases[] = {
        {"parameter", {{"data", "news|42"}}, "news", "?42", false},
        {"further pieces ignored", {{"data", "news|42|x"}}, "news", "?42", false},
        {"no parameter", {{"data", "news"}}, "news", "", false},
        {"external false", {{"data", "news|7"}, {"external", false}}, "news", "?7", false},
        {"remote page through offline", {{"data", "https://example.com/a?b=1"}, {"external", true}}, "offline",
            "https://example.com/a?b=1", true},
    };
    for (const auto& c : cases) {
        HTMLView* view = page(c.viewData);
        view->addedToStage();
        EXPECT_EQ(platform.webViews.last()->loads, QStringList{path(c.view, c.data)}) << c.name;
        EXPECT_EQ(view->showExternal(), c.external) << c.name;
    }
}

// Plain text instead of an object is loaded unchanged, capitals included, without the detour
// through "offline". Only the test for http or https ignores case.
TEST_F(HTMLViewTest, TextIsTheAddressItselfAndRemoteInAnyCase)
{
    const std::pair<const char*, bool> cases[] = {
        {"HTTPS://Example.com/page", true}, {"Http://example.com", true}, {"file:///x/index.html", false}};
    for (const auto& [address, external] : cases) {
        HTMLView* view = page(address);
        view->addedToStage();
        EXPECT_EQ(platform.webViews.last()->loads, QStringList{address});
        EXPECT_EQ(view->showExternal(), external) << address;
    }
}

TEST_F(HTMLViewTest, APendingNotificationTargetReplacesTheFirstLocalViewOnly)
{
    std::optional<HTMLView::Target> pending = HTMLView::Target{"video", "?99"};
    // The source hands out its target once and then nothing, so asking for it uses it up. An
    // external view must therefore not ask, or the target would be lost before a local view
    // appears.
    host.setTargetSource([&pending] { return std::exchange(pending, std::nullopt); });

    HTMLView* remote = page({{"data", "https://example.com"}, {"external", true}});
    remote->addedToStage();
    EXPECT_TRUE(pending) << "an external view leaves the target for a local one";

    page({{"data", "news|1"}})->addedToStage();
    EXPECT_EQ(platform.webViews.last()->loads, QStringList{path("video", "?99")});
    page({{"data", "news|1"}})->addedToStage();
    EXPECT_EQ(platform.webViews.last()->loads, QStringList{path("news", "?1")});
}

// Showing home in between takes news off the screen. On its return it gets a new web view, so the
// page it had wandered to is gone and there is nothing to go back to.
TEST_F(HTMLViewTest, ReturningToTheScreenLoadsTheConfiguredPageWithAFreshHistory)
{
    HTMLView* news = page({{"data", "news"}});
    FakeWebView* first = shown(news, path("news"));
    first->navigate("file:///elsewhere.html");
    shown(page({{"data", "home"}}));

    news->addedToStage();
    FakeWebView* again = platform.webViews.last();
    EXPECT_NE(again, first);
    EXPECT_EQ(again->loads, QStringList{path("news")});
    EXPECT_FALSE(news->hasBack());
}

// Adding the view that is already current must not build a new web view, which would lose the
// page's state.
TEST_F(HTMLViewTest, TheCurrentViewComingBackKeepsItsWebView)
{
    HTMLView* news = page({{"data", "news"}});
    FakeWebView* web = shown(news);
    news->addedToStage();
    EXPECT_EQ(news->web(), web);
    EXPECT_FALSE(web->disposed);
}

TEST_F(HTMLViewTest, WebViewIsMadeHiddenWithThePageSettings)
{
    HTMLView* view = page({{"data", "home"}});
    view->addedToStage();
    const FakeWebView* web = platform.webViews.last();
    // The load has not finished yet, so the web view still has no size and stays unseen.
    EXPECT_EQ(web->rect, QRect(0, 0, 0, 0));
    EXPECT_TRUE(web->settings.inlineMediaPlayback);
    EXPECT_TRUE(web->settings.mediaPlaybackWithoutGesture);
    EXPECT_FALSE(web->settings.bounce);
    EXPECT_FALSE(web->settings.longPressGestures);
    EXPECT_FALSE(web->settings.transparentBackground);
    EXPECT_EQ(web->settings.backgroundColor, 0xFFFFFFu);
    EXPECT_TRUE(host.initCalled()) << "the first page view initialises the host";
}

TEST_F(HTMLViewTest, AGalleryShowsTheImageToastOncePerArrival)
{
    HTMLView* view = page({{"data", "imagelist"}});
    FakeWebView* web = shown(view);
    // Each navigation reports its location change and its load's end.
    const struct {
        const char* address;
        int toasts;
    } cases[] = {
        {"file:///h/index.html#images", 1},
        {"file:///h/INDEX.html#Images/3", 1}, // another gallery, in any case
        {"file:///h/index.html#video", 0},
        {"file:///h/index.html#images", 1}, // back at a gallery shown before
    };
    for (const auto& c : cases) {
        platform.dialogs.events.clear();
        web->navigate(c.address);
        const auto toasts = platform.dialogs.ofKind("toast");
        EXPECT_EQ(toasts.size(), c.toasts) << c.address;
        if (!toasts.isEmpty())
            EXPECT_EQ(toasts[0].message, "Tap to enlarge image");
    }
    platform.dialogs.events.clear();
    emit web->loadComplete(web->location()); // the same page's load ending once more
    EXPECT_TRUE(platform.dialogs.ofKind("toast").isEmpty());
}

// The signal is counted from after the first load: once when the second page makes going back
// possible, and once when host.back() returns to the first.
TEST_F(HTMLViewTest, BackFollowsTheWebHistory)
{
    HTMLView* view = page({{"data", "news"}});
    FakeWebView* web = shown(view);
    int announced = 0;
    QObject::connect(view, &HTMLView::hasBackChanged, [&announced] { ++announced; });
    web->navigate("file:///page/two.html");
    EXPECT_TRUE(view->hasBack());
    host.back();
    EXPECT_FALSE(view->hasBack());
    EXPECT_EQ(announced, 2);
    EXPECT_EQ(host.location(), "file:///page/index.html");
}

}
