/*
 * Follows the full-page advertisement shown at startup, from the configuration to the end of the
 * start phase. AdManager::init() takes the list and randomAd() shows an entry; a picture then
 * waits for imageLoaded() or imageFailed(), a video for the player's signals. Either way the end
 * is seen in the shared EnvironmentData, where the advertisement is no longer visible and startup
 * is complete. Tests that loop over cases build a fresh TestPlatform for each, whose local names
 * hide the fixture's members.
 */
#include "TestPlatform.h"

#include "ads/AdItem.h"
#include "ads/AdManager.h"
#include "ads/TarvelAdvertisement.h"
#include "core/EnvironmentData.h"
#include "shell/MainView.h"
#include "shell/TarvelAppTabbedNavigator.h"
#include "shell/ViewKinds.h"
#include "shell/ViewManager.h"
#include "templates/DataManager.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

Json tab(const char* data)
{
    return {{"label", data}, {"type", ViewKinds::HTML_VIEW}, {"data", data}, {"active", true}};
}

// Tabs newsfeed (0), videolist (1), the side-menu tab (2, the start tab).
struct AdvertisementTest : ::testing::Test {
    AdvertisementTest()
    {
        // The tabs are set before the main view is first asked for, so that it is built with them.
        ViewManager::instance().setMain(Json::array({tab("newsfeed"), tab("videolist")}));
        MainView::instance();
        AdManager::instance().setStartad(&ad);
        QDir().mkpath(adverts);
    }

    void start(const Json& fullpage)
    {
        AdManager::instance().init(fullpage);
        AdManager::instance().randomAd();
    }
    bool adUp() const { return EnvironmentData::instance().adVisible(); }
    int selectedTab() const { return MainView::instance().tabbedNavigator()->selectedIndex(); }
    // The temporary QFile closes at the end of the statement and leaves an empty file. The folder
    // must exist by then, which the constructor sees to.
    void touch(const QString& name) { QFile(adverts + "/" + name).open(QIODevice::WriteOnly); }

    // Declared first, because the members below are initialised in this order and already use the
    // platform's singletons and storage folder.
    TestPlatform platform;
    TarvelAdvertisement& ad = TarvelAdvertisement::instance();
    QString adverts = DataManager::instance().storage() + "/images/adverts";
};

// A complete picture entry that a test alters through extra: keys with the same name are replaced
// and others are added, so {"time", 1} would change only the time.
Json picture(Json extra = Json::object())
{
    Json entry = {{"type", "image"}, {"image", "summer.jpg"}, {"target", "https://example.com/summer"}, {"time", 5000}};
    entry.update(extra);
    return entry;
}

}

TEST_F(AdvertisementTest, TheFirstAdvertisementIsAlwaysTheOneShown)
{
    // Two entries, so that a choice would be possible; despite its name, randomAd() must take the
    // first.
    start(Json::array({picture(), picture({{"image", "winter.jpg"}})}));
    ASSERT_EQ(AdManager::instance().adverts().size(), 2);
    EXPECT_EQ(ad.advert(), AdManager::instance().adverts().first());
    EXPECT_EQ(ad.state(), "adimage");
    EXPECT_TRUE(ad.imageSource().endsWith("/content/images/adverts/summer.jpg"));
    EXPECT_FALSE(ad.skipVisible());
    EXPECT_TRUE(adUp());
}

// The first advertisement's picture is named for decoding ahead while the launch image shows,
// once its file is there; a video's is not, and none once the start phase has ended.
TEST_F(AdvertisementTest, TheComingPictureIsNamedWhileTheLaunchImageShowsAndItsFileIsThere)
{
    int told = 0;
    QObject::connect(&ad, &TarvelAdvertisement::comingImageSourceChanged, [&] { ++told; });
    EXPECT_EQ(ad.comingImageSource(), "") << "no advertisements yet";
    AdManager::instance().init(Json::array({picture(), picture({{"image", "winter.jpg"}})}));
    EXPECT_EQ(told, 1);
    EXPECT_EQ(ad.comingImageSource(), "") << "its file is not there";
    // Whether the file is there is looked up at each reading: the same advertisement gives an
    // empty source before this line and the path after it, with no new init().
    touch("summer.jpg");
    EXPECT_TRUE(ad.comingImageSource().endsWith("/content/images/adverts/summer.jpg"));
    AdManager::instance().randomAd();
    EXPECT_EQ(ad.comingImageSource(), ad.imageSource()) << "the picture that shows";
    ad.imageLoaded();
    ad.click(true);
    // One signal came with the list and one more by the time the advertisement was over, so the
    // arrival of the file did not add another.
    EXPECT_EQ(told, 2);
    EXPECT_EQ(ad.comingImageSource(), "");
}

TEST_F(AdvertisementTest, AVideoAdvertisementsPictureIsNotDecodedAhead)
{
    // The still picture exists, so only the entry's type can be the reason that it is not named.
    touch("still.jpg");
    AdManager::instance().init(Json::array({{{"type", "video"}, {"image", "still.jpg"}, {"video", "trailer.mp4"}}}));
    EXPECT_EQ(ad.comingImageSource(), "");
}

