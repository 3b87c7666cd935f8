#include "platform/desktop/WebEngineWebView.h"

#include "bridge/AppCallGate.h"
#include "platform/desktop/NativeLayer.h"
#include "platform/desktop/ServedRequestFilter.h"

#include <QMetaObject>
#include <QQuickWebEngineProfile>

namespace {
// QWebEngineLoadingInfo::LoadStatus and QWebEngineNavigationRequest::NavigationType.
enum { LoadStarted, LoadStopped, LoadSucceeded, LoadFailed };
constexpr int TYPED_NAVIGATION = 1;
constexpr int REDIRECT_NAVIGATION = 6;
// Chromium's ERR_ABORTED: a navigation that was rejected or stopped.
constexpr int ERR_ABORTED = -3;
// Chromium's ERR_INTERNET_DISCONNECTED: the device has no connection.
constexpr int ERR_INTERNET_DISCONNECTED = -106;
}

WebEngineWebView::WebEngineWebView(const QUrl& component, const Settings& settings)
    : component_(component),
      transparent_(settings.transparentBackground),
      requiresGesture_(!settings.mediaPlaybackWithoutGesture),
      background_(QString("#%1").arg(settings.backgroundColor, 6, 16, QChar('0')))
{
    // Bounce, long-press and inline playback have no desktop counterpart: Chromium never
    // bounces, plays inline, and the view's context menu (the long press) is switched off.
    view_ = make(false, {});
    setViewPort(rect_);
}

WebEngineWebView::~WebEngineWebView() { dispose(); }

void WebEngineWebView::setViewPort(const QRect& pixels)
{
    rect_ = pixels;
    if (!view_)
        return;
    const QRectF logical = NativeLayer::toLogical(pixels);
    view_->setPosition(logical.topLeft());
    view_->setSize(logical.size());
    // Chromium keeps at least one pixel; a view with no width is simply not drawn.
    view_->setVisible(pixels.width() > 0 && pixels.height() > 0);
    // Transparent, not hidden: Chromium goes on drawing the page for a visible item.
    view_->setOpacity(concealed_ ? 0 : 1);
    view_->setEnabled(!concealed_);
}

void WebEngineWebView::setConcealed(bool concealed)
{
    concealed_ = concealed;
    setViewPort(rect_);
}

QQuickItem* WebEngineWebView::make(bool served, const QUrl& first)
{
    QVariantMap properties{{"served", served}};
    QQuickWebEngineProfile* profile = nullptr;
    if (served) {
        // Off the record: nothing of the working copy's storage, nothing kept.
        profile = new QQuickWebEngineProfile();
        profile->setUrlRequestInterceptor(new ServedRequestFilter(AppCallGate::servedFolder(first.toString()), profile));
        properties.insert("profile", QVariant::fromValue(profile));
    }
    QQuickItem* item = NativeLayer::create(component_, this, properties);
    if (profile) {
        if (item)
            profile->setParent(item); // outlives the view's page, deleted with the view
        else
            delete profile;
    }
    return item;
}

void WebEngineWebView::showKindOf(const QUrl& url)
{
    if (!view_ || !belongsElsewhere(url))
        return;
    const bool served = AppCallGate::isServed(url.toString());
    view_->setVisible(false);
    if (served && !served_)
        parked_ = view_;
    else
        view_->deleteLater();
    if (served)
        view_ = make(true, url);
    else
        view_ = parked_ ? parked_.data() : make(false, {});
    if (!served)
        parked_ = nullptr;
    served_ = served;
    servedFolder_ = served ? AppCallGate::servedFolder(url.toString()) : QString();
    documentReported_ = false;
    setViewPort(rect_);
}

bool WebEngineWebView::belongsElsewhere(const QUrl& url) const
{
    const bool served = AppCallGate::isServed(url.toString());
    return served != served_ || (served && AppCallGate::servedFolder(url.toString()) != servedFolder_);
}

void WebEngineWebView::closeServed()
{
    view_->setVisible(false);
    view_->deleteLater();
    view_ = parked_;
    parked_ = nullptr;
    served_ = false;
    servedFolder_.clear();
    setViewPort(rect_);
}

void WebEngineWebView::load(const QString& address)
{
    showKindOf(QUrl(address));
    if (!view_)
        return;
    loading_ = QUrl(address);
    view_->setProperty("url", loading_);
}

void WebEngineWebView::reload()
{
    if (view_)
        QMetaObject::invokeMethod(view_, "reload");
}

