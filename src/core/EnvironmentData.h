#pragma once

#include "platform/Scheduler.h"

#include <QObject>
#include <QPointer>

// The shared runtime and UI state. The shell's objects are reached as QObjects so that the
// core needs no window.
class EnvironmentData : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool adVisible READ adVisible WRITE setAdVisible NOTIFY adVisibleChanged)
    Q_PROPERTY(bool startupComplete READ startupComplete NOTIFY startupCompleteChanged)
    Q_PROPERTY(bool subnaviOpen READ subnaviOpen NOTIFY subnaviOpenChanged)
    Q_PROPERTY(double subnaviWidth READ subnaviWidth WRITE setSubnaviWidth NOTIFY subnaviWidthChanged)
public:
    EnvironmentData();
    static EnvironmentData& instance();

    bool isIOS() const { return isIOS_; }
    double subnaviWidth() const { return subnaviWidth_; }
    void setSubnaviWidth(double w);
    bool subnaviOpen() const { return subnaviOpen_; }
    // Opens or closes the side menu: the viewport host's viewportOffset slides to -subnaviWidth
    // (open) or 0 (closed) over SUBNAVI_SLIDE_MS; a toggle while sliding starts from where it is.
    Q_INVOKABLE void toggleSubnavi();
    static constexpr int SUBNAVI_SLIDE_MS = 500;
    static constexpr int SUBNAVI_STEP_MS = 16;
    bool adVisible() const { return adVisible_; }
    // Sets the main view's state and, when false, selects the start tab and completes start-up.
    void setAdVisible(bool visible);
    int startIndex() const { return startIndex_; }
    void setStartIndex(int index); // only the first assignment counts
    bool startupComplete() const { return startupComplete_; }

    // The first-run notification opt-in: announces pushCheckRequested, which the push service
    // carries out (connected in the start-up wiring).
    void pushCheck();

    QObject* tabbedNavigator() const { return tabbedNavigator_; }
    void setTabbedNavigator(QObject* navigator);
    QObject* mainView() const { return mainView_; }
    void setMainView(QObject* view) { mainView_ = view; }
    QObject* submenuView() const { return submenuView_; }
    void setSubmenuView(QObject* view);
    // The web view host whose "viewportOffset" the side-menu slide moves (handed down at start).
    QObject* viewportHost() const { return viewportHost_; }
    void setViewportHost(QObject* host) { viewportHost_ = host; }
    QObject* subcontent() const { return subcontent_; }
    void setSubcontent(QObject* navigator) { subcontent_ = navigator; }

signals:
    void adVisibleChanged();
    void startupCompleteChanged();
    void subnaviOpenChanged();
    void subnaviWidthChanged();
    void tabbedNavigatorChanged();
    void submenuViewChanged();
    // Asks the tab navigator to select a tab (the shell listens).
    void selectTabRequested(int index);
    void pushCheckRequested();

protected:
    void setSubnaviOpen(bool open);

private:
    void slideStep(double from, double to, qint64 start);

private:
    bool isIOS_ = false;
    double subnaviWidth_ = 0;
    bool subnaviOpen_ = false;
    bool adVisible_ = true;
    int startIndex_ = -1;
    bool startIndexSet_ = false;
    bool startupComplete_ = false;
    QPointer<QObject> tabbedNavigator_;
    QPointer<QObject> mainView_;
    QPointer<QObject> submenuView_;
    QPointer<QObject> subcontent_;
    QPointer<QObject> viewportHost_;
    Scheduler::TimerId slide_ = 0;
};
