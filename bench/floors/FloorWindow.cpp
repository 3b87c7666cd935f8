// The start-up floors the app's own figures stand beside: an empty Qt Quick window with the
// app's libraries, and the same window with one WebEngineView loading a tiny local page. Prints
// the app's own lines ({"event":"firstFrame"}, {"event":"pageLoaded"}); the window alone ends after its
// first frame, the web view stays until it is ended.
// Usage: tarvel-floor-window [--webview PAGE.html]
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
    parser.addOption(webview);
    parser.process(app);
    const QString page = parser.value(webview);

    QQmlApplicationEngine engine;
    engine.loadData(page.isEmpty() ? WINDOW : WEBVIEW);
    auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window)
        return 2;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&page] {
        line(R"({"event":"firstFrame"})");
        if (page.isEmpty())
            QCoreApplication::quit();
    }, Qt::SingleShotConnection);
    // The QML signal reaches C++ through a slot: a zero timer that prints the line.
    QTimer report;
    report.setSingleShot(true);
    QObject::connect(&report, &QTimer::timeout, [] { line(R"({"event":"pageLoaded"})"); });
    if (!page.isEmpty()) {
        // It stays up once loaded, so the bench can read its processes' memory and CPU time
        // before it ends them; a bound in case nobody does.
        QObject::connect(window, SIGNAL(loaded()), &report, SLOT(start()));
        window->setProperty("page", QUrl::fromLocalFile(page));
        QTimer::singleShot(LIMIT_MS, &app, &QCoreApplication::quit);
    }
    return app.exec();
}