TEST_F(AdvertisementTest, APictureStaysForItsTimeAfterItHasLoaded)
{
    struct Case {
        Json time;
        int stays;
    };
    // A time that is null, text or too large for the timer counts as 0, so the picture goes as
    // soon as it has loaded and the clock moves on.
    for (const Case& c : {Case{5000, 5000}, Case{nullptr, 0}, Case{"soon", 0}, Case{1e99, 0}}) {
        TestPlatform platform;
        ViewManager::instance().setMain(Json::array());
        MainView::instance();
        auto& ad = TarvelAdvertisement::instance();
        AdManager::instance().init(Json::array({picture({{"time", c.time}})}));
        AdManager::instance().randomAd();
        // The picture's time starts with imageLoaded(), not when it is put up: a minute of loading
        // uses up none of it.
        platform.scheduler.advance(60000); // still loading: nothing ends
        ASSERT_TRUE(EnvironmentData::instance().adVisible());

        ad.imageLoaded();
        EXPECT_TRUE(ad.skipVisible());
        // For 5000 this stops at 4999 ms, and the single step below reaches the limit. With a time
        // of 0 there is no earlier moment to check.
        if (c.stays > 0) {
            platform.scheduler.advance(c.stays - 1);
            EXPECT_TRUE(EnvironmentData::instance().adVisible()) << c.time.dump();
        }
        platform.scheduler.advance(1);
        EXPECT_FALSE(EnvironmentData::instance().adVisible()) << c.time.dump();
        EXPECT_TRUE(EnvironmentData::instance().startupComplete());
        EXPECT_FALSE(ad.visible());
        EXPECT_EQ(MainView::instance().state(), "normal");
    }
}

TEST_F(AdvertisementTest, TapsBeforeThePictureHasLoadedDoNothing)
{
    start(Json::array({picture()}));
    // click(false) is a tap on the picture and click(true) the skip control; neither has an effect
    // until the picture has loaded.
    ad.click(false);
    ad.click(true);
    EXPECT_TRUE(adUp());
    EXPECT_TRUE(platform.system.opened.isEmpty());
}

TEST_F(AdvertisementTest, TheSkipControlEndsTheAdvertisementWithoutGoingAnywhere)
{
    // The entry has a tab as its destination, so staying on tab 2, the start tab, shows that
    // skipping ignores it.
    start(Json::array({picture({{"data", {{"action", "maintabnavigationid"}, {"id", "videolist"}}}})}));
    ad.imageLoaded();
    ad.click(true);
    EXPECT_FALSE(adUp());
    EXPECT_FALSE(ad.skipVisible());
    EXPECT_EQ(selectedTab(), 2);
    EXPECT_TRUE(platform.system.opened.isEmpty());
}

TEST_F(AdvertisementTest, ATapOpensTheAdvertisementsDestination)
{
    struct Case {
        Json extra;
        int tab;
        QStringList opened;
    };
    // Each entry also has picture()'s web address as target, unless it sets its own. With data
    // present that address is not opened, not even when the tab is unknown or its number
    // unreadable; the start tab 2 then stays selected. A tab number may be given as text or as a
    // number. Among the targets, the https and market addresses are opened, while file and smb are
    // not.
    const Case cases[] = {
        {{{"data", {{"action", "maintabnavigationid"}, {"id", "videolist"}}}}, 1, {}},
        {{{"data", {{"action", "maintabnavigation"}, {"id", "0"}}}}, 0, {}},
        {{{"data", {{"action", "maintabnavigation"}, {"id", 1}}}}, 1, {}},
        {{{"data", {{"action", "maintabnavigationid"}, {"id", "shop"}}}}, 2, {}}, // no such tab
        {{{"data", {{"action", "maintabnavigation"}, {"id", "x"}}}}, 2, {}},
        {Json::object(), 2, {"https://example.com/summer"}},
        {{{"target", "file:///etc/passwd"}}, 2, {}},
        {{{"target", "smb://fileserver/share"}}, 2, {}},
        {{{"target", "market://details?id=com.tarvel.mobile.x"}}, 2, {"market://details?id=com.tarvel.mobile.x"}},
    };
    for (const Case& c : cases) {
        TestPlatform platform;
        ViewManager::instance().setMain(Json::array({tab("newsfeed"), tab("videolist")}));
        MainView::instance();
        auto& ad = TarvelAdvertisement::instance();
        AdManager::instance().init(Json::array({picture(c.extra)}));
        AdManager::instance().randomAd();
        ad.imageLoaded();
        ad.click(false);
        ad.click(false); // only the first tap counts
        EXPECT_FALSE(EnvironmentData::instance().adVisible());
        EXPECT_EQ(MainView::instance().tabbedNavigator()->selectedIndex(), c.tab) << c.extra.dump();
        EXPECT_EQ(platform.system.opened, c.opened) << c.extra.dump();
    }
}

