#include "DemoServerProcess.h"
#include "TestFiles.h"

#include "core/Json.h"

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The app against the demo server until it has written its screenshot (or gives up).
struct ShellRun {
    std::vector<Json> lines;
    int count(const Json& line) const { return int(std::count(lines.begin(), lines.end(), line)); }
};

ShellRun runUntilScreenshot(const DemoServerProcess& server, const QString& folder)
{
    QByteArray settings = TestFiles::read(QString(TARVEL_BUNDLE_DIR) + "/settings.json");
    settings.replace("http://127.0.0.1:8080", server.origin().toUtf8());
    TestFiles::write(folder + "/settings.json", settings);

    QProcess app;
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(TARVEL_APP, {"--headless", "--settings", folder + "/settings.json", "--storage", folder + "/storage",
                              "--documents", folder + "/documents", "--screenshot", folder + "/shot.png", "--run-for", "90"});
    ShellRun run;
    QByteArray pending;
    QElapsedTimer clock;
    clock.start();
    bool shot = false;
    while (!shot && app.state() != QProcess::NotRunning && clock.elapsed() < 90000) {
        app.waitForReadyRead(500);
        pending += app.readAllStandardOutput();
        for (int end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1)) {
            if (auto json = JsonText::parse(pending.left(end))) {
                run.lines.push_back(*json);
                shot = shot || json->value("event", "") == "screenshot";
            }
        }
    }
    app.terminate();
    if (!app.waitForFinished(5000)) {
        app.kill();
        app.waitForFinished();
    }
    return run;
}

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
    const ShellRun run = runUntilScreenshot(server, folder.path());

    EXPECT_EQ(run.count({{"event", "startupComplete"}}), 1);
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
