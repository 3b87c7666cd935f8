#include "AppWindow.h"

#include "core/EnvironmentData.h"
#include "platform/Dialogs.h"
#include "platform/Scheduler.h"
#include "platform/desktop/HostOptions.h"
#include "platform/desktop/NativeLayer.h"
#include "platform/desktop/QmlDialogs.h"
#include "platform/desktop/StdoutLine.h"

#include <QDir>
#include <QFontDatabase>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QUrl>

#include <cstdio>

namespace {

// The page's web view is placed 750 ms after its tab comes up; the picture waits for that.
constexpr int START_TAB_SETTLE_MS = 1500;

void loadFonts()
{
    const QString folder = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/";
    for (const char* face : {"Roboto-Regular.ttf", "Roboto-Bold.ttf"})
        QFontDatabase::addApplicationFont(folder + face);
}

}

AppWindow::AppWindow(const HostOptions& options) : options_(options) {}

AppWindow::~AppWindow() = default;

void AppWindow::registerTypes()
{
    const char* uri = "Tarvel.Core";
    qmlRegisterSingletonInstance(uri, 1, 0, "EnvironmentData", &EnvironmentData::instance());
    // Headless runs answer dialogs on stdout; the window's dialog layer then draws an idle model.
    auto* dialogs = qobject_cast<QmlDialogs*>(&Dialogs::instance());
    if (!dialogs) {
        idleDialogs_ = std::make_unique<QmlDialogs>();
        dialogs = idleDialogs_.get();
    }
    qmlRegisterSingletonInstance(uri, 1, 0, "Dialogs", dialogs);
}

bool AppWindow::load(QString& error)
{
    loadFonts();
    registerTypes();
    engine_.setInitialProperties({{"installFolder", QUrl::fromLocalFile(QDir(options_.install).absolutePath())}});
    engine_.load(QUrl("qrc:/qml/Main.qml"));
    window_ = engine_.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine_.rootObjects().first());
    if (!window_) {
        error = "the window could not be created";
        return false;
    }
    NativeLayer::setContainer(window_->findChild<QQuickItem*>("webViewContainer"));
    watchStartup();
    return true;
}

void AppWindow::watchStartup()
{
    if (!options_.screenshotDir.isEmpty()) {
        QDir().mkpath(options_.screenshotDir);
        connect(window_, &QQuickWindow::frameSwapped, this, [this] {
            grabLater(options_.screenshotDir + "/launch.png", 0);
        }, Qt::SingleShotConnection);
    }
    connect(&EnvironmentData::instance(), &EnvironmentData::startupCompleteChanged, this, [this] {
        if (options_.headless)
            StdoutLine::write({{"event", "startupComplete"}});
        if (!options_.screenshot.isEmpty())
            grabLater(options_.screenshot, START_TAB_SETTLE_MS);
        if (!options_.screenshotDir.isEmpty())
            grabLater(options_.screenshotDir + "/start-tab.png", START_TAB_SETTLE_MS);
    });
}

void AppWindow::grabLater(const QString& file, int delayMs)
{
    Scheduler::instance().after(delayMs, [this, file] {
        if (!window_->grabWindow().save(file, "PNG"))
            std::fprintf(stderr, "tarvel-app: could not write %s\n", qPrintable(file));
        else
            StdoutLine::write({{"event", "screenshot"}, {"file", file.toStdString()}});
    });
}
