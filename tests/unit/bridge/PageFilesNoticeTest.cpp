#include "BridgeFixture.h"

#include "core/ConnectionManager.h"
#include "core/PageFiles.h"
#include "magazines/LocalMagazineManager.h"
#include "core/TVKTools.h"
#include "templates/HTMLManager.h"

// Rewritten page files reach the app's own page on screen in one refresh call per pass of the
// event loop, as addresses relative to the page; a remote page hears nothing of them.
class PageFilesNotice : public BridgeFixture {
protected:
    QString storage() const { return platform.folders.storage(); }
    QString working() const { return HTMLManager::instance().working(); }
};

TEST_F(PageFilesNotice, ABurstOfRewritesIsOneRefreshOfTheLocalPage)
{
    FakeWebView* web = shown(page("newsstand"), TVKTools::fileURL(working() + "/index.html") + "?abc");
    web->scripts.clear();
    PageFiles& files = PageFiles::instance();
    files.changed(storage() + "/content/articles.json");
    files.changed(storage() + "/magazines/local.json");
    files.changed(storage() + "/content/articles.json");
    EXPECT_TRUE(web->scripts.isEmpty()) << "told on the next pass, once";
    platform.scheduler.advance(0);
    ASSERT_EQ(web->scripts.size(), 1);
    EXPECT_EQ(web->scripts[0],
        R"(window.Leafdeck && Leafdeck.refresh && Leafdeck.refresh(["../content/articles.json","../magazines/local.json"]))");
    files.changed(storage() + "/content/social.json");
    platform.scheduler.advance(0);
    ASSERT_EQ(web->scripts.size(), 2);
    EXPECT_TRUE(web->scripts[1].contains(R"(["../content/social.json"])"));
}

TEST_F(PageFilesNotice, ARemotePageIsNotTold)
{
    FakeWebView* web = shown(page("newsstand"), "https://forum.example.org/");
    web->scripts.clear();
    PageFiles::instance().changed(storage() + "/content/articles.json");
    platform.scheduler.advance(0);
    EXPECT_TRUE(web->scripts.isEmpty());
}

TEST_F(PageFilesNotice, TheLocalMagazineListAnnouncesEveryRewrite)
{
    LocalMagazineManager::instance(); // its first use writes the empty list
    QStringList told;
    QObject::connect(&PageFiles::instance(), &PageFiles::fileChanged, [&told](const QString& path) { told << path; });
    LocalMagazineManager::instance().add("TV01", Json{{"issueid", "TV01"}});
    LocalMagazineManager::instance().remove("TV01");
    const QString list = storage() + "/magazines/local.json";
    EXPECT_EQ(told.count(list), 2) << told.join(", ").toStdString();
}

TEST_F(PageFilesNotice, ALocalPageHearsWhenTheBeaconChangesItsMind)
{
    FakeWebView* web = shown(page("newsfeed"), TVKTools::fileURL(working() + "/index.html"));
    web->scripts.clear();
    emit ConnectionManager::instance().onlineChanged();
    ASSERT_EQ(web->scripts.size(), 1);
    EXPECT_EQ(web->scripts[0], "window.Leafdeck && Leafdeck.setOnline && Leafdeck.setOnline(true)");
}

// A link of a shown page to another app's address leaves the web view where it is and goes to
// the system, by the same rule as "openexternal"; a frame's cannot.
class PageNavigation : public BridgeFixture {};

TEST_F(PageNavigation, OtherAppsAddressesAPageNavigatesToGoToTheSystem)
{
    FakeWebView* web = shown(page("newsfeed"), "https://forum.example.org/");
    EXPECT_FALSE(web->navigate("market://details?id=com.tarvel.mobile.x"));
    EXPECT_FALSE(web->navigate("smb://fileserver/share"));
    EXPECT_FALSE(web->navigate("itms-apps://itunes.apple.com/app/id42", false));
    EXPECT_TRUE(web->navigate("https://forum.example.org/next"));
    EXPECT_EQ(platform.system.opened, QStringList{"market://details?id=com.tarvel.mobile.x"});
}
