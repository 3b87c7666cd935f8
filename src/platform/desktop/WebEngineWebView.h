#pragma once

#include "platform/NativeWebView.h"

#include <QPointer>
#include <QQuickItem>
#include <QUrl>

// A NativeWebView on a QML WebEngineView (WebViewHost.qml) in the window's native layer.
// Served content (a local file outside the working copy: an issue, a download) shows in a view
// of its own, on a profile of its own that lets it load its folder's files only; the working
// copy's view waits hidden below it and comes back when the served page is left.
class WebEngineWebView : public NativeWebView {
    Q_OBJECT
    Q_PROPERTY(bool transparentBackground MEMBER transparent_ CONSTANT)
    Q_PROPERTY(bool playbackRequiresUserGesture MEMBER requiresGesture_ CONSTANT)
    Q_PROPERTY(QString backgroundColor MEMBER background_ CONSTANT)
public:
    WebEngineWebView(const QUrl& component, const Settings& settings);
    ~WebEngineWebView() override;

    void setViewPort(const QRect& pixels) override;
    QRect viewPort() const override { return rect_; }
    void setConcealed(bool concealed) override;
    void load(const QString& address) override;
    void reload() override;
    void stop() override;
    void back() override;
    bool canGoBack() const override;
    QString location() const override;
    void runJavaScript(const QString& script) override;
    void dispose() override;

    // Called by the QML views; from: the view that reports.
    Q_INVOKABLE bool acceptNavigation(QQuickItem* from, const QUrl& url, bool mainFrame, int navigationType);
    Q_INVOKABLE void loadingChanged(QQuickItem* from, const QUrl& url, int status, int errorCode);
    Q_INVOKABLE void urlChanged(QQuickItem* from, const QUrl& url);

private:
    QQuickItem* make(bool served, const QUrl& first);
    bool belongsElsewhere(const QUrl& url) const; // in a view of another kind, or another issue's
    void showKindOf(const QUrl& url);              // brings the view the address belongs in on top
    void closeServed();
    void rejectedLoadChanged(int status);

    QUrl component_;
    QPointer<QQuickItem> view_;   // on screen
    QPointer<QQuickItem> parked_; // the working copy's view, below a served one
    bool served_ = false;         // view_ shows served content
    bool concealed_ = false;
    QString servedFolder_;        // ... and loads from there only
    QRect rect_{0, 0, 0, 0};
    QUrl loading_;  // the address load() asked for, which is no page's navigation
    QUrl rejected_; // the last navigation a listener cancelled
    QUrl underWay_; // the main frame's navigation under way, as it was asked for
    bool shown_ = false;            // a page has shown at least once
    bool documentReported_ = false; // the end of the present page's load was reported
    bool transparent_ = false;
    bool requiresGesture_ = false;
    QString background_;
};
