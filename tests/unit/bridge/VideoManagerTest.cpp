/*
 * Checks where the video player is placed, which paths it accepts and what stops it, by reading
 * back the calls the fake platform recorded.
 */
#include "BridgeFixture.h"

#include "bridge/VideoManager.h"
#include "templates/HTMLManager.h"

#include <QDir>

namespace {

TEST(VideoManagerRect, SpansTheScreenWidthAt16To9CentredVertically)
{
    // The height is the width times 9/16 and the space left is halved above and below, both
    // rounded down: a width of 1080 gives 607.5, so 607, and (1920 - 607) / 2 gives 656.
    const std::pair<QSize, QRect> cases[] = {
        {{640, 960}, {0, 300, 640, 360}},
        {{1080, 1920}, {0, 656, 1080, 607}},
        {{1920, 1080}, {0, 0, 1920, 1080}},
    };
    for (const auto& [screen, rect] : cases)
        EXPECT_EQ(VideoManager::playerRect(screen), rect) << screen.width() << "x" << screen.height();
}

class VideoManagerTest : public BridgeFixture {};

TEST_F(VideoManagerTest, PlaysFilesOfTheWorkingFolderOnly)
{
    platform.webViews.surface = QSize(640, 960);
    platform.system.screen = QSize(1920, 1080); // the desktop's monitor, not the app's screen
    const QString working = QDir::cleanPath(HTMLManager::instance().working());
    VideoManager::instance().play("videos/intro.mp4");
    ASSERT_EQ(platform.video.plays.size(), 1);
    EXPECT_EQ(platform.video.plays[0].path, working + "/videos/intro.mp4");
    EXPECT_EQ(platform.video.plays[0].rect, QRect(0, 300, 640, 360));
    EXPECT_TRUE(platform.video.plays[0].withControls);
    EXPECT_TRUE(platform.system.excluded.contains(working + "/videos/intro.mp4"));

    // The second path starts inside the folder but climbs out of it, and the dot names the folder
    // itself. The count staying at 1 shows that none of them reached the player.
    for (const char* outside : {"../content/x.mp4", "videos/../../x.mp4", "/etc/passwd", "", "."})
        VideoManager::instance().play(outside);
    EXPECT_EQ(platform.video.plays.size(), 1);
}

TEST_F(VideoManagerTest, AnotherPageViewTakingTheScreenStopsThePlayer)
{
    shown(page({{"data", "video"}}));
    VideoManager::instance().play("v.mp4");
    page({{"data", "home"}})->addedToStage();
    EXPECT_FALSE(platform.video.playing);
}

}
