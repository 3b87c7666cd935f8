#include "AppWindow.h"

#include "TintedImageProvider.h"
#include "ads/AdItem.h"
#include "ads/TarvelAdvertisement.h"
#include "bridge/WebViewManager.h"
#include "core/EnvironmentData.h"
#include "downloads/ContentDownloadManager.h"
#include "startup/Main.h"
#include "platform/Scheduler.h"
#include "platform/desktop/HostOptions.h"
#include "platform/desktop/NativeLayer.h"
#include "platform/desktop/StdoutLine.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>
#include <QUrl>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(TarvelCorePlugin)

namespace {

// The start tab's picture: at once when its home page drew under the advertisement (before its
// first-run question can lead elsewhere); else this long after the page, or after start-up if
// the page never shows. The web view is placed 750 ms after its tab comes up.
constexpr int START_TAB_SETTLE_MS = 1500;
constexpr int ADVERT_SETTLE_MS = 0; // a picture may stay only a few milliseconds
constexpr int VIDEO_SETTLE_MS = 1000;

// The two faces ship in the install folder, so every system draws the same letters.
void loadFonts(const QString& install)
{
    for (const char* face : {"Roboto-Regular.ttf", "Roboto-Bold.ttf"})
        if (QFontDatabase::addApplicationFont(install + "/fonts/" + face) < 0)
            std::fprintf(stderr, "tarvel-app: no font %s in %s/fonts\n", face, qPrintable(install));
    // The skins name the two faces; both are Roboto's family, the bold one drawn bold.
    QFont::insertSubstitution("RobotoRegular", "Roboto");
    QFont::insertSubstitution("RobotoBold", "Roboto");
}

}

AppWindow::AppWindow(const HostOptions& options) : options_(options) {}

AppWindow::~AppWindow() = default;

bool AppWindow::load(QString& error)
{
    engine_.addImageProvider("tinted", new TintedImageProvider);
    engine_.setInitialProperties({{"installFolder", QUrl::fromLocalFile(QDir(options_.install).absolutePath())},
        {"width", options_.windowSize.width()}, {"height", options_.windowSize.height()}});
    engine_.load(QUrl("qrc:/qml/Main.qml"));
    window_ = engine_.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine_.rootObjects().first());
    if (!window_) {
        error = "the window could not be created";
        return false;
    }
    // The launch image alone makes the first frame; the fonts and what draws text follow on the
    // next pass of the loop, after the first frame's own reports.
    connect(window_, &QQuickWindow::frameSwapped, window_, [window = window_, install = options_.install] {
        loadFonts(install);
        window->setProperty("launched", true);
    }, Qt::ConnectionType(Qt::SingleShotConnection | Qt::QueuedConnection));
    NativeLayer::setContainer(window_->findChild<QQuickItem*>("webViewContainer"));
    // The window stands in for a phone's screen at the layout's reference density: one layout
    // unit is one logical pixel of the window.
    WebViewManager::instance().setScale(1.0 / window_->devicePixelRatio());
    const auto addedToStage = [this] {
        Main::instance().addedToStageHandler(window_->width() * window_->devicePixelRatio() * WebViewManager::instance().scale());
    };
    connect(window_, &QWindow::widthChanged, this, addedToStage);
    addedToStage();
    followSize();
    watchStartup();
    return true;
}

// A phone's screen never changes its size; a window does, and the web view, which floats
// above the window's items, is placed again (the bars and the side menu follow by layout).
void AppWindow::followSize()
{
    const auto resized = [] {
        const auto& environment = EnvironmentData::instance();
        auto& host = WebViewManager::instance();
        if (environment.subnaviOpen())
            host.setViewportOffset(-environment.subnaviWidth());
        host.updateViewport();
    };
    connect(window_, &QWindow::widthChanged, this, resized);
    connect(window_, &QWindow::heightChanged, this, resized);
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
        if (!startTabPictures())
            return;
        if (!homeShown_)
            Scheduler::instance().after(START_TAB_SETTLE_MS, [this] { grabStartTab(); });
    });
    // A page that drew under the advertisement is whole at once; one placed only now needs time.
    connect(&WebViewManager::instance(), &WebViewManager::homeShown, this, [this](bool drawn) {
        homeShown_ = true;
        if (startTabPictures())
            Scheduler::instance().after(drawn ? 0 : START_TAB_SETTLE_MS, [this] { grabStartTab(); });
    });
}

bool AppWindow::startTabPictures() const { return !options_.screenshot.isEmpty() || !options_.screenshotDir.isEmpty(); }

void AppWindow::grabStartTab()
{
    if (startTabGrabbed_)
        return;
    startTabGrabbed_ = true;
    if (!options_.screenshot.isEmpty())
        grab(options_.screenshot);
    if (!options_.screenshotDir.isEmpty())
        grab(options_.screenshotDir + "/start-tab.png");
}

// Lines for the start-up benchmark: the launch image's first frame, the advertisement showing and
// the content queue's completions.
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
    // The end of a data run's transfers: the launch budget may hand out before it.
    auto& queue = ContentDownloadManager::instance();
    connect(&queue, &ContentDownloadManager::queueCompleted, this, [&queue] {
        if (queue.completed())
            StdoutLine::write({{"event", "contentQueueCompleted"}});
    });
}

void AppWindow::grabLater(const QString& file, int delayMs)
{
    Scheduler::instance().after(delayMs, [this, file] { grab(file); });
}

void AppWindow::grab(const QString& file)
{
    if (!window_->grabWindow().save(file, "PNG"))
        std::fprintf(stderr, "tarvel-app: could not write %s\n", qPrintable(file));
    else
        StdoutLine::write({{"event", "screenshot"}, {"file", file.toStdString()}});
}
