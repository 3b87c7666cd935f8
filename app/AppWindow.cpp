#include "AppWindow.h"

#include "TintedImageProvider.h"
#include "ads/AdItem.h"
#include "ads/AdManager.h"
#include "ads/TarvelAdvertisement.h"
#include "bridge/WebViewManager.h"
#include "core/EnvironmentData.h"
#include "core/Main.h"
#include "shell/GraphicsManager.h"
#include "shell/MainView.h"
#include "shell/SubmenuView.h"
#include "shell/TarvelAppViewNavigator.h"
#include "shell/ViewManager.h"
#include "platform/Dialogs.h"
#include "platform/Scheduler.h"
#include "platform/desktop/HostOptions.h"
#include "platform/desktop/NativeLayer.h"
#include "platform/desktop/QmlDialogs.h"
#include "platform/desktop/ReportingDialogs.h"
#include "platform/desktop/StdoutLine.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QUrl>

#include <cstdio>

namespace {

// The page's web view is placed 750 ms after its tab comes up; the picture waits for that.
constexpr int START_TAB_SETTLE_MS = 1500;
constexpr int ADVERT_SETTLE_MS = 0; // a picture may stay only a few milliseconds
constexpr int VIDEO_SETTLE_MS = 1000;

void loadFonts()
{
    const QString folder = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/";
    for (const char* face : {"Roboto-Regular.ttf", "Roboto-Bold.ttf"})
        QFontDatabase::addApplicationFont(folder + face);
    // The skins name the two faces; both are Roboto's family, the bold one drawn bold.
    QFont::insertSubstitution("RobotoRegular", "Roboto");
    QFont::insertSubstitution("RobotoBold", "Roboto");
}

}

AppWindow::AppWindow(const HostOptions& options) : options_(options) {}

AppWindow::~AppWindow() = default;

void AppWindow::registerTypes()
{
    const char* uri = "Tarvel.Core";
    qmlRegisterSingletonInstance(uri, 1, 0, "EnvironmentData", &EnvironmentData::instance());
    qmlRegisterSingletonInstance(uri, 1, 0, "WebViewManager", &WebViewManager::instance());
    qmlRegisterSingletonInstance(uri, 1, 0, "ViewManager", &ViewManager::instance());
    qmlRegisterSingletonInstance(uri, 1, 0, "GraphicsManager", &GraphicsManager::instance());
    qmlRegisterSingletonInstance(uri, 1, 0, "MainView", &MainView::instance());
    qmlRegisterSingletonInstance(uri, 1, 0, "SubmenuView", &SubmenuView::instance());
    qmlRegisterSingletonInstance(uri, 1, 0, "AdManager", &AdManager::instance());
    qmlRegisterSingletonInstance(uri, 1, 0, "TarvelAdvertisement", &TarvelAdvertisement::instance());
    qmlRegisterUncreatableType<TarvelAppViewNavigator>(uri, 1, 0, "TarvelAppViewNavigator", "made by ViewManager");
    engine_.addImageProvider("tinted", new TintedImageProvider);
    // Headless runs answer dialogs on stdout; the window's dialog layer then draws an idle model.
    Dialogs* shown = &Dialogs::instance();
    if (auto* reporting = qobject_cast<ReportingDialogs*>(shown))
        shown = &reporting->shown();
    auto* dialogs = qobject_cast<QmlDialogs*>(shown);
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
    // The window stands in for a phone's screen at the layout's reference density: one layout
    // unit is one logical pixel of the window.
    WebViewManager::instance().setScale(1.0 / window_->devicePixelRatio());
    const auto addedToStage = [this] {
        Main::instance().addedToStageHandler(window_->width() * window_->devicePixelRatio() * WebViewManager::instance().scale());
    };
    connect(window_, &QWindow::widthChanged, this, addedToStage);
    addedToStage();
    watchStartup();
    return true;
}

void AppWindow::watchStartup()
{
    if (options_.reportsLines())
        reportStartupMoments();
    if (!options_.screenshotDir.isEmpty()) {
        QDir().mkpath(options_.screenshotDir);
        connect(window_, &QQuickWindow::frameSwapped, this, [this] {
            grabLater(options_.screenshotDir + "/launch.png", 0);
        }, Qt::SingleShotConnection);
        // A picture once it shows with its skip control; a video once it has started.
        auto& ad = TarvelAdvertisement::instance();
        connect(&ad, &TarvelAdvertisement::skipVisibleChanged, this, [this, &ad] {
            if (ad.skipVisible())
                grabLater(options_.screenshotDir + "/advertisement.png", ADVERT_SETTLE_MS);
        });
        connect(&ad, &TarvelAdvertisement::advertChanged, this, [this, &ad] {
            if (ad.state() == AdItem::VIDEO && ad.visible())
                grabLater(options_.screenshotDir + "/advertisement.png", VIDEO_SETTLE_MS);
        });
    }
    connect(&EnvironmentData::instance(), &EnvironmentData::startupCompleteChanged, this, [this] {
        if (options_.reportsLines())
            StdoutLine::write({{"event", "startupComplete"}});
        if (!options_.screenshot.isEmpty())
            grabLater(options_.screenshot, START_TAB_SETTLE_MS);
        if (!options_.screenshotDir.isEmpty())
            grabLater(options_.screenshotDir + "/start-tab.png", START_TAB_SETTLE_MS);
    });
}

// Lines for the start-up benchmark: the launch image's first frame and the advertisement showing.
void AppWindow::reportStartupMoments()
{
    connect(window_, &QQuickWindow::frameSwapped, this, [] {
        StdoutLine::write({{"event", "firstFrame"}});
    }, Qt::SingleShotConnection);
    auto& ad = TarvelAdvertisement::instance();
    const auto shown = [&ad] {
        StdoutLine::write({{"event", "advertisement"}, {"time", ad.advert() ? ad.advert()->time() : 0}});
    };
    connect(&ad, &TarvelAdvertisement::skipVisibleChanged, this, [&ad, shown] {
        if (ad.skipVisible())
            shown();
    });
    connect(&ad, &TarvelAdvertisement::advertChanged, this, [&ad, shown] {
        if (ad.state() == AdItem::VIDEO && ad.visible())
            shown();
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
