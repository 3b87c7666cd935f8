/*
 * Starts a demo server for each test, tells it through addFault() how to misbehave on one path,
 * and checks what the app's HttpClient reports. get() turns the client's callback into a plain
 * return value, so a test reads as a sequence of faults and answers.
 */
#include "DemoServerProcess.h"
#include "TestPlatform.h"

#include "core/HttpClient.h"

#include <gtest/gtest.h>

// The admin API's faults, seen through the app's own HTTP client.
class DemoServerFaults : public ::testing::Test {
protected:
    DemoServerProcess server; // outlives the app's open connections, so it stops at once
    TestPlatform platform;
    const QString beacon = "/data/live/2/beacon.json";

    // Spins until the callback has filled the response. If nothing comes within 20 seconds, the
    // test is marked as failed and an empty response is returned, so callers need no check of
    // their own.
    HttpResponse get(const QString& path, int timeoutMs = HttpRequest::DefaultTimeoutMs)
    {
        HttpRequest request = HttpRequest::get(QUrl(server.origin() + path));
        request.timeoutMs = timeoutMs;
        std::optional<HttpResponse> response;
        HttpClient::instance().send(request, [&](const HttpResponse& r) { response = r; });
        EXPECT_TRUE(spinUntil([&] { return response.has_value(); }, 20000));
        return response.value_or(HttpResponse{});
    }
};

TEST_F(DemoServerFaults, AnswersAndLogsRequests)
{
    ASSERT_TRUE(server.started());
    const HttpResponse r = get(beacon + "?x=1");
    EXPECT_TRUE(r.ok);
    const Json logged = server.requestsTo("beacon.json");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0]["query"], "x=1");
    EXPECT_EQ(logged[0]["method"], "GET");
}

TEST_F(DemoServerFaults, InjectsStatusBrokenJsonAndTruncation)
{
    ASSERT_TRUE(server.started());
    server.addFault({{"path", beacon.toStdString()}, {"status", 503}, {"count", 1}});
    EXPECT_EQ(get(beacon).status, 503);
    EXPECT_TRUE(get(beacon).ok) << "a counted fault ends";

    // Broken JSON shows only when the body is parsed, while the truncated answer below already
    // fails as a transfer.
    server.addFault({{"path", beacon.toStdString()}, {"brokenJson", true}, {"count", 1}});
    EXPECT_FALSE(JsonText::parse(get(beacon).body).has_value());

    server.addFault({{"path", beacon.toStdString()}, {"truncate", true}, {"count", 1}});
    EXPECT_FALSE(get(beacon).ok);
}

TEST_F(DemoServerFaults, AStalledAnswerEndsAtTheRequestsTimeLimit)
{
    ASSERT_TRUE(server.started());
    // The delay is longer than both the 300 ms limit and the 20 seconds get() waits, so only the
    // client's own limit can end this request in time.
    server.addFault({{"path", beacon.toStdString()}, {"delayMs", 30000}});
    const HttpResponse r = get(beacon, 300);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QNetworkReply::OperationCanceledError);
    server.clearFaults();
}
