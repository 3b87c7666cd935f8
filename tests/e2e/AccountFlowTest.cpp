#include "DemoServerProcess.h"
#include "TestFiles.h"

#include "core/Json.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Whatever view shows, the entry page reads the user record and asks for the next account
// step: log in to the demo account, choose a user name, log out.
const char* ENTRY_PAGE = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"></head><body>
<script>
function call(command) {
  var bytes = new TextEncoder().encode(JSON.stringify(command));
  var text = "";
  bytes.forEach(function (b) { text += String.fromCharCode(b); });
  location.href = "http://appcall/" + btoa(text);
}
function userRecord(done) {
  var request = new XMLHttpRequest();
  request.onload = function () { try { done(JSON.parse(request.responseText)); } catch (e) { done({}); } };
  request.onerror = function () { done({}); };
  request.open("GET", "../user.json?" + Date.now());
  request.send();
}
var sent = "";
window.addEventListener("load", function () {
  setInterval(function () {
    userRecord(function (user) {
      var step = !user.email ? "login" : user.username !== "e2e_player" ? "changeUsername" : "logout";
      if (step === sent) return;
      sent = step;
      if (step === "login") call({action: "login", email: "demo@tarvel.example", password: "tarvel-demo"});
      else if (step === "changeUsername") call({action: "changeUsername", username: "e2e_player"});
      else call({action: "logout"});
    });
  }, 700);
});
</script></body></html>
)";

}

TEST(AccountFlow, APageLogsInChoosesAUserNameAndLogsOutInTheRunningApp)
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

    // The record's states, in the order the page's steps bring them.
    enum { LoggedOut, LoggedIn, Named, LoggedOutAgain } seen = LoggedOut;
    QElapsedTimer timer;
    timer.start();
    while (seen != LoggedOutAgain && timer.elapsed() < 90000 && app.state() != QProcess::NotRunning) {
        app.waitForReadyRead(20);
        app.readAllStandardOutput();
        const Json user = JsonText::parse(TestFiles::read(storage.path() + "/user.json")).value_or(Json::object());
        const std::string email = user.value("email", std::string());
        if (seen == LoggedOut && email == "demo@tarvel.example")
            seen = LoggedIn;
        else if (seen == LoggedIn && user.value("username", std::string()) == "e2e_player")
            seen = Named;
        else if (seen == Named && email.empty())
            seen = LoggedOutAgain;
        EXPECT_EQ(user.value("password", std::string()), "") << "the password never reaches the record";
        QThread::msleep(20);
    }
    EXPECT_EQ(seen, LoggedOutAgain);
    EXPECT_FALSE(server.requestsTo("/subscribers/login.json").empty());
    EXPECT_FALSE(server.requestsTo("tvk_killcookie.php").empty()) << "logout ends the forum session too";
    bool renamed = false;
    for (const Json& r : server.requestsTo("/api/subscribers/"))
        renamed = renamed || (r.value("method", std::string()) == "PUT" && r["params"].value("username", std::string()) == "e2e_player");
    EXPECT_TRUE(renamed);

    app.kill();
    app.waitForFinished();
}
