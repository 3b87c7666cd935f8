#include "DemoServerProcess.h"
#include "DrivenApp.h"

#include "core/Json.h"

#include <gtest/gtest.h>

// "openexternal" in the running app: the system's opener gets other apps' addresses, never an
// address that would run or read something on the device or a file share.
TEST(ExternalAddresses, OnlyAddressesOfOtherAppsReachTheSystemsOpener)
{
    DemoServerProcess server;
    ASSERT_TRUE(server.started());
    DrivenApp app(server);
    ASSERT_TRUE(app.next([](const Json& l) { return l.value("event", "") == "startupComplete"; }, 90000));

    for (const char* refused : {"file:///etc/passwd", "smb://fileserver/share", "javascript:alert(1)"})
        ASSERT_TRUE(app.send({{"action", "openexternal"}, {"url", refused}}));
    // Sent last, so once it arrives every address before it has been judged.
    const std::string market = "market://details?id=com.tarvel.mobile.demo";
    ASSERT_TRUE(app.send({{"action", "openexternal"}, {"url", market}}));
    const auto opened = app.next([](const Json& l) { return l.value("event", "") == "openExternal"; });
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ((*opened)["url"], market) << "nothing refused came before it";
}
