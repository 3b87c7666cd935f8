/*
 * Runs the real app as a child process and steers it through a file. The constructor prepares a
 * private copy of the bundle and starts the app on it. send() writes a numbered command, which the
 * page polls for and acknowledges with a toast. The toast comes back as a JSON line on stdout;
 * read() collects such lines and next() searches them from a cursor. Waiting for output goes
 * through waitUntil(), the one place that calls read().
 */
#include "DrivenApp.h"

#include "DemoServerProcess.h"
#include "TestFiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QUrl>

#include <cstdio>

namespace {

// The test writes {"seq": n, "command": {...}} to "e2e-command.json" in the storage folder. The
// page in view takes each n once (window.name remembers the last one across reloads), says so
// in a toast, then sends the command; the test removes the file on that toast, so a page that
// comes up later never sends it again.
const char* DRIVER_PAGE = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"></head><body>
<script>
function call(command) {
  var bytes = new TextEncoder().encode(JSON.stringify(command));
  var text = "";
  bytes.forEach(function (b) { text += String.fromCharCode(b); });
  location.href = "http://appcall/" + btoa(text);
}
window.MessageCenterController = { instance: function () { return {
  initialSettings: function (text) { call({action: "toast", message: "topicStates " + text}); },
  notAuthed: function () { call({action: "toast", message: "notAuthed"}); }
}; } };
var last = Number((window.name.match(/^e2e:(\d+)$/) || [0, 0])[1]);
window.addEventListener("load", function () {
  setInterval(function () {
    var request = new XMLHttpRequest();
    request.onload = function () {
      var order;
      try { order = JSON.parse(request.responseText); } catch (e) { return; }
      if (!order.command || !(order.seq > last)) return;
      last = order.seq;
      window.name = "e2e:" + last;
      call({action: "toast", message: "e2e took " + last});
      setTimeout(function () { call(order.command); }, 200);
    };
    request.open("GET", "../e2e-command.json?" + Date.now());
    request.send();
  }, 300);
});
</script></body></html>
)";

}

DrivenApp::DrivenApp(const DemoServerProcess& server, const QStringList& extra, const QByteArray& entryPage)
{
    const QString install = folder_.path() + "/install";
    // Copied, so that the page and the settings can be replaced without touching the built bundle.
    TestFiles::copyTree(TARVEL_BUNDLE_DIR, install);
    TestFiles::write(install + "/html/index.html", entryPage.isEmpty() ? QByteArray(DRIVER_PAGE) : entryPage);
    QByteArray settings = TestFiles::read(install + "/settings.json");
    // The bundle's settings must hold exactly this address; if they do not, nothing is replaced
    // and the app is not pointed at the test's server.
    settings.replace("http://127.0.0.1:8080", server.origin().toUtf8());
    TestFiles::write(install + "/settings.json", settings);
    process_.start(TARVEL_APP,
        QStringList{"--headless", "--install", install, "--storage", storage(), "--documents", documents()} + extra);
}

DrivenApp::~DrivenApp()
{
    process_.kill();
    // The app has to be gone before folder_ is removed, as its storage lies in there.
    process_.waitForFinished(5000);
}

void DrivenApp::read()
{
    const QByteArray errors = process_.readAllStandardError();
    std::fwrite(errors.constData(), 1, size_t(errors.size()), stderr);
    errors_ += errors;
    const QByteArray chunk = process_.readAllStandardOutput();
    output_ += chunk;
    pending_ += chunk;
    qsizetype end;
    // Only whole lines are parsed, and the rest waits in pending_ for the next chunk. Of {"a":1},
    // a line break and {"b", the first object is taken and {"b" stays. A line that is not JSON is
    // left out of lines but remains in output_.
    while ((end = pending_.indexOf('\n')) >= 0) {
        if (auto json = JsonText::parse(pending_.left(end)))
            lines.push_back(*json);
        pending_.remove(0, end + 1);
    }
}

bool DrivenApp::waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        read();
        // Asked after each read and before the checks below, so output that was just read still
        // counts when the app has ended or the time is up.
        if (done())
            return true;
        if (timer.elapsed() > timeoutMs || process_.state() == QProcess::NotRunning)
            return false;
        process_.waitForReadyRead(50);
    }
}

std::optional<Json> DrivenApp::next(const std::function<bool(const Json&)>& match, int timeoutMs)
{
    std::optional<Json> found;
    waitUntil(
        [&] {
            // The increment runs before !found is tested again, so a hit at index 4 leaves cursor_
            // at 5. Lines passed over without a match are behind the cursor too, and a later
            // next() will not see them.
            for (; cursor_ < lines.size() && !found; ++cursor_)
                if (match(lines[cursor_]))
                    found = lines[cursor_];
            return found.has_value();
        },
        timeoutMs);
    return found;
}

bool DrivenApp::send(const Json& command, int timeoutMs)
{
    // The numbers must rise, as the page ignores a seq that is not above the last one it took.
    const int seq = ++sent_;
    const QString file = storage() + "/e2e-command.json";
    TestFiles::write(file, QByteArray::fromStdString(Json{{"seq", seq}, {"command", command}}.dump()));
    // The wait moves the cursor past the toast, so a following next() sees only what came after
    // the page took the command.
    const bool taken = next([seq](const Json& l) { return isToast(l, "e2e took " + std::to_string(seq)); }, timeoutMs)
                           .has_value();
    // Also removed after a timeout, so that a page loaded later does not pick up a command the
    // test has given up on.
    QFile::remove(file);
    return taken;
}

bool DrivenApp::isAlert(const Json& line, const std::string& title)
{
    return line.value("dialog", "") == "alert" && line.value("title", "") == title;
}

bool DrivenApp::isToast(const Json& line, const std::string& message)
{
    return line.value("dialog", "") == "toast" && line.value("message", "") == message;
}

std::optional<Json> DrivenApp::viewOf(const Json& line)
{
    if (line.value("event", "") != "pageLoaded")
        return std::nullopt;
    const QUrl url(JsonText::qt(line.value("url", "")));
    if (!url.isLocalFile() || !url.path().endsWith("/index.html"))
        return std::nullopt;
    // The whole query is one JSON object in base64: "eyJhIjoxfQ==" gives {"a":1}. Other JSON, such
    // as an array or a number, counts as no view.
    const auto query = JsonText::parse(QByteArray::fromBase64(url.query(QUrl::FullyDecoded).toLatin1()));
    return query && query->is_object() ? query : std::nullopt;
}