TEST_F(AdvertisementTest, ThePicturesTimerStillFiresAfterATapAndSelectsTheStartTabAgain)
{
    start(Json::array({picture({{"data", {{"action", "maintabnavigationid"}, {"id", "newsfeed"}}}})}));
    ad.imageLoaded();
    platform.scheduler.advance(1000);
    // A tap ends the advertisement but leaves the timer of 5000 ms running. Tab 0 is selected at
    // 1000, and another 4000 bring the timer, which selects the start tab 2 again.
    ad.click(false);
    EXPECT_EQ(selectedTab(), 0);
    platform.scheduler.advance(4000);
    EXPECT_EQ(selectedTab(), 2);
}

TEST_F(AdvertisementTest, WithoutAdvertisementsOrWithAPictureThatCannotShowTheStartPhaseEnds)
{
    struct Case {
        const char* name;
        Json fullpage;
        bool reportFailure;
    };
    // Only the broken picture gets as far as loading and needs imageFailed() to end. The others,
    // among them a name that climbs out of the folder, are over when randomAd() returns.
    const Case cases[] = {
        {"none", Json::array(), false},
        {"broken picture", Json::array({picture()}), true},
        {"no picture", Json::array({picture({{"image", nullptr}})}), false},
        {"outside the folder", Json::array({picture({{"image", "../../secret.png"}})}), false},
        {"unknown kind", Json::array({picture({{"type", "banner"}})}), false},
    };
    for (const Case& c : cases) {
        TestPlatform platform;
        ViewManager::instance().setMain(Json::array());
        MainView::instance();
        auto& ad = TarvelAdvertisement::instance();
        AdManager::instance().setStartad(&ad);
        AdManager::instance().init(c.fullpage);
        AdManager::instance().randomAd();
        if (c.reportFailure)
            ad.imageFailed();
        EXPECT_FALSE(EnvironmentData::instance().adVisible()) << c.name;
        EXPECT_TRUE(EnvironmentData::instance().startupComplete()) << c.name;
        EXPECT_FALSE(ad.visible()) << c.name;
    }
}

TEST_F(AdvertisementTest, AVideoPlaysAcrossTheScreenWithoutControlsUntilItEnds)
{
    // The file has to be there before the start, because a missing video ends the start phase
    // without reaching the player.
    touch("trailer.mp4");
    start(Json::array({{{"type", "video"}, {"image", "still.jpg"}, {"video", "trailer.mp4"}}}));
    EXPECT_EQ(ad.state(), "advideo");
    EXPECT_TRUE(ad.imageSource().isEmpty());
    ASSERT_EQ(platform.video.plays.size(), 1);
    EXPECT_EQ(platform.video.plays[0].path, adverts + "/trailer.mp4");
    EXPECT_EQ(platform.video.plays[0].rect, QRect(0, 0, 720, 960));
    EXPECT_FALSE(platform.video.plays[0].withControls);
    // What would end or change a picture has no effect on a video: it goes on until the player
    // reports its end or a failure.
    ad.imageLoaded(); // a video has no skip control
    ad.click(false);
    EXPECT_FALSE(ad.skipVisible());
    EXPECT_TRUE(adUp());

    emit platform.video.ended();
    EXPECT_FALSE(adUp());
    EXPECT_FALSE(ad.visible());
    EXPECT_TRUE(EnvironmentData::instance().startupComplete());
    // The advertisement disappears at once, but the player is stopped only after this delay. The
    // play count of 1 shows that nothing was started again in between.
    platform.scheduler.advance(TarvelAdvertisement::PLAYER_REMOVAL_MS);
    EXPECT_FALSE(platform.video.playing);
    EXPECT_EQ(platform.video.plays.size(), 1);
}

TEST_F(AdvertisementTest, AVideoThatIsMissingAFolderOrFailingEndsTheStartPhase)
{
    struct Case {
        const char* video;
        bool fails;
    };
    // The missing file and the folder are refused before playback, so the player sees no call. The
    // third is an empty but existing file: it does reach the player, whose failure signal then
    // ends the start phase.
    for (const Case& c : {Case{"missing.mp4", false}, Case{"folder.mp4", false}, Case{"broken.mp4", true}}) {
        TestPlatform platform;
        ViewManager::instance().setMain(Json::array());
        MainView::instance();
        const QString folder = DataManager::instance().storage() + "/images/adverts";
        // A folder with a video's name. mkpath() also creates the folders above it, which the next
        // line needs for its file.
        QDir().mkpath(folder + "/folder.mp4");
        QFile(folder + "/broken.mp4").open(QIODevice::WriteOnly);
        TarvelAdvertisement::instance();
        AdManager::instance().init(Json::array({{{"type", "video"}, {"video", c.video}}}));
        AdManager::instance().randomAd();
        EXPECT_EQ(platform.video.plays.size(), c.fails ? 1 : 0) << c.video;
        if (c.fails)
            emit platform.video.failed("no decoder");
        EXPECT_FALSE(EnvironmentData::instance().adVisible()) << c.video;
        EXPECT_FALSE(TarvelAdvertisement::instance().visible()) << c.video;
    }
}