void WebEngineWebView::stop()
{
    if (view_)
        QMetaObject::invokeMethod(view_, "stop");
}

void WebEngineWebView::back()
{
    if (!view_)
        return;
    if (served_ && parked_ && !view_->property("canGoBack").toBool()) {
        // The working page that opened the served one left for it: back is the page before.
        closeServed();
        if (view_->property("canGoBack").toBool())
            QMetaObject::invokeMethod(view_, "goBack");
        else
            emit locationChanged(view_->property("url").toUrl().toString());
        return;
    }
    QMetaObject::invokeMethod(view_, "goBack");
}

bool WebEngineWebView::canGoBack() const
{
    return view_ && (view_->property("canGoBack").toBool() || (served_ && parked_));
}

QString WebEngineWebView::location() const
{
    // Until a page has loaded the view shows nothing, whatever address it is trying.
    if (!view_ || !shown_)
        return {};
    return view_->property("url").toUrl().toString();
}

void WebEngineWebView::runJavaScript(const QString& script)
{
    if (view_)
        QMetaObject::invokeMethod(view_, "runJavaScript", Q_ARG(QString, script));
}

void WebEngineWebView::dispose()
{
    for (QPointer<QQuickItem>* item : {&view_, &parked_}) {
        if (!*item)
            continue;
        (*item)->setVisible(false);
        (*item)->deleteLater();
        *item = nullptr;
    }
}

bool WebEngineWebView::acceptNavigation(QQuickItem* from, const QUrl& url, bool mainFrame, int navigationType)
{
    if (!view_ || from != view_)
        return false; // a view waiting below does not move
    // The app's own load() is no page navigation and is not reported.
    if (navigationType == TYPED_NAVIGATION && url == loading_) {
        loading_.clear();
        underWay_ = url;
        return true;
    }
    // The engine calls a page's own navigation during its load a redirect as well; a server's
    // redirect is told by the view's address, which is still the page the navigation left.
    const QUrl shown = view_->property("url").toUrl();
    const bool redirect = mainFrame && navigationType == REDIRECT_NAVIGATION && !underWay_.isEmpty() && underWay_ != shown;
    LocationChanging change{url.toString(), shown.toString(), mainFrame, false, redirect};
    emit locationChanging(&change);
    if (!change.cancelled && mainFrame && !redirect && belongsElsewhere(url)) {
        // The other kind of page opens in a view of its own; this one stays where it is.
        QMetaObject::invokeMethod(this, [this, url] {
            rejected_.clear(); // the new view's load of it is no cancelled one
            load(url.toString());
        }, Qt::QueuedConnection);
        change.cancel();
    }
    if (change.cancelled)
        rejected_ = url;
    else if (mainFrame && !redirect)
        underWay_ = url;
    return !change.cancelled;
}

void WebEngineWebView::loadingChanged(QQuickItem* from, const QUrl& url, int status, int errorCode)
{
    if (from != view_)
        return;
    if (status != LoadStarted)
        underWay_.clear();
    if (url == rejected_ && !url.isEmpty()) {
        rejectedLoadChanged(status);
        return;
    }
    switch (status) {
    case LoadStarted:
        documentReported_ = false;
        break;
    case LoadSucceeded:
        // Successful loads carry Chromium's code 200 as well: the status decides.
        shown_ = true;
        documentReported_ = true;
        emit loadComplete(url.toString());
        break;
    case LoadStopped:
        emit loadError(url.toString(), CANCELLED);
        break;
    case LoadFailed:
        emit loadError(url.toString(), errorCode == ERR_ABORTED ? CANCELLED
                : errorCode == ERR_INTERNET_DISCONNECTED           ? OFFLINE
                                                                   : errorCode);
        break;
    default:
        break;
    }
}

void WebEngineWebView::rejectedLoadChanged(int status)
{
    if (status != LoadStopped && status != LoadFailed)
        return;
    emit loadError(rejected_.toString(), CANCELLED);
    // A page that sends an app-call while it loads gets its own end folded into the cancelled
    // one by the engine: its script runs, so the page is there.
    if (!documentReported_ && view_) {
        shown_ = true;
        documentReported_ = true;
        emit loadComplete(view_->property("url").toUrl().toString());
    }
}

void WebEngineWebView::urlChanged(QQuickItem* from, const QUrl& url)
{
    if (from != view_)
        return;
    if (shown_ && !url.isEmpty())
        emit locationChanged(url.toString());
}
