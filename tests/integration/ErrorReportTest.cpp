/*
 * Lets ErrorHandler post reports to a demo server and reads them back from the server's log. The
 * fixture points the platform at the server before each test, and reports() waits until enough
 * posts have arrived. The offline test uses no fixture, as it needs a platform without a server.
 */
#include "DemoServerProcess.h"
#include "TestPlatform.h"

#include "core/ErrorHandler.h"

#include <gtest/gtest.h>

class ErrorReport : public ::testing::Test {
protected:
    DemoServerProcess server; // outlives the app's open connections, so it stops at once
    TestPlatform platform;

    void SetUp() override
    {
        ASSERT_TRUE(server.started());
        platform.useServer(server.origin());
    }
    // Returns the last log it read even when the wait runs out, so callers must check the size
    // themselves.
    Json reports(size_t expected)
    {
        Json logged;
        spinUntil([&] { return (logged = server.requestsTo("applogs.json")).size() >= expected; });
        return logged;
    }
};

TEST_F(ErrorReport, PostsTheSevenFormFields)
{
    platform.system.os = "iPhone OS 17";
    platform.system.device = "device-1";
    ErrorHandler::handle("TypeError: x is undefined\n at line 3", ErrorHandler::NEWSSTAND);
    const Json logged = reports(1);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0]["method"], "POST");
    EXPECT_EQ(logged[0]["path"], "/data/live/2/api/applogs.json");
    // Every value is sent as text. The timestamp can be compared exactly because it comes from the
    // test scheduler's clock, and "iPhone OS 17" is reported as plain "iOS".
    const Json expected = {{"appid", "com.tarvel.mobile.demo"}, {"appversion", "2.3.1"},
        {"timestamp", std::to_string(platform.scheduler.nowMs())}, {"device", "device-1"}, {"os", "iOS"},
        {"stacktrace", "TypeError: x is undefined\n at line 3"}, {"source", "6"}};
    // nlohmann::json sorts an object's keys, so the order of the fields does not matter.
    EXPECT_EQ(nlohmann::json(logged[0]["params"]), nlohmann::json(expected));
}

TEST_F(ErrorReport, ReadsDeviceAndSystemAtTheMomentOfTheReport)
{
    ErrorHandler::handle("");
    platform.system.device = "device-2";
    ErrorHandler::handle("boom", ErrorHandler::USER);
    const Json logged = reports(2);
    ASSERT_EQ(logged.size(), 2u);
    // The two posts may arrive in either order, so they are looked up by source: "0" when none is
    // given, "7" for USER.
    std::map<std::string, Json> bySource;
    for (const Json& r : logged)
        bySource[r["params"]["source"]] = r["params"];
    EXPECT_EQ(bySource["0"]["stacktrace"], "null") << "an uncaught error without a trace";
    EXPECT_EQ(bySource["0"]["os"], "Android");
    EXPECT_EQ(bySource["0"]["device"], "test-device");
    EXPECT_EQ(bySource["7"]["device"], "device-2");
}

TEST(ErrorReportOffline, IsDroppedWithoutAMessageOrARetry)
{
    TestPlatform platform(false); // points at a closed port
    ErrorHandler::handle("boom");
    // Gives the failing request time to end before the test looks for a dialog or a scheduled
    // retry.
    spinFor(300);
    EXPECT_TRUE(platform.dialogs.events.isEmpty());
    EXPECT_EQ(platform.scheduler.pending(), 0);
}
