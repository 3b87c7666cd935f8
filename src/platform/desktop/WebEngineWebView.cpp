#include "platform/desktop/WebEngineWebView.h"

#include "platform/desktop/NativeLayer.h"

#include <QMetaObject>

namespace {
// QWebEngineLoadingInfo::LoadStatus and QWebEngineNavigationRequest::NavigationType.
enum { LoadStarted, LoadStopped, LoadSucceeded, LoadFailed };
constexpr int TYPED_NAVIGATION = 1;
// Chromium's ERR_ABORTED: a navigation that was rejected or stopped.
constexpr int ERR_ABORTED = -3;
// Chromium's ERR_INTERNET_DISCONNECTED: the device has no connection.
constexpr int ERR_INTERNET_DISCONNECTED = -106;
}

WebEngineWebView::WebEngineWebView(const QUrl& component, const Settings& settings)
    : transparent_(settings.transparentBackground),
      requiresGesture_(!settings.mediaPlaybackWithoutGesture),
      background_(QString("#%1").arg(settings.backgroundColor, 6, 16, QChar('0')))
{
    // Bounce, long-press and inline playback have no desktop counterpart: Chromium never
    // bounces, plays inline, and the view's context menu (the long press) is switched off.
    view_ = NativeLayer::create(component, this);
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
}

void WebEngineWebView::load(const QString& address)
{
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
    if (view_)
        QMetaObject::invokeMethod(view_, "goBack");
}

bool WebEngineWebView::canGoBack() const { return view_ && view_->property("canGoBack").toBool(); }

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
    if (!view_)
        return;
    view_->setVisible(false);
    view_->deleteLater();
    view_ = nullptr;
}

bool WebEngineWebView::acceptNavigation(const QUrl& url, bool mainFrame, int navigationType)
{
    // The app's own load() is no page navigation and is not reported.
    if (navigationType == TYPED_NAVIGATION && url == loading_) {
        loading_.clear();
        return true;
    }
    const QString page = view_ ? view_->property("url").toUrl().toString() : QString();
    LocationChanging change{url.toString(), page, mainFrame, false};
    emit locationChanging(&change);
    if (change.cancelled)
        rejected_ = url;
    return !change.cancelled;
}

void WebEngineWebView::loadingChanged(const QUrl& url, int status, int errorCode)
{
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

void WebEngineWebView::urlChanged(const QUrl& url)
{
    if (shown_ && !url.isEmpty())
        emit locationChanged(url.toString());
}
