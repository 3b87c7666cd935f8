#include "AppRun.h"
#include "AppStorage.h"
#include "DemoServerProcess.h"
#include "TestFiles.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

// An issue of format "html" in the running app's web view: the shipped reader opens its start
// page, and an issue folder without one says so; neither ends in "No Internet Connection" nor in
// a wait dialog that stays.
namespace {

// The entry page opens the reader for TV03 as the newsstand's "Read" does.
const char* ENTRY_PAGE = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"></head><body><script>
var query = JSON.parse(atob(location.search.substring(1)));
if (query.view === "home" && window.name !== "opened") {
  window.name = "opened";
  location.href = "magazine.html?" + btoa(JSON.stringify({view: "magazine.html", data: "TV03"}));
}
</script></body></html>
)";

struct IssueCase {
    const char* name;
    bool withStartPage;
};

class HtmlIssue : public ::testing::TestWithParam<IssueCase> {};

}

TEST_P(HtmlIssue, OpensItsStartPageOrSaysItCannotWithoutAConnectionAlert)
{
    DemoServerProcess server;
    ASSERT_TRUE(server.started());
    AppStorage storage(server.origin(), Json::array());
    // The install beside the storage: the shipped pages, with the entry page above.
    const QString install = QFileInfo(storage.path()).absolutePath() + "/install";
    ASSERT_TRUE(QFileInfo::exists(install + "/html/magazine.html"));
    TestFiles::write(install + "/html/index.html", ENTRY_PAGE);
    const QString issue = storage.path() + "/magazines/TV03";
    TestFiles::write(issue + "/data.json", R"({"issueid":"TV03","name":"Tarvel Art Book","format":"html"})");
    TestFiles::write(storage.path() + "/magazines/local.json",
        R"({"TV03":{"issueid":"TV03","name":"Tarvel Art Book","format":"html","path":"../magazines/"}})");
    if (GetParam().withStartPage)
        TestFiles::write(issue + "/index.html", "<!DOCTYPE html><html><body><h1>Sketches from the studio</h1></body></html>");

    const AppRun::Outcome run = AppRun::toEnd(storage, 8);
    ASSERT_EQ(run.exitCode, 0);
    bool issuePage = false;
    bool readerLoaded = false;
    int lastWait = 0; // 1 shown, -1 dismissed
    for (const Json& line : run.lines()) {
        if (!line.is_object())
            continue;
        const std::string url = line.value("url", "");
        issuePage = issuePage || url.find("/magazines/TV03/index.html") != std::string::npos;
        readerLoaded = readerLoaded || url.find("/html/magazine.html") != std::string::npos;
        if (line.value("id", 0) == 123)
            lastWait = line.value("dialog", "") == "progress" ? 1 : line.value("dialog", "") == "dismiss" ? -1 : lastWait;
    }
    EXPECT_TRUE(readerLoaded);
    EXPECT_EQ(issuePage, GetParam().withStartPage);
    EXPECT_FALSE(run.printed("alert", "No Internet Connection"));
    EXPECT_EQ(lastWait, -1) << "the wait dialog was left open";
}

INSTANTIATE_TEST_SUITE_P(Issues, HtmlIssue,
    ::testing::Values(IssueCase{"WithItsStartPage", true}, IssueCase{"WithoutItsStartPage", false}),
    [](const auto& info) { return std::string(info.param.name); });
