#pragma once

#include "bridge/HTMLView.h"
#include "platform/NativeWebView.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <functional>
#include <optional>

// The host of the one web view on screen: which page view owns the screen, where its web view
// sits (between action bar and tab bar, shifted while the side menu moves), the wait dialog
// around page loads, and the app-call addresses the pages navigate to.
class WebViewManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(double actionbarHeight READ actionbarHeight WRITE setActionbarHeight NOTIFY actionbarHeightChanged)
    Q_PROPERTY(double tabbarHeight READ tabbarHeight WRITE setTabbarHeight NOTIFY tabbarHeightChanged)
    Q_PROPERTY(double viewportOffset READ viewportOffset WRITE setViewportOffset NOTIFY viewportOffsetChanged)
    Q_PROPERTY(QRect viewport READ viewport NOTIFY viewportChanged)
    Q_PROPERTY(double scale READ scale WRITE setScale NOTIFY scaleChanged)
public:
    static constexpr const char* APPCALL = "http://appcall/";
    static constexpr int WAIT_DISMISS_MS = 400;
    static constexpr int UNCOVER_MS = 750;

    WebViewManager();
    static WebViewManager& instance();

    // Layout units per screen pixel for a density in dots per inch (buckets of 80 dpi).
    static double scaleFor(double dpi);

    // windowPixels: the window's size in screen pixels, read at every viewport computation.
    void init(std::function<QSize()> windowPixels);
    bool initCalled() const { return initCalled_; }
    void updateViewport();
    void setFullViewport(bool on);
    bool fullViewport() const { return fullViewport_; }

    // Gives the screen to view: the previous page view loses its web view, the new one is
    // placed after the wait dialog's short show.
    void show(HTMLView* view);
    // Ends a page load: the first-run opt-in after a home page, wait dialog gone, view placed.
    void loadingComplete();
    void uncover();
    // A blank view is on screen: the current web view is kept off the screen (still loading)
    // until its page view comes back (setCovered(false)) or another takes the screen.
    void setCovered(bool covered);
    // The wait dialog; home: the next loadingComplete runs the first-run opt-in check.
    void waitLoading(bool home);

    // The start page is made under the advertisement: while held, the page view given the screen
    // takes its place concealed once it has drawn, shows no wait dialog, loads only on openHeld()
    // and ends its load on release(). A load error it meets is told when it is released, not
    // over the advertisement.
    // Page files rewritten while it draws reach it (Leafdeck.refresh) once it has drawn.
    void hold();
    bool held() const { return held_; }
    // The page files of this launch are written: the held page view loads.
    void openHeld();
    // The advertisement has gone: the held page view comes on screen, at once if it has loaded.
    void release();

    void back();
    void reload();
    void stop();
    void runJavaScript(const QString& script);
    // The page files rewritten since the last notice go to a local page on screen in one call
    // of its Leafdeck.refresh (addresses relative to the page), on the next pass of the loop.
    void pageFileChanged(const QString& path);
    // The current page is reloaded once, at the app's next return to the front.
    void reloadOnActivation();

    // From the first call on, every closed alert is announced by dialogClosed; later calls add nothing.
    void listenToDialogs();

    // Where a local page view finds a pending notification target (the push service sets it).
    void setTargetSource(HTMLView::TargetSource source) { targetSource_ = std::move(source); }
    std::optional<HTMLView::Target> takeTarget() const;

    HTMLView* html() const { return html_; }
    NativeWebView* web() const;
    QString location() const;

    double actionbarHeight() const { return actionbarHeight_; }
    void setActionbarHeight(double height);
    double tabbarHeight() const { return tabbarHeight_; }
    void setTabbarHeight(double height);
    double viewportOffset() const { return viewportOffset_; }
    void setViewportOffset(double offset);
    QRect viewport() const { return viewport_; }
    double scale() const { return scale_; }
    void setScale(double scale);

signals:
    // The home page has loaded and comes on screen (the moment its opt-in check runs); drawn: it
    // drew while held, so it shows whole at once.
    void homeShown(bool drawn);
    void actionbarHeightChanged();
    void tabbarHeightChanged();
    void viewportOffsetChanged();
    void viewportChanged();
    void scaleChanged();
    void dialogClosed(int id, int button);

private:
    void listen(NativeWebView* web);
    void unlisten();
    void onLocationChanging(NativeWebView::LocationChanging* change);
    void onLocationChange(const QString& address);
    void onLoadError(const QString& address, int code);
    void handleAppCall(const NativeWebView::LocationChanging& change);
    void checkHomeButton(const QString& address);
    void showWaitDialog();
    void present();
    bool drawingHeld() const;
    void place();
    void setLength(double& field, double value, void (WebViewManager::*changed)());
    void tellPageOfFiles();
    bool showsLocalPage() const;
    void tellPageOfConnection();

    QPointer<HTMLView> html_;
    std::function<QSize()> window_;
    QRect viewport_;
    double actionbarHeight_ = 0;
    double tabbarHeight_ = 0;
    double viewportOffset_ = 0;
    double scale_ = 1;
    bool initCalled_ = false;
    bool fullViewport_ = false;
    bool covered_ = false;
    bool held_ = false;
    bool loadedWhileHeld_ = false;
    bool releasingDrawn_ = false;
    struct LoadFailure {
        QString address;
        int code = 0;
    };
    std::optional<LoadFailure> heldFailure_;
    bool homeLoading_ = false;
    bool reloadOnActivation_ = false;
    bool listeningToDialogs_ = false;
    QList<QMetaObject::Connection> webConnections_;
    HTMLView::TargetSource targetSource_;
    QStringList changedPageFiles_;
};
