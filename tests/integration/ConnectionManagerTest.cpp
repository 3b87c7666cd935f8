/*
 * Tests how the connection manager follows the server's beacon: a failed answer takes it offline,
 * a good one brings it back, and after each answer it arms one re-check. The beacon is fetched
 * from a real demo server, while the re-check runs on the platform's virtual clock, so a test
 * moves the clock to fire it and then calls answered() before it looks at the state.
 */
#include "DemoServerProcess.h"
#include "TestPlatform.h"

#include "core/ConnectionManager.h"
#include "core/DialogCodes.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

class Beacon : public ::testing::Test {
protected:
    DemoServerProcess server; // outlives the app's open connections, so it stops at once
    TestPlatform platform;
    const std::string beacon = "/data/live/2/beacon.json";

    void SetUp() override
    {
        ASSERT_TRUE(server.started());
        platform.useServer(server.origin());
    }
    size_t beacons() const { return server.requestsTo("beacon.json").size(); }
    // Waits for the answer of the beacon under way: its re-check is then armed.
    void answered() { ASSERT_TRUE(spinUntil([&] { return platform.scheduler.pending() == 1; })); }
};

TEST_F(Beacon, GoesOfflineOnAFailureAndBackOnlineAtTheNextCheck)
{
    ConnectionManager& connection = ConnectionManager::instance();
    QSignalSpy changed(&connection, &ConnectionManager::onlineChanged);
    EXPECT_TRUE(connection.online());

    // The fault has no count and stays until clearFaults(), so the re-check below fails as well.
    server.addFault({{"path", beacon}, {"status", 503}});
    connection.check();
    answered();
    EXPECT_FALSE(connection.online());
    EXPECT_EQ(changed.count(), 1);

    platform.scheduler.advance(ConnectionManager::RECHECK_MS);
    answered();
    EXPECT_FALSE(connection.online());
    EXPECT_EQ(changed.count(), 1) << "announced only when the value changes";

    server.clearFaults();
    // Stops one millisecond short of the re-check: the log still holds the two failed beacons, and
    // the last millisecond brings the third.
    platform.scheduler.advance(ConnectionManager::RECHECK_MS - 1);
    EXPECT_EQ(beacons(), 2u) << "not before ten seconds";
    platform.scheduler.advance(1);
    answered();
    EXPECT_TRUE(connection.online());
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(beacons(), 3u);
}

TEST_F(Beacon, ACheckWhileOneIsUnderWaySendsNoSecond)
{
    ConnectionManager& connection = ConnectionManager::instance();
    connection.check();
    connection.check();
    answered();
    EXPECT_EQ(beacons(), 1u);
    connection.check(); // cancels the armed re-check and sends at once
    answered();
    EXPECT_EQ(beacons(), 2u);
    // One pending entry means that the cancelled re-check is gone; had it stayed, two would be
    // waiting.
    EXPECT_EQ(platform.scheduler.pending(), 1);
}

TEST(BeaconAlert, ShowsTheNoConnectionTextsOfTheLanguageFile)
{
    // No server is started, since the alert's texts come from the app's own language file.
    TestPlatform platform;
    ConnectionManager::instance().alert();
    const auto* alert = platform.dialogs.lastAlert(DialogCodes::NO_CONNECTION);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title, "No Internet Connection");
    EXPECT_EQ(alert->message, "Not connected to the internet");
}
