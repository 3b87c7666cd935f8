/*
 * Gives the app-call decoder three payloads to refuse and one to accept, then reads the demo
 * server's log to see one report for each refusal.
 */
#include "DemoServerProcess.h"
#include "TestPlatform.h"

#include "bridge/AppCallDecoder.h"
#include "bridge/WebViewManager.h"

#include <gtest/gtest.h>

// A page's app-call that is not base64, UTF-8 or JSON reaches the server's error log as an
// uncaught error (source 0), and nothing else.
TEST(AppCallReport, BrokenPayloadsAreReportedWithSourceZero)
{
    DemoServerProcess server;
    TestPlatform platform;
    ASSERT_TRUE(server.started());
    platform.useServer(server.origin());

    // Each payload fails at a later step: no base64 characters, then bytes where 0xC3 lacks its
    // UTF-8 continuation byte, then a JSON object that is cut off.
    const QString broken[] = {"%%%", QString::fromLatin1(QByteArray("\xc3\x28").toBase64()),
        QString::fromLatin1(QByteArray("{\"action\"").toBase64())};
    for (const QString& payload : broken)
        EXPECT_FALSE(AppCallDecoder::decode(WebViewManager::APPCALL + payload));
    EXPECT_TRUE(AppCallDecoder::decode(WebViewManager::APPCALL + QString::fromLatin1(QByteArray("{\"action\":\"x\"}").toBase64())));

    Json logged;
    spinUntil([&] { return (logged = server.requestsTo("applogs.json")).size() >= 3; });
    // Waits on after the third report so that a surplus fourth would still be caught.
    spinFor(200);
    logged = server.requestsTo("applogs.json");
    ASSERT_EQ(logged.size(), 3u);
    for (const Json& report : logged) {
        EXPECT_EQ(report["params"]["source"], "0");
        EXPECT_NE(report["params"]["stacktrace"].get<std::string>().find("app-call"), std::string::npos);
    }
    EXPECT_TRUE(platform.dialogs.events.isEmpty());
}
