// The start-up floors the app's own figures stand beside: an empty Qt Quick window with the
// app's libraries, and the same window with one WebEngineView loading a tiny local page. Prints
// the app's own lines ({"event":"firstFrame"}, {"event":"pageLoaded"}); the window alone ends after its
// first frame, the web view stays until it is ended. With --url it loads the app's own start page
// from a launch's storage folder instead: the page's share of a launch without the app's work.
// Usage: tarvel-floor-window [--webview PAGE.html | --url ADDRESS]
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <QUrl>
#include <QtWebEngineQuick/QtWebEngineQuick>

#include <cstdio>
#include <unistd.h>

namespace {
constexpr int LIMIT_MS = 60000;

void line(const char* json)
{
    std::fputs(json, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

const char* const WINDOW = R"(
import QtQuick
Window { width: 360; height: 640; visible: true; color: "#202020" }
)";

const char* const WEBVIEW = R"(
import QtQuick
import QtWebEngine
Window {
    width: 360; height: 640; visible: true; color: "#202020"
    property url page
    signal loaded()
    WebEngineView {
        anchors.fill: parent
        url: page
        onLoadingChanged: function (info) { if (info.status === WebEngineView.LoadSucceededStatus) loaded() }
        // As the app does with a page's app-calls: they are asked for, never loaded.
        onNavigationRequested: function (request) {
            if (request.url.toString().startsWith("http://appcall/"))
                request.reject()
        }
    }
}
)";
}

int main(int argc, char** argv)
{
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption webview("webview", "Load this page in a web view.", "page");
    const QCommandLineOption address("url", "Load this address in a web view.", "address");
    parser.addOption(webview);
    parser.addOption(address);
    parser.process(app);
    const QUrl url = parser.isSet(address) ? QUrl(parser.value(address)) : QUrl::fromLocalFile(parser.value(webview));
    const bool withView = !url.isEmpty();

    QQmlApplicationEngine engine;
    engine.loadData(withView ? WEBVIEW : WINDOW);
    auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window)
        return 2;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [withView] {
        line(R"({"event":"firstFrame"})");
        if (!withView)
            QCoreApplication::quit();
    }, Qt::SingleShotConnection);
    // The QML signal reaches C++ through a slot: a zero timer that prints the line.
    QTimer report;
    report.setSingleShot(true);
    QObject::connect(&report, &QTimer::timeout, [] { line(R"({"event":"pageLoaded"})"); });
    if (withView) {
        // It stays up once loaded, so the bench can read its processes' memory and CPU time
        // before it ends them; a bound in case nobody does.
        QObject::connect(window, SIGNAL(loaded()), &report, SLOT(start()));
        window->setProperty("page", url);
        QTimer::singleShot(LIMIT_MS, &app, &QCoreApplication::quit);
    }
    return app.exec();
}
