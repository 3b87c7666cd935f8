#include "AppRun.h"
#include "AppStorage.h"
#include "DemoServerProcess.h"
#include "TestFiles.h"

#include <QFileInfo>

#include <gtest/gtest.h>

// A page that answers 404 (a board the demo's forum does not have) or a local page that is not
// there, in the running app's web view: an error that says so with a way back and a retry, not
// "No Internet Connection" while the connection is fine.
namespace {

struct MissingCase {
    const char* name;
    const char* address; // ORIGIN: the demo server
};

class MissingPages : public ::testing::TestWithParam<MissingCase> {};

}

TEST_P(MissingPages, AreAPageErrorNotAConnectionAlert)
{
    DemoServerProcess server;
    ASSERT_TRUE(server.started());
    AppStorage storage(server.origin(), Json::array());
    const QString install = QFileInfo(storage.path()).absolutePath() + "/install";
    QString address = QString::fromUtf8(GetParam().address);
    address.replace("ORIGIN", server.origin());
    // The entry page leaves the home view for the address once, as a link would.
    TestFiles::write(install + "/html/index.html", QString(R"(<!DOCTYPE html><html><body><script>
var query = JSON.parse(atob(location.search.substring(1)));
if (query.view === "home" && window.name !== "left") { window.name = "left"; setTimeout(function () { location.href = "%1"; }, 300); }
</script></body></html>)").arg(address).toUtf8());

    const AppRun::Outcome run = AppRun::toEnd(storage, 8);
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.printed("alert", "Page not available")) << run.output.right(3000).toStdString();
    EXPECT_FALSE(run.printed("alert", "No Internet Connection"));
}

INSTANTIATE_TEST_SUITE_P(Pages, MissingPages,
    ::testing::Values(MissingCase{"ServerAnswers404", "ORIGIN/forum/no-such-board/"}, MissingCase{"LocalFileMissing", "nosuchpage.html"}),
    [](const auto& info) { return std::string(info.param.name); });
