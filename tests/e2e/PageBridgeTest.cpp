#include "DemoServerProcess.h"
#include "LocalHttpServer.h"
#include "TestFiles.h"

#include "core/Json.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>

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

// tarvel-app --headless, read line by line while it runs.
class HeadlessApp {
public:
    ~HeadlessApp()
    {
        app_.kill();
        app_.waitForFinished();
    }
    void start(const QStringList& arguments) { app_.start(TARVEL_APP, QStringList{"--headless"} + arguments); }
    // Reads output until done() holds; false when the app ends first or after timeoutMs.
    bool waitUntil(const std::function<bool()>& done, int timeoutMs = 60000)
    {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            if (done())
                return true;
            if (timer.elapsed() > timeoutMs || app_.state() == QProcess::NotRunning)
                return false;
            app_.waitForReadyRead(200);
            const QByteArray more = app_.readAllStandardError();
            std::fwrite(more.constData(), 1, size_t(more.size()), stderr); // still seen in the test's output
            errors += more;
            while (app_.canReadLine())
                if (auto json = JsonText::parse(app_.readLine().trimmed()))
                    lines.push_back(*json);
        }
    }
    bool waitFor(const std::function<bool(const Json&)>& match, int timeoutMs = 60000)
    {
        return waitUntil([&] { return std::any_of(lines.begin(), lines.end(), match); }, timeoutMs);
    }
    bool toastSeen(const std::string& message, int timeoutMs = 60000)
    {
        return waitFor([&](const Json& l) { return l.value("dialog", "") == "toast" && l.value("message", "") == message; },
            timeoutMs);
    }

    std::vector<Json> lines;
    QByteArray errors; // the app's stderr so far

private:
    QProcess app_;
};

class PageBridge : public ::testing::Test {
protected:
    DemoServerProcess server;
    LocalHttpServer remote;
    QTemporaryDir install;
    QTemporaryDir storage;
    HeadlessApp app;

    void SetUp() override
    {
        ASSERT_TRUE(server.started());
        remote.get("/remote.html", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(REMOTE_PAGE, "text/html; charset=utf-8");
        });
        remote.start();
        TestFiles::copyTree(TARVEL_BUNDLE_DIR, install.path());
        QByteArray page(ENTRY_PAGE);
        page.replace("REMOTE", (remote.origin() + "/remote.html").toUtf8());
        TestFiles::write(install.path() + "/html/index.html", page);
        QByteArray settings = TestFiles::read(install.path() + "/settings.json");
        settings.replace("http://127.0.0.1:8080", server.origin().toUtf8());
        TestFiles::write(install.path() + "/settings.json", settings);
        app.start({"--install", install.path(), "--storage", storage.path()});
    }
};

TEST_F(PageBridge, PagesReachTheDialogsAndTheTabsButARemotePageReachesNothing)
{
    ASSERT_TRUE(app.waitFor([](const Json& l) { return l.value("event", "") == "startupComplete"; }));
    EXPECT_TRUE(app.toastSeen("e2e home \xc3\xbc\xe6\x9d\xb1")) << "a page's toast, with its letters";
    // Tab 0 came up: its page reports its view.
    EXPECT_TRUE(app.waitFor([](const Json& l) {
        return l.value("dialog", "") == "toast" && l.value("message", "").rfind("e2e view ", 0) == 0;
    }));
    ASSERT_TRUE(app.waitUntil([&] {
        const auto paths = remote.paths();
        return std::find(paths.begin(), paths.end(), "/remote.html") != paths.end();
    }));
    // The remote page sends its app-call as soon as it has loaded: refused, and said so with the
    // page's address but not the call's payload.
    const QByteArray refused = "tarvel.bridge: app-call refused from " + remote.origin().toUtf8() + "/remote.html";
    EXPECT_TRUE(app.waitUntil([&] { return app.errors.contains(refused); })) << app.errors.toStdString();
    EXPECT_FALSE(app.toastSeen("e2e remote", 0));
    EXPECT_FALSE(app.errors.contains("appcall/")) << "the payload stays out of the log";
}

}
