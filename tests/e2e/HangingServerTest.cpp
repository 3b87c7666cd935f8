#include "AppRun.h"
#include "AppStorage.h"
#include "DemoServerProcess.h"
#include "StoredFiles.h"
#include "TestFiles.h"
#include "TestPlatform.h"

#include "core/Json.h"

#include <QProcess>

#include <gtest/gtest.h>

// Launches against a server that takes every request and never answers (a captive portal, a
// dead proxy): the app must still reach start-up complete and show its home page, on what it
// stored before or, the first time, on the shipped files. How long that takes is measured by
// ./run bench (the hanging-server case), not here: the wait below is only a deadline.
namespace {

constexpr int DEADLINE_MS = 60000;

Json stallEverything() { return {{"path", "/"}, {"prefix", true}, {"delayMs", 120000}}; }

// Runs the app until it has shown its home page, then ends it. The page may load under the
// advertisement: it is shown once it has loaded and start-up is complete, in either order.
struct Launch {
    bool startupComplete = false;
    bool homeLoaded = false;
    bool homeShown = false;
    QByteArray output;
};

Launch launchUntilHome(const AppStorage& storage)
{
    QProcess app;
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(TARVEL_APP, storage.arguments(DEADLINE_MS / 1000.0));
    Launch launch;
    spinUntil([&] {
        launch.output += app.readAllStandardOutput();
        for (const QByteArray& line : launch.output.split('\n')) {
            const Json event = JsonText::parse(line).value_or(Json());
            if (!event.is_object())
                continue;
            launch.startupComplete |= event.value("event", "") == "startupComplete";
            launch.homeLoaded |= event.value("event", "") == "pageLoaded"
                && event.value("url", "").find("/html/index.html") != std::string::npos;
        }
        launch.homeShown = launch.startupComplete && launch.homeLoaded;
        return launch.homeShown || app.state() == QProcess::NotRunning;
    }, DEADLINE_MS);
    app.terminate();
    if (!app.waitForFinished(10000)) {
        app.kill();
        app.waitForFinished();
    }
    return launch;
}

// The line the start-up bench ends a data run on: printed once the content queue has run out of
// transfers, never for the launch budget's hand-out before that.
bool queueCompletedIn(const QByteArray& output) { return output.contains(R"("event":"contentQueueCompleted")"); }

Json pageFile(const AppStorage& storage, const char* name)
{
    return JsonText::parse(TestFiles::read(storage.path() + "/content/" + name)).value_or(Json());
}

}

TEST(HangingServer, ALaterLaunchStartsOnWhatItStoredBefore)
{
    DemoServerProcess server;
    ASSERT_TRUE(server.started());
    AppStorage storage(server.origin());
    const AppRun::Outcome seeded = AppRun::toEnd(storage, 6);
    ASSERT_EQ(seeded.exitCode, 0);
    EXPECT_TRUE(queueCompletedIn(seeded.output)) << "a data run that got every file ends with its line";
    const Json stored = pageFile(storage, "articles.json");
    ASSERT_FALSE(stored["data"]["news"].empty());
    ASSERT_FALSE(stored["data"]["videos"].empty());
    const QByteArray application = TestFiles::read(storage.path() + "/application.json");

    server.addFault(stallEverything());
    const Launch hanging = launchUntilHome(storage);
    EXPECT_TRUE(hanging.startupComplete) << hanging.output.toStdString();
    EXPECT_TRUE(hanging.homeShown);
    const Json shown = pageFile(storage, "articles.json");
    EXPECT_EQ(shown["data"]["news"].size(), stored["data"]["news"].size()) << "the stored news stay on the pages";
    EXPECT_EQ(shown["data"]["videos"].size(), stored["data"]["videos"].size()) << "and so do the stored videos";
    EXPECT_EQ(TestFiles::read(storage.path() + "/application.json"), application);
    StoredFiles::expectWhole(StoredFiles::under(storage.path()), "after the hanging launch");
    server.clearFaults();
}

TEST(HangingServer, AFirstLaunchStartsOnTheShippedFiles)
{
    DemoServerProcess server;
    ASSERT_TRUE(server.started());
    server.addFault(stallEverything());
    AppStorage storage(server.origin());
    const Launch hanging = launchUntilHome(storage);
    EXPECT_TRUE(hanging.startupComplete) << hanging.output.toStdString();
    EXPECT_TRUE(hanging.homeShown);
    EXPECT_TRUE(TestFiles::exists(storage.path() + "/html/index.html")) << "the working copy of the shipped templates";
    EXPECT_FALSE(queueCompletedIn(hanging.output)) << "the budget handed out; no transfer ended";
    StoredFiles::expectWhole(StoredFiles::under(storage.path()), "after the hanging first launch");
    server.clearFaults();
}
