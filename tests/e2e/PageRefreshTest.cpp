#include "AppRun.h"
#include "AppStorage.h"
#include "DemoServerProcess.h"
#include "TestFiles.h"

#include <QFileInfo>

#include <gtest/gtest.h>

// The shipped newsstand view in the running app, never left: it shows the newsstand once the app
// has stored it, asks for an issue, and shows that issue as on the device once it is listed,
// without a reload of the page.
namespace {

// The shipped scripts draw the newsstand; the watcher below them acts as a user would and says
// in a toast when the issue shows as on the device.
const char* NEWSSTAND_PAGE = R"(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8">
<script src="js/tarvel.js" defer></script>
<script src="js/leafdeck.js" defer></script>
</head>
<body data-view="newsstand">
<main id="page" aria-busy="true"></main>
<script>
var firstLoad = window.name !== "loaded";
window.name = "loaded";
var asked = false, told = false;
function has(label) { return !!document.querySelector('button[aria-label="' + label + ' Tarvel Magazine #2"]'); }
setInterval(function () {
  if (typeof Tarvel === "undefined" || told) return;
  if (document.documentElement.dataset.rendered === "ok" && !asked && has("Download")) {
    asked = true;
    Tarvel.call("downloadMagazine", {name: "Tarvel Magazine #2", issueid: "TV02",
      payload: {issueid: "TV02", name: "Tarvel Magazine #2", isactive: 1}});
  }
  if (asked && has("Delete")) {
    told = true;
    Tarvel.call("toast", {message: "e2e on the device, " + (firstLoad ? "same page" : "reloaded")});
  }
}, 200);
</script></body></html>
)";

}

TEST(PageRefresh, TheNewsstandOnScreenShowsTheIssueItDownloadedWithoutBeingLeft)
{
    DemoServerProcess server;
    ASSERT_TRUE(server.started());
    AppStorage storage(server.origin(), Json::array());
    const QString install = QFileInfo(storage.path()).absolutePath() + "/install";
    TestFiles::write(install + "/html/index.html", NEWSSTAND_PAGE);

    const AppRun::Outcome run = AppRun::toEnd(storage, 15);
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_TRUE(TestFiles::exists(storage.path() + "/magazines/TV02/data.json")) << "the page asked for the issue";
    bool told = false;
    for (const Json& line : run.lines())
        told = told || (line.is_object() && line.value("dialog", "") == "toast" && line.value("message", "") == "e2e on the device, same page");
    EXPECT_TRUE(told) << run.output.right(4000).toStdString();
}
