#pragma once

#include <QObject>
#include <QRect>
#include <QString>

// One native web view floating over the app's window at a rectangle of screen pixels.
// Made by NativeWebViewFactory; the owner calls dispose() and then deleteLater().
class NativeWebView : public QObject {
    Q_OBJECT
public:
    // The error code of a load that was cancelled (a rejected navigation, stop()).
    static constexpr int CANCELLED = -999;
    // The error code of a load that failed because the device has no connection at all.
    static constexpr int OFFLINE = -1009;

    struct Settings {
        bool inlineMediaPlayback = true;
        bool mediaPlaybackWithoutGesture = true;
        bool bounce = false;
        bool longPressGestures = false;
        bool transparentBackground = false; // when false: backgroundColor
        quint32 backgroundColor = 0xFFFFFF;
    };

    // Handed to the listeners before the web view moves; one that calls cancel() keeps it where it is.
    struct LocationChanging {
        QString address;
        QString page;          // the address of the page that navigates
        bool mainFrame = true; // false for a navigation inside a frame of the page
        bool cancelled = false;
        // A server's redirect of a navigation: the page showing did not ask for this address.
        bool redirect = false;
        void cancel() { cancelled = true; }
    };

    using QObject::QObject;

    virtual void setViewPort(const QRect& pixels) = 0;
    virtual QRect viewPort() const = 0;
    // Concealed, the view keeps its place and draws its page there unseen, taking no input: a
    // page made ready under something else shows at once, with no blank frame, when revealed.
    virtual void setConcealed(bool concealed) = 0;

    virtual void load(const QString& address) = 0;
    virtual void reload() = 0;
    virtual void stop() = 0;
    virtual void back() = 0;
    virtual bool canGoBack() const = 0;
    // The address showing now; empty before the first page has loaded.
    virtual QString location() const = 0;
    virtual void runJavaScript(const QString& script) = 0;
    // Takes the view off the screen for good; every call after it does nothing.
    virtual void dispose() = 0;

signals:
    // Delivered synchronously (direct connections only): the answer is read when emit returns.
    void locationChanging(NativeWebView::LocationChanging* change);
    void locationChanged(const QString& address);
    void loadComplete(const QString& address);
    // code: CANCELLED for a cancelled load, OFFLINE without a connection, an HTTP status of 400 or
    // more for an error answer, otherwise the web engine's own (negative) code.
    void loadError(const QString& address, int code);
};
