/*
 * Gathers what one app run needs in a temporary folder and turns it into command-line arguments.
 * Page calls add a private copy of the bundle whose entry page sends them. The folder is deleted
 * with the object, so the object must outlive the runs that use its arguments.
 */
#include "AppStorage.h"

#include "TestFiles.h"

namespace {

// app-calls are base64 JSON addresses; window.name survives the page's reloads within a run.
const char* ENTRY_PAGE = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"></head><body>
<script>
var CALLS = %1;
function call(command) {
  var bytes = new TextEncoder().encode(JSON.stringify(command));
  var text = "";
  bytes.forEach(function (b) { text += String.fromCharCode(b); });
  location.href = "http://appcall/" + btoa(text);
}
var query = JSON.parse(atob(location.search.substring(1)));
window.addEventListener("load", function () {
  if (query.view !== "home" || window.name.indexOf("sent;") >= 0) return;
  window.name += "sent;";
  CALLS.forEach(function (command, i) { setTimeout(function () { call(command); }, 300 + 500 * i); });
});
</script></body></html>
)";

}

// work_ is declared before the path members, so its folder exists when their initialisers ask for
// its path.
AppStorage::AppStorage(const QString& origin, const Json& pageCalls, const QString& storage)
    : storage_(storage.isEmpty() ? work_.path() + "/storage" : storage), settings_(work_.path() + "/settings.json")
{
    if (!pageCalls.is_null()) {
        install_ = work_.path() + "/install";
        TestFiles::copyTree(TARVEL_BUNDLE_DIR, install_);
        // Written after the copy, which would otherwise bring the bundle's own page back. Call i
        // goes out 300 + 500 * i ms after loading, so three calls leave at 300, 800 and 1300 ms.
        TestFiles::write(install_ + "/html/index.html", QString::fromUtf8(ENTRY_PAGE).arg(JsonText::qt(pageCalls.dump())).toUtf8());
    }
    pointAt(origin);
}

void AppStorage::pointAt(const QString& origin)
{
    // Starts from the bundle's settings each time, so the default address is there to replace even
    // after an earlier pointAt().
    QByteArray settings = TestFiles::read(QStringLiteral(TARVEL_BUNDLE_DIR) + "/settings.json");
    settings.replace("http://127.0.0.1:8080", origin.toUtf8());
    TestFiles::write(settings_, settings);
}

QStringList AppStorage::arguments(double runFor) const
{
    return QStringList{"--headless"} + windowArguments() + QStringList{"--run-for", QString::number(runFor)};
}

QStringList AppStorage::windowArguments() const
{
    QStringList args{"--settings", settings_, "--storage", storage_, "--documents", work_.path() + "/documents"};
    if (!install_.isEmpty())
        args << "--install" << install_;
    return args;
}
