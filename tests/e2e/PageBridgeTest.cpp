#include "DemoServerProcess.h"
#include "DrivenApp.h"
#include "LocalHttpServer.h"

#include "core/Json.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// The entry page of the test's install folder. The home page sends a toast (text outside ASCII)
// and asks for main tab 0; any other view reports its name in a toast and then follows a link
// to a remote page, whose own app-call must be ignored.
const char* ENTRY_PAGE = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"></head><body style="background:#fff">
<script>
function call(command) {
  var bytes = new TextEncoder().encode(JSON.stringify(command));
  var text = "";
  bytes.forEach(function (b) { text += String.fromCharCode(b); });
  location.href = "http://appcall/" + btoa(text);
}
var query = JSON.parse(new TextDecoder().decode(Uint8Array.from(atob(location.search.substring(1)), function (c) { return c.charCodeAt(0); })));
window.addEventListener("load", function () {
  if (query.view === "home") {
    setTimeout(function () { call({action: "toast", message: "e2e home \u00fc\u6771"}); }, 200);
    setTimeout(function () { call({action: "maintabnavigation", id: "0"}); }, 400);
  } else {
    setTimeout(function () { call({action: "toast", message: "e2e view " + query.view}); }, 200);
    setTimeout(function () { location.href = "REMOTE"; }, 400);
  }
});
</script></body></html>
)";

const char* REMOTE_PAGE = R"(<!DOCTYPE html><html><body><script>
window.addEventListener("load", function () {
  location.href = "http://appcall/" + btoa(JSON.stringify({action: "toast", message: "e2e remote"}));
});
</script></body></html>)";

bool isStartupComplete(const Json& line) { return line.value("event", "") == "startupComplete"; }

class PageBridge : public ::testing::Test {
protected:
    DemoServerProcess server;
    LocalHttpServer remote;
    std::unique_ptr<DrivenApp> app;

    void SetUp() override
    {
        ASSERT_TRUE(server.started());
        remote.get("/remote.html", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(REMOTE_PAGE, "text/html; charset=utf-8");
        });
        remote.start();
        QByteArray page(ENTRY_PAGE);
        page.replace("REMOTE", (remote.origin() + "/remote.html").toUtf8());
        app = std::make_unique<DrivenApp>(server, QStringList{}, page);
    }
    bool toastSeen(const std::string& message)
    {
        return app->next([&](const Json& l) { return DrivenApp::isToast(l, message); }, 60000).has_value();
    }
};

TEST_F(PageBridge, PagesReachTheDialogsAndTheTabsButARemotePageReachesNothing)
{
    ASSERT_TRUE(app->waitUntil([&] { return std::any_of(app->lines.begin(), app->lines.end(), isStartupComplete); }, 60000));
    EXPECT_TRUE(toastSeen("e2e home \xc3\xbc\xe6\x9d\xb1")) << "a page's toast, with its letters";
    // Tab 0 came up: its page reports its view.
    EXPECT_TRUE(app->next([](const Json& l) {
        return l.value("dialog", "") == "toast" && l.value("message", "").rfind("e2e view ", 0) == 0;
    }, 60000));
    ASSERT_TRUE(app->waitUntil([&] {
        const auto paths = remote.paths();
        return std::find(paths.begin(), paths.end(), "/remote.html") != paths.end();
    }));
    // The remote page sends its app-call as soon as it has loaded: refused, and said so with the
    // page's address but not the call's payload.
    const QByteArray refused = "tarvel.bridge: app-call refused from " + remote.origin().toUtf8() + "/remote.html";
    EXPECT_TRUE(app->waitUntil([&] { return app->errors().contains(refused); }, 60000)) << app->errors().toStdString();
    EXPECT_TRUE(std::none_of(app->lines.begin(), app->lines.end(),
        [](const Json& l) { return DrivenApp::isToast(l, "e2e remote"); }));
    EXPECT_FALSE(app->errors().contains("appcall/")) << "the payload stays out of the log";
}

}
