#include "bridge/WebViewManager.h"

#include "bridge/AppCallCommands.h"
#include "bridge/AppCallDecoder.h"
#include "bridge/AppCallGate.h"
#include "bridge/HTMLView.h"
#include "bridge/PageLoadError.h"
#include "bridge/VideoManager.h"
#include "bridge/WebViewHelper.h"
#include "core/ConnectionManager.h"
#include "core/DialogCodes.h"
#include "core/EnvironmentData.h"
#include "core/LanguageManager.h"
#include "core/Log.h"
#include "core/PageFiles.h"
#include "core/SafePath.h"
#include "platform/AppContext.h"
#include "platform/Dialogs.h"
#include "platform/NativeApplication.h"
#include "platform/Scheduler.h"
#include "platform/SystemServices.h"
#include "shell/MainView.h"
#include "templates/HTMLManager.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <cmath>

WebViewManager::WebViewManager() : scale_(scaleFor(SystemServices::instance().screenDpi()))
{
    connect(&PageFiles::instance(), &PageFiles::fileChanged, this, &WebViewManager::pageFileChanged);
    connect(&ConnectionManager::instance(), &ConnectionManager::onlineChanged, this, &WebViewManager::tellPageOfConnection);
}

WebViewManager& WebViewManager::instance() { return AppContext::current().get<WebViewManager>(); }

double WebViewManager::scaleFor(double dpi)
{
    // Halves round upward; a density below 40 dpi still counts as the smallest bucket.
    const double bucket = std::max(1.0, std::floor(dpi / 80 + 0.5)) * 80;
    return 320 / bucket;
}

void WebViewManager::init(std::function<QSize()> windowPixels)
{
    window_ = std::move(windowPixels);
    initCalled_ = true;
    updateViewport();
}

void WebViewManager::updateViewport()
{
    if (!window_)
        return;
    const QSize window = window_();
    if (fullViewport_) {
        viewport_ = QRect(QPoint(0, 0), window);
    } else {
        const int top = qRound(actionbarHeight_ / scale_);
        const int bottom = qRound(tabbarHeight_ / scale_);
        // The width stays the window's while shifted: the view reaches past the window's edge.
        viewport_ = QRect(qRound(viewportOffset_ / scale_), top, window.width(), window.height() - top - bottom);
    }
    emit viewportChanged();
    place();
}

void WebViewManager::place()
{
    if (!html_)
        return;
    // Held, the page takes its place unseen once it has drawn, so it shows whole the moment it
    // is released; placed while it loads, each of its frames would redraw the window (measured:
    // a start page 115 ms later).
    if (NativeWebView* current = web())
        current->setConcealed(held_);
    const bool away = covered_ || (held_ && !loadedWhileHeld_);
    WebViewHelper::viewPort(web(), away ? QRect() : viewport_);
}

void WebViewManager::setCovered(bool covered)
{
    covered_ = covered;
    place();
}

void WebViewManager::setFullViewport(bool on)
{
    fullViewport_ = on;
    updateViewport();
}

void WebViewManager::setLength(double& field, double value, void (WebViewManager::*changed)())
{
    if (field == value)
        return;
    field = value;
    updateViewport();
    emit(this->*changed)();
}

void WebViewManager::setActionbarHeight(double height) { setLength(actionbarHeight_, height, &WebViewManager::actionbarHeightChanged); }
void WebViewManager::setTabbarHeight(double height) { setLength(tabbarHeight_, height, &WebViewManager::tabbarHeightChanged); }
void WebViewManager::setViewportOffset(double offset) { setLength(viewportOffset_, offset, &WebViewManager::viewportOffsetChanged); }

void WebViewManager::setScale(double scale)
{
    if (scale <= 0 || scale == scale_)
        return;
    scale_ = scale;
    emit scaleChanged();
}

void WebViewManager::show(HTMLView* view)
{
    if (!view || view == html_)
        return;
    VideoManager::instance().stop();
    if (!held_)
        showWaitDialog();
    if (html_) {
        unlisten();
        html_->destroy();
    }
    html_ = view;
    covered_ = false;
    loadedWhileHeld_ = false;
    heldFailure_.reset();
    // A fresh web view has no address yet: its view's own address decides, so the button of the
    // page before (a step back) never shows on a tab's first page.
    if (NativeWebView* current = web())
        checkHomeButton(current->location().isEmpty() ? view->address() : current->location());
    listen(web());
    if (held_)
        place();
    else
        present();
}

