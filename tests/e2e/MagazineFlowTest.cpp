#include "DemoServerProcess.h"
#include "TestFiles.h"

#include "core/Json.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// The home view of the test's entry page asks for an issue, waits until the local list holds
// it, then asks to delete it. window.name survives the page's reloads, so each step runs once.
const char* ENTRY_PAGE = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"></head><body>
<script>
function call(command) {
  var bytes = new TextEncoder().encode(JSON.stringify(command));
  var text = "";
  bytes.forEach(function (b) { text += String.fromCharCode(b); });
  location.href = "http://appcall/" + btoa(text);
}
function localList(done) {
  var request = new XMLHttpRequest();
  request.onload = function () { try { done(JSON.parse(request.responseText)); } catch (e) { done({}); } };
  request.onerror = function () { done({}); };
  request.open("GET", "../magazines/local.json?" + Date.now());
  request.send();
}
var query = JSON.parse(atob(location.search.substring(1)));
window.addEventListener("load", function () {
  if (query.view !== "home") return;
  if (window.name.indexOf("asked") < 0) {
    window.name += "asked;";
    setTimeout(function () {
      call({action: "downloadMagazine", name: "Tarvel Times 2", issueid: "TV02",
            payload: {issueid: "TV02", name: "Tarvel Times 2", format: "pdf"}});
    }, 300);
  }
  setInterval(function () {
    if (window.name.indexOf("deleting") >= 0) return;
    localList(function (list) {
      if (list.TV02 && window.name.indexOf("deleting") < 0) {
        window.name += "deleting;";
        call({action: "deleteMagazine", name: "Tarvel Times 2", issueid: "TV02"});
      }
    });
  }, 500);
});
</script></body></html>
)";

bool waitFor(QProcess& app, const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs || app.state() == QProcess::NotRunning)
            return false;
        app.waitForReadyRead(100);
        app.readAllStandardOutput();
        QThread::msleep(50);
    }
    return true;
}

}

TEST(MagazineFlow, APageDownloadsListsAndDeletesAnIssueInTheRunningApp)
{
    DemoServerProcess server;
    ASSERT_TRUE(server.started());
    QTemporaryDir install, storage;
    TestFiles::copyTree(TARVEL_BUNDLE_DIR, install.path());
    TestFiles::write(install.path() + "/html/index.html", ENTRY_PAGE);
    QByteArray settings = TestFiles::read(install.path() + "/settings.json");
    settings.replace("http://127.0.0.1:8080", server.origin().toUtf8());
    TestFiles::write(install.path() + "/settings.json", settings);

    QProcess app;
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(TARVEL_APP, {"--headless", "--install", install.path(), "--storage", storage.path()});
    const QString issue = storage.path() + "/magazines/TV02";
    const QString list = storage.path() + "/magazines/local.json";
    auto listed = [&] { return JsonText::parse(TestFiles::read(list)).value_or(Json::object()).contains("TV02"); };

    // Confirmed (the headless dialogs answer yes), downloaded, extracted, tidied and listed.
    EXPECT_TRUE(waitFor(app, [&] { return TestFiles::exists(issue + "/magazine.pdf") && listed(); }, 90000));
    EXPECT_TRUE(TestFiles::exists(issue + "/data.json"));
    EXPECT_FALSE(TestFiles::exists(storage.path() + "/magazines/TV02_tmp"));
    // Then the page asks to delete it: gone from the list and the folder.
    EXPECT_TRUE(waitFor(app, [&] { return !QDir(issue).exists() && !listed(); }, 60000));
    EXPECT_TRUE(QDir(storage.path() + "/magazines").exists()) << "only the issue went";
    EXPECT_TRUE(TestFiles::exists(list));

    app.kill();
    app.waitForFinished();
}
