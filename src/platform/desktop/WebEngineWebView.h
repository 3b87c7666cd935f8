#pragma once

#include "platform/NativeWebView.h"

#include <QPointer>
#include <QQuickItem>
#include <QUrl>

// A NativeWebView on a QML WebEngineView (WebViewHost.qml) in the window's native layer.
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
    void load(const QString& address) override;
    void reload() override;
    void stop() override;
    void back() override;
    bool canGoBack() const override;
    QString location() const override;
    void runJavaScript(const QString& script) override;
    void dispose() override;

    // Called by the QML view.
    Q_INVOKABLE bool acceptNavigation(const QUrl& url, bool mainFrame, int navigationType);
    Q_INVOKABLE void loadingChanged(const QUrl& url, int status, int errorCode);
    Q_INVOKABLE void urlChanged(const QUrl& url);

private:
    void rejectedLoadChanged(int status);

    QPointer<QQuickItem> view_;
    QRect rect_{0, 0, 0, 0};
    QUrl loading_;  // the address load() asked for, which is no page's navigation
    QUrl rejected_; // the last navigation a listener cancelled
    bool shown_ = false;            // a page has shown at least once
    bool documentReported_ = false; // the end of the present page's load was reported
    bool transparent_ = false;
    bool requiresGesture_ = false;
    QString background_;
};
