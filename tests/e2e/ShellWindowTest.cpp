#include "DemoServerProcess.h"
#include "DrivenApp.h"
#include "TestFiles.h"

#include "core/Json.h"

#include <QColor>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

int count(const std::vector<Json>& lines, const Json& line) { return int(std::count(lines.begin(), lines.end(), line)); }

// The share of pixels in the band [top, bottom) whose colour is within 12 of colour.
double shareOf(const QImage& image, int top, int bottom, QColor colour)
{
    int hits = 0, all = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < image.width(); ++x, ++all) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) <= 12 && qAbs(c.green() - colour.green()) <= 12
                && qAbs(c.blue() - colour.blue()) <= 12)
                ++hits;
        }
    }
    return all ? double(hits) / all : 0;
}

}

TEST(ShellWindow, StartUpCompletesOnceAndTheScreenshotShowsTheBarsAndThePage)
{
    DemoServerProcess server;
    ASSERT_TRUE(server.started());
    QTemporaryDir folder;
    // The app's own pages, run until it has written its screenshot.
    DrivenApp app(server, {"--screenshot", folder.path() + "/shot.png", "--run-for", "90"},
        TestFiles::read(QString(TARVEL_BUNDLE_DIR) + "/html/index.html"));
    const Json written = {{"event", "screenshot"}, {"file", JsonText::utf8(folder.path() + "/shot.png")}};
    ASSERT_TRUE(app.waitUntil([&] { return count(app.lines, written) > 0; }, 90000)) << "no screenshot";

    EXPECT_EQ(count(app.lines, {{"event", "startupComplete"}}), 1);
    const QImage shot(folder.path() + "/shot.png");
    ASSERT_FALSE(shot.isNull()) << "no screenshot";
    ASSERT_EQ(shot.size(), QSize(360, 640));

    // The tab bar (56 high, at the bottom): its background, with the tabs' icons and captions on it.
    const double tabBar = shareOf(shot, 640 - 56, 640, QColor("#1c1c1c"));
    EXPECT_GT(tabBar, 0.5);
    EXPECT_LT(tabBar, 0.99);
    // The action bar at the top.
    EXPECT_GT(shareOf(shot, 0, 56, QColor("#141414")), 0.4);
    // The home page fills the room between the bars: not the black of an empty view.
    EXPECT_LT(shareOf(shot, 100, 540, QColor("black")), 0.9);
}