// The wait dialog's short show, and the view placed after it unless its page reports sooner.
void WebViewManager::present()
{
    auto& scheduler = Scheduler::instance();
    scheduler.after(WAIT_DISMISS_MS, [] { Dialogs::instance().dismiss(DialogCodes::WAIT); });
    // A late uncover acts on whichever page view is current by then.
    scheduler.after(UNCOVER_MS, [this] { uncover(); });
}

void WebViewManager::hold()
{
    held_ = true;
    place();
}

void WebViewManager::openHeld()
{
    if (held_ && html_)
        html_->open();
}

bool WebViewManager::drawingHeld() const { return held_ && html_ && html_->opened() && !loadedWhileHeld_; }

void WebViewManager::release()
{
    if (!held_)
        return;
    held_ = false;
    if (!changedPageFiles_.isEmpty())
        tellPageOfFiles();
    if (!html_)
        return;
    const std::optional<LoadFailure> failure = std::exchange(heldFailure_, std::nullopt);
    if (!loadedWhileHeld_ && !failure) {
        html_->open();
        showWaitDialog();
        present();
        return;
    }
    if (loadedWhileHeld_) {
        releasingDrawn_ = true;
        loadingComplete();
        releasingDrawn_ = false;
    } else {
        uncover(); // its load has ended, in failure: no wait dialog for it
    }
    if (failure)
        PageLoadError::instance().report(failure->address, failure->code);
}

void WebViewManager::listen(NativeWebView* web)
{
    if (!web)
        return;
    webConnections_ = {
        connect(web, &NativeWebView::locationChanging, this, &WebViewManager::onLocationChanging, Qt::DirectConnection),
        connect(web, &NativeWebView::locationChanged, this, &WebViewManager::onLocationChange),
        connect(web, &NativeWebView::loadComplete, this, &WebViewManager::onLocationChange),
        connect(web, &NativeWebView::loadError, this, &WebViewManager::onLoadError),
    };
}

void WebViewManager::unlisten()
{
    for (const auto& connection : std::as_const(webConnections_))
        disconnect(connection);
    webConnections_.clear();
}

void WebViewManager::onLocationChanging(NativeWebView::LocationChanging* change)
{
    if (change->address.contains(APPCALL)) {
        if (html_)
            html_->setShowExternal(false);
        change->cancel();
        handleAppCall(*change);
        return;
    }
    if (!change->mainFrame && !AppCallGate::allowsFrame(change->page, change->address)) {
        change->cancel();
        return;
    }
    // Another app's address (a store link, a deep link) is not for the web view: the system may
    // open it, by the one rule for outside addresses.
    static const QStringList shownHere{"http", "https", "file", "about", "data", "blob", "qrc"};
    const QString scheme = QUrl(change->address).scheme().toLower();
    if (!scheme.isEmpty() && !shownHere.contains(scheme)) {
        change->cancel();
        if (change->mainFrame)
            SystemServices::instance().openExternal(change->address);
        return;
    }
    // An ordinary navigation: the page will not report its end, so the view ends it itself.
    if (html_)
        html_->setShowExternal(true);
}

void WebViewManager::handleAppCall(const NativeWebView::LocationChanging& change)
{
    const AppCallGate::Origin origin = AppCallGate::originOf(change.page, change.mainFrame, change.redirect);
    if (origin == AppCallGate::Origin::Refused) {
        qCWarning(lcBridge).noquote() << "app-call refused from" << Log::address(change.page);
        return;
    }
    const auto command = AppCallDecoder::decode(change.address);
    if (!command)
        return;
    const QString action = JsonText::string(*command, "action");
    if (!AppCallGate::allows(origin, action)) {
        qCWarning(lcBridge).noquote() << "app-call" << action << "refused from" << Log::address(change.page);
        return;
    }
    AppCallCommands::instance().run(*command);
}

void WebViewManager::onLocationChange(const QString& address)
{
    checkHomeButton(address); // the main view takes the page name from it
    if (!ConnectionManager::instance().online())
        tellPageOfConnection();
    if (html_)
        html_->locationChangeHandler();
}

void WebViewManager::onLoadError(const QString& address, int code)
{
    if (code != NativeWebView::CANCELLED)
        qCWarning(lcBridge).noquote() << "page failed to load:" << Log::address(address) << "error" << code;
    if (!html_)
        return;
    NativeWebView* current = web();
    // A cancelled load is no failure, also while the first page is still loading: a page that
    // sends an app-call as it loads would otherwise be loaded again and again.
    if (code == NativeWebView::CANCELLED)
        return;
    if (current && current->location().isEmpty()) {
        html_->errorHandler();
        return;
    }
    // The load has ended: no wait dialog is left waiting for a page that will not come.
    Dialogs::instance().dismiss(DialogCodes::WAIT);
    homeLoading_ = false;
    uncover();
    // Under the advertisement no one sees the page: its alert waits until it comes on screen.
    if (held_)
        heldFailure_ = LoadFailure{address, code};
    else
        PageLoadError::instance().report(address, code);
}

