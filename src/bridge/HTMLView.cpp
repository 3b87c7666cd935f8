/*
 * Takes one native web view through its time on screen: created, given its address once, then
 * destroyed. addedToStage makes the web view, opens it unless the host holds it, and hands the
 * view to WebViewManager, which calls back into locationChangeHandler and errorHandler as loads go
 * on. opened_ belongs to the current web view and starts again with each new one.
 */
#include "bridge/HTMLView.h"

#include "bridge/WebViewHelper.h"
#include "bridge/WebViewManager.h"
#include "core/LanguageManager.h"
#include "platform/Dialogs.h"
#include "platform/NativeWebViewFactory.h"
#include "platform/Scheduler.h"
#include "templates/HTMLManager.h"

HTMLView::HTMLView(Json viewData, QObject* parent) : QObject(parent), viewData_(std::move(viewData)) {}

HTMLView::~HTMLView() { destroy(); }

void HTMLView::addedToStage()
{
    auto& host = WebViewManager::instance();
    // Still the page on screen (only a non-page view was in between): its web view stays.
    if (host.html() == this && web_) {
        host.setCovered(false);
        return;
    }
    create();
    if (!host.initCalled())
        host.init([] { return NativeWebViewFactory::instance().surfaceSize(); });
    if (!host.held())
        open();
    // After open(), because show reads address() for the home button while the web view has no
    // location.
    host.show(this);
    refreshBack();
}

void HTMLView::open()
{
    if (opened_ || !web_)
        return;
    opened_ = true;
    workOutAddress();
    // A web view that already has a page keeps it; address_ is still worked out, for errorHandler
    // to use.
    const QString current = web_->location();
    if (current.isEmpty() || current == "about:blank")
        web_->load(address_);
}

void HTMLView::workOutAddress()
{
    if (viewData_.is_string()) {
        address_ = JsonText::qt(viewData_.get<std::string>());
        const QString lower = address_.toLower();
        showExternal_ = lower.contains("http://") || lower.contains("https://");
        return;
    }
    const QString data = JsonText::string(viewData_, "data");
    // Only an object is searched; for other data the end iterator stands in, and the checks below
    // stop before it is read.
    const auto external = viewData_.is_object() ? viewData_.find("external") : viewData_.end();
    const bool isExternal = viewData_.is_object() && external != viewData_.end() && external->is_boolean()
        && external->get<bool>();
    showExternal_ = isExternal;
    if (isExternal) {
        // A remote page is shown through the local "offline" view, never loaded directly.
        address_ = HTMLManager::instance().getPath("offline", data);
        return;
    }
    // "news|id=5" gives the view "news" and the parameter "?id=5"; text after a second bar is
    // dropped.
    const QStringList pieces = data.split('|');
    QString view = pieces.value(0);
    QString parameter = pieces.size() > 1 ? "?" + pieces.at(1) : QString();
    // Taking the target clears it, so it serves this view only. Its parameter is used as it
    // stands, with no "?" put before it.
    if (const auto target = WebViewManager::instance().takeTarget()) {
        view = target->view;
        parameter = target->param;
    }
    address_ = HTMLManager::instance().getPath(view, parameter);
}

void HTMLView::create()
{
    NativeWebView::Settings settings;
    settings.inlineMediaPlayback = true;
    settings.mediaPlaybackWithoutGesture = true;
    settings.bounce = false;
    settings.longPressGestures = false;
    settings.transparentBackground = false;
    settings.backgroundColor = 0xFFFFFF;
    destroy();
    // Forgotten with the old web view, so that the new one's first report counts as an arrival.
    reported_.clear();
    web_ = NativeWebViewFactory::instance().create(settings);
    opened_ = false;
}

void HTMLView::destroy()
{
    if (!web_)
        return;
    WebViewHelper::hide(web_);
    web_->dispose();
    // Deletion waits for the event loop, so a destroy reached from one of the web view's own
    // signals does not free it in mid-call.
    web_->deleteLater();
    web_ = nullptr;
}

void HTMLView::load(const QString& address)
{
    if (web_)
        web_->load(address);
}

void HTMLView::back()
{
    if (!web_)
        return;
    web_->back();
    refreshBack();
}

bool HTMLView::getBack() const { return web_ && web_->canGoBack(); }

void HTMLView::refreshBack()
{
    const bool back = getBack();
    if (back == hasBack_)
        return;
    hasBack_ = back;
    emit hasBackChanged();
}

void HTMLView::locationChangeHandler()
{
    refreshBack();
    // Each navigation is reported twice, by its location change and by its load's end: the
    // toast comes with the first report of an address only.
    const QString location = web_ ? web_->location() : QString();
    const bool arrived = location != reported_;
    reported_ = location;
    if (arrived && location.toLower().contains("index.html#images"))
        Dialogs::instance().toast(LanguageManager::key("enlarge"));
    // The timer captures no view: it may fire after this one is gone and then acts on the host's
    // current page.
    if (showExternal_)
        Scheduler::instance().after(EXTERNAL_LOAD_END_MS, [] { WebViewManager::instance().loadingComplete(); });
}

// Reached when a load fails before the web view has any location. It loads the view's own address,
// not the one that failed.
void HTMLView::errorHandler() { load(address_); }
