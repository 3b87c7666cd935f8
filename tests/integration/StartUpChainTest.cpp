/*
 * Runs the app's start-up from its first handler to the application data sync and checks the order
 * of steps, the requests made and the working copy built. The fixture serves a changed copy of the
 * sample data, so that a sync has something newer to fetch. One test lets the server answer; the
 * other makes it hang and moves the test scheduler's clock to the exact end of the waiting time.
 * Steps are collected from a signal of Main, connected before the chain starts.
 */
#include "DemoServerProcess.h"
#include "TestFiles.h"
#include "TestPlatform.h"

#include "core/EnvironmentData.h"
#include "core/LaunchBudget.h"
#include "core/Main.h"
#include "templates/DataManager.h"
#include "templates/HTMLManager.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The start-up chain from the system's first event to the application data sync, against the
// demo server's sample data with a newer style sheet on offer.
class StartUpChain : public ::testing::Test {
protected:
    QTemporaryDir data;
    std::unique_ptr<DemoServerProcess> server;
    TestPlatform platform;

    void SetUp() override
    {
        // A copy, because the list and the style sheet are changed below and the source tree must
        // stay as it is.
        TestFiles::copyTree(TestFiles::sourcePath("server/data"), data.path());
        const QString list = data.path() + "/package/package.json";
        Json package = *JsonText::parse(TestFiles::read(list));
        // Iterates by reference, so the raised version lands in the list itself. Adding one to
        // whatever is there keeps the offer newer than the sample's own number.
        for (Json& entry : package["files"])
            if (entry["name"] == "tvk-style.css")
                entry["version"] = entry["version"].get<int>() + 1;
        TestFiles::write(list, JsonText::dump(package));
        TestFiles::write(data.path() + "/package/files/css/tvk-style.css", "/* the server's newer style */");
        // Started once the changed files are in place.
        server = std::make_unique<DemoServerProcess>(data.path());
        ASSERT_TRUE(server->started());
        platform.useServer(server->origin());
        TestFiles::write(platform.folders.install() + "/html/css/tvk-style.css", "/* shipped */");
        // A source file that must not turn up in the working copy.
        TestFiles::write(platform.folders.install() + "/html/rules.scss", "$x: 1;");
    }
};

TEST_F(StartUpChain, ReachesTheApplicationDataSyncWithTheWorkingCopyBuilt)
{
    Main& main = Main::instance();
    QStringList steps;
    // Connected before the first handler runs, or the earliest steps would be missed.
    QObject::connect(&main, &Main::step, [&](const QString& name) { steps << name; });
    ASSERT_TRUE(main.preinitializeHandler());
    main.applicationCompleteHandler();
    ASSERT_TRUE(spinUntil([&] { return steps.contains("applicationDataSync"); })) << steps.join(",").toStdString();
    // The first five steps have a fixed order. Later ones are compared only by position to each
    // other.
    EXPECT_EQ(steps.mid(0, 5), QStringList({"services", "diskCheck", "preinit", "contentSeed", "packageSync"}));
    // The pages' folders must be built before application data is synced.
    EXPECT_LT(steps.indexOf("templateFolders"), steps.indexOf("applicationDataSync"));

    const QString working = HTMLManager::instance().working();
    EXPECT_EQ(TestFiles::read(working + "/css/tvk-style.css"), "/* the server's newer style */");
    // The build's own style sheet comes from custom/demo on the server but lies at /css in the
    // working copy.
    EXPECT_EQ(TestFiles::read(working + "/css/custom.css"),
        TestFiles::read(data.path() + "/package/files/custom/demo/css/custom.css"));
    EXPECT_EQ(TestFiles::read(working + "/language.json"), TestFiles::read(platform.folders.install() + "/html/language.json"));
    EXPECT_FALSE(TestFiles::exists(working + "/rules.scss"));

    // The step is announced before its request reaches the server, so the log is read only once
    // that request is in it.
    ASSERT_TRUE(spinUntil([&] { return !server->requestsTo("/api/applications/").empty(); }));
    QStringList asked;
    // Held in a variable, so that the loop over its "requests" does not refer into a temporary
    // that is already gone.
    const Json log = server->requests();
    for (const Json& r : log["requests"])
        asked << JsonText::qt(r["path"]);
    EXPECT_TRUE(asked.contains("/package/package.json"));
    EXPECT_TRUE(asked.contains("/package/files/css/tvk-style.css"));
    EXPECT_TRUE(asked.contains("/package/files/custom/demo/css/custom.css"));
    // The sample data also has another build's folder, which this build must leave alone.
    EXPECT_FALSE(asked.contains("/package/files/custom/riftborne/js/custom.js"));
    EXPECT_TRUE(asked.contains("/data/live/2/beacon.json"));
    EXPECT_TRUE(asked.contains("/data/live/2/api/applications/com.tarvel.mobile.demo.json"));
    EXPECT_EQ(asked.count("/package/package.json"), 1);
}