void WebViewManager::loadingComplete()
{
    // Held: the page has drawn under the advertisement; its load ends as it comes on screen.
    if (held_) {
        loadedWhileHeld_ = true;
        place();
        if (!changedPageFiles_.isEmpty())
            tellPageOfFiles();
        return;
    }
    if (homeLoading_) {
        emit homeShown(releasingDrawn_);
        EnvironmentData::instance().pushCheck();
    }
    homeLoading_ = false;
    Dialogs::instance().dismiss(DialogCodes::WAIT);
    uncover();
}

void WebViewManager::waitLoading(bool home)
{
    if (!held_)
        showWaitDialog();
    homeLoading_ = home;
}

void WebViewManager::showWaitDialog()
{
    Dialogs::instance().showProgress(DialogCodes::WAIT, "", LanguageManager::key("wait"), Dialogs::ProgressStyle::Spinner);
}

void WebViewManager::uncover() { place(); }

NativeWebView* WebViewManager::web() const { return html_ ? html_->web() : nullptr; }

QString WebViewManager::location() const
{
    NativeWebView* current = web();
    return current ? current->location() : QString();
}

void WebViewManager::back()
{
    if (html_)
        html_->back();
}

void WebViewManager::reload()
{
    if (NativeWebView* current = web())
        current->reload();
}

void WebViewManager::stop()
{
    if (NativeWebView* current = web())
        current->stop();
}

void WebViewManager::runJavaScript(const QString& script)
{
    if (NativeWebView* current = web())
        current->runJavaScript(script);
}

void WebViewManager::pageFileChanged(const QString& path)
{
    if (changedPageFiles_.contains(path))
        return;
    if (changedPageFiles_.isEmpty())
        Scheduler::instance().after(0, [this] { tellPageOfFiles(); });
    changedPageFiles_.append(path);
}

// Only the app's own pages read the page files; a remote page learns nothing of them.
bool WebViewManager::showsLocalPage() const
{
    const QUrl page(location());
    return page.isLocalFile() && SafePath::isInside(HTMLManager::instance().working(), page.toLocalFile());
}

void WebViewManager::tellPageOfFiles()
{
    // A held page hears of them once it has drawn: a refresh while it renders for the first time
    // could be overtaken by that render of the files as they were.
    if (drawingHeld())
        return;
    const QStringList files = std::exchange(changedPageFiles_, {});
    if (!showsLocalPage())
        return;
    const QDir from = QFileInfo(QUrl(location()).toLocalFile()).dir();
    Json addresses = Json::array();
    for (const QString& file : files)
        addresses.push_back(JsonText::utf8(from.relativeFilePath(file)));
    runJavaScript("window.Leafdeck && Leafdeck.refresh && Leafdeck.refresh(" + JsonText::qt(addresses.dump()) + ")");
}

// The beacon knows better than the web view whether the app's servers are reachable: the page's
// empty lists say "offline" by it.
void WebViewManager::tellPageOfConnection()
{
    if (!showsLocalPage())
        return;
    const bool online = ConnectionManager::instance().online();
    runJavaScript(QString("window.Leafdeck && Leafdeck.setOnline && Leafdeck.setOnline(%1)").arg(online ? "true" : "false"));
}

void WebViewManager::reloadOnActivation()
{
    if (reloadOnActivation_)
        return;
    reloadOnActivation_ = true;
    connect(&NativeApplication::instance(), &NativeApplication::activated, this, [this] {
        reloadOnActivation_ = false;
        reload();
    }, Qt::SingleShotConnection);
}

void WebViewManager::listenToDialogs()
{
    if (listeningToDialogs_)
        return;
    listeningToDialogs_ = true;
    connect(&Dialogs::instance(), &Dialogs::alertClosed, this, &WebViewManager::dialogClosed);
}

void WebViewManager::checkHomeButton(const QString& address)
{
    if (auto* mainView = qobject_cast<MainView*>(EnvironmentData::instance().mainView()))
        mainView->checkHomeButton(address);
}

std::optional<HTMLView::Target> WebViewManager::takeTarget() const
{
    return targetSource_ ? targetSource_() : std::nullopt;
}
