#include "DemoServerProcess.h"
#include "DrivenApp.h"
#include "PublishingTool.h"
#include "TestFiles.h"

#include "core/Json.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// The build's own script, published and signed as a studio does, reaches the real app's pages
// through the package sync and runs there after the app's own scripts.
TEST(CustomScript, TheBuildsSignedScriptRunsInItsPages)
{
    PublishingTool publisher;
    const QString published = publisher.publishedSample();
    ASSERT_FALSE(published.isEmpty());
    TestFiles::write(published + "/package/files/custom/demo/js/custom.js",
        "if (window.Tarvel && window.Leafdeck) Tarvel.call(\"toast\", {message: \"the demo build's script ran\"});\n");
    auto list = JsonText::parse(TestFiles::read(published + "/package/package.json"));
    ASSERT_TRUE(list);
    (*list)["custom"]["com.tarvel.mobile.demo"].push_back({{"name", "custom.js"}, {"version", 1}, {"type", "js"}, {"path", "/js/"}});
    TestFiles::write(published + "/package/package.json", JsonText::dump(*list));
    ASSERT_EQ(publisher.publish(published), QString());

    DemoServerProcess server(published);
    ASSERT_TRUE(server.started());
    QTemporaryDir work;
    QByteArray settings = TestFiles::read(QStringLiteral(TARVEL_BUNDLE_DIR) + "/settings.json");
    settings.replace("http://127.0.0.1:8080", server.origin().toUtf8());
    settings.replace("\"packageKey\": \"\"", "\"packageKey\": \"" + publisher.publicKey().toUtf8() + "\"");
    TestFiles::write(work.path() + "/settings.json", settings);
    // The install folder's own entry page: the real pages, not the driver.
    DrivenApp app(server, {"--settings", work.path() + "/settings.json"}, TestFiles::read(QStringLiteral(TARVEL_BUNDLE_DIR) + "/html/index.html"));
    EXPECT_TRUE(app.next([](const Json& l) { return DrivenApp::isToast(l, "the demo build's script ran"); }, 60000))
        << app.errors().toStdString();
    EXPECT_EQ(TestFiles::read(app.storage() + "/html/js/custom.js"), TestFiles::read(published + "/package/files/custom/demo/js/custom.js"));
}