// A server that takes every request and never answers (a dead proxy): the chain waits on it only
// for the launch's budget, then starts on the shipped files. What comes after that changes
// nothing under the pages on screen: the late package list and application data are dropped.
TEST_F(StartUpChain, AHangingServerHoldsAFirstLaunchOnlyForItsBudget)
{
    // The prefix "/" holds back every app request for a minute, far beyond the test's length.
    server->addFault({{"path", "/"}, {"prefix", true}, {"delayMs", 60000}});
    // Time on the test scheduler, which moves when the test advances it, so the budget can be
    // measured exactly.
    const qint64 startedAt = platform.scheduler.nowMs();
    Main& main = Main::instance();
    QStringList steps;
    QObject::connect(&main, &Main::step, [&](const QString& name) { steps << name; });
    ASSERT_TRUE(main.preinitializeHandler());
    main.applicationCompleteHandler();
    // How often the fault was hit; 0 while the reply can't be read or lists no fault.
    const auto stalled = [&] {
        const Json faults = JsonText::parse(server->call("GET", "/admin/faults").second).value_or(Json());
        return faults.is_object() && !faults["faults"].empty() ? faults["faults"][0].value("hits", 0) : 0;
    };
    // The clock may be moved only after the request is really hanging at the server, or the wait
    // under test would not have begun.
    ASSERT_TRUE(spinUntil([&] { return stalled() > 0; })) << "the package list was never asked for";
    // The package list may use the launch budget minus the shares kept for the advertisement and
    // the hand-out. This stops one millisecond short of that limit.
    platform.scheduler.advance(LaunchBudget::FIRST_LAUNCH_MS - LaunchBudget::ADVERTISEMENT_MS - LaunchBudget::HAND_OUT_MS - 1);
    EXPECT_FALSE(steps.contains("templateFolders")) << "the package list is still awaited";
    // The last millisecond ends the wait, and the chain runs on to the data sync within this call,
    // with no spinning needed.
    platform.scheduler.advance(1);
    EXPECT_TRUE(steps.contains("applicationDataSync")) << steps.join(",").toStdString();
    // Steps of 100 ms let the remaining waits run out one after another, while spinning handles
    // what they set off.
    ASSERT_TRUE(spinUntil([&] {
        platform.scheduler.advance(100);
        return EnvironmentData::instance().startupComplete();
    })) << steps.join(",").toStdString();
    // The shares add up: the whole launch stays within the budget, although no request was
    // answered.
    EXPECT_LE(platform.scheduler.nowMs() - startedAt, LaunchBudget::FIRST_LAUNCH_MS);

    const QString working = HTMLManager::instance().working();
    // Read before the server is released, as the state that late replies must not change.
    const QByteArray stored = TestFiles::read(DataManager::instance().local());
    server->clearFaults(); // the stalled requests answer now
    // Real time for the released replies to arrive; without it the two checks below would prove
    // nothing.
    spinFor(500);
    EXPECT_EQ(TestFiles::read(working + "/css/tvk-style.css"), "/* shipped */") << "no late file under the pages";
    EXPECT_EQ(TestFiles::read(DataManager::instance().local()), stored) << "no late application data";
}
