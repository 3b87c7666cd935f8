// The round trip of an app-call in the real desktop web view: the bench asks the page (through
// runJavaScript) to send a "toast" through an "http://appcall/" address, and times until the
// Dialogs port receives it (web view → WebViewManager → decoder → gate → command table).
// Baseline, in the same web view and interleaved with it: the page writes a console message,
// timed until Chromium hands it to the view. Both legs into the page are the same, so the
// ratio is what the app-call's way out (a navigation the app cancels) costs over the cheapest
// message a page can send.
#include "RecordingDialogs.h"
#include "TestFiles.h"
#include "TestPlatform.h"

#include "bridge/HTMLView.h"
#include "bridge/ShellCommands.h"
#include "bridge/AppCallCommands.h"
#include "bridge/WebViewManager.h"
#include "core/TVKTools.h"
#include "platform/desktop/NativeLayer.h"
#include "platform/desktop/QtScheduler.h"
#include "platform/desktop/WebEngineViewFactory.h"
#include "templates/HTMLManager.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMetaMethod>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QQmlExtensionPlugin>
#include <QtWebEngineQuick/QtWebEngineQuick>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>
#include <vector>

Q_IMPORT_QML_PLUGIN(TarvelCorePlugin) // the module Tarvel.Core, which the web view's file imports

namespace {

constexpr int Warmup = 20;
constexpr int Samples = 300;
constexpr int LimitMs = 5000;
// Chromium lets a page start at most 200 navigations in 10 s and drops the rest, app-calls
// included: the samples are spaced to stay under that.
constexpr int SpacingMs = 55;

const char* PAGE = R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>
<script>
function call(command) { location.href = "http://appcall/" + btoa(JSON.stringify(command)); }
</script></body></html>)";

const char* WINDOW = R"(import QtQuick
Window { width: 360; height: 640; visible: true
  Item { objectName: "webViewContainer"; anchors.fill: parent } })";

// The Dialogs port with a hook on the toast, so the bench sees the moment it arrives.
class TimedDialogs : public RecordingDialogs {
public:
    std::function<void()> onToast;
    void toast(const QString& message, bool longDuration) override
    {
        RecordingDialogs::toast(message, longDuration);
        if (onToast)
            onToast();
    }
};

// Milliseconds from running script in the page until the loop is quit by its answer; -1 on timeout.
double roundTrip(NativeWebView& web, const QString& script, QEventLoop& loop)
{
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, [&loop] { loop.exit(1); });
    limit.start(LimitMs);
    QElapsedTimer timer;
    timer.start();
    web.runJavaScript(script);
    const int code = loop.exec();
    return code == 0 ? double(timer.nsecsElapsed()) / 1e6 : -1;
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

void row(const char* figure, double value, double baseline)
{
    std::printf("{\"bench\":\"appcall\",\"figure\":\"%s\",\"median\":%.3f,\"unit\":\"ms\",\"runs\":%d,"
                "\"baseline\":\"console message round trip\",\"baselineMedian\":%.3f,\"ratio\":%.3f}\n",
        figure, value, Samples, baseline, value / baseline);
}

int fail(const char* message)
{
    std::fprintf(stderr, "bench-appcall: %s\n", message);
    return 1;
}

}

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Chromium's sandbox cannot start as root.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);

    TestPlatform platform(false);
    platform.context.provide<Scheduler>(std::make_unique<QtScheduler>());
    auto timed = std::make_unique<TimedDialogs>();
    TimedDialogs& dialogs = *timed;
    platform.context.provide<Dialogs>(std::move(timed));
    platform.context.provide<NativeWebViewFactory>(std::make_unique<WebEngineViewFactory>(
        false, QUrl::fromLocalFile(TestFiles::sourcePath("app/qml/WebViewHost.qml"))));
    ShellCommands::install(AppCallCommands::instance());

    QQmlApplicationEngine engine;
    engine.loadData(WINDOW);
    auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window)
        return fail("no window");
    NativeLayer::setContainer(window->findChild<QQuickItem*>("webViewContainer"));

    // The page lives in the working copy, so the gate takes it as the app's own.
    const QString page = HTMLManager::instance().working() + "/bench.html";
    TestFiles::write(page, PAGE);
    HTMLView view(Json(TVKTools::fileURL(page).toStdString()));
    view.addedToStage();
    NativeWebView* web = view.web();
    if (!web)
        return fail("no web view");
    bool loaded = false;
    QObject::connect(web, &NativeWebView::loadComplete, [&loaded] { loaded = true; });
    if (!spinUntil([&] { return loaded; }, 30000))
        return fail("the page did not load");
    WebViewManager::instance().uncover();

    QEventLoop loop;
    dialogs.onToast = [&loop] { loop.quit(); };
    // The view's console signal, by name: its type is the engine's own QML item.
    QQuickItem* item = NativeLayer::container()->childItems().last();
    const QMetaObject* meta = item->metaObject();
    QMetaMethod consoleSignal;
    for (int i = 0; i < meta->methodCount(); ++i)
        if (meta->method(i).name() == "javaScriptConsoleMessage")
            consoleSignal = meta->method(i);
    if (!consoleSignal.isValid())
        return fail("the web view has no console signal");
    QObject::connect(item, consoleSignal, &loop, loop.metaObject()->method(loop.metaObject()->indexOfSlot("quit()")));

    std::vector<double> appCall, console;
    QElapsedTimer pace;
    for (int i = 0; i < Warmup + Samples; ++i) {
        if (i > 0)
            spinFor(int(std::max<qint64>(0, SpacingMs - pace.elapsed())));
        pace.start();
        const double a = roundTrip(*web, QString("call({action: 'toast', message: 'bench %1'})").arg(i), loop);
        const double c = roundTrip(*web, QString("console.log('bench %1')").arg(i), loop);
        if (a < 0 || c < 0)
            return fail("a round trip did not come back");
        if (i >= Warmup) {
            appCall.push_back(a);
            console.push_back(c);
        }
    }
    if (dialogs.ofKind("toast").size() != Warmup + Samples)
        return fail("a toast went missing");
    row("app-call toast round trip: median", percentile(appCall, 0.5), percentile(console, 0.5));
    row("app-call toast round trip: 99th percentile", percentile(appCall, 0.99), percentile(console, 0.99));
    view.destroy();
    return 0;
}
