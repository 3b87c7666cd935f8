#pragma once

#include <QObject>
#include <QString>

#include "shell/TarvelAppTabbedNavigator.h"

// The main view: "ad" while the start advertisement covers the window, then "normal" with the
// tab navigator; the action-button row (back or home) that follows the page on screen; the
// logo's tap; the colour of the selected tab's icon.
class MainView : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(TarvelAppTabbedNavigator* tabbedNavigator READ tabbedNavigator NOTIFY stateChanged)
    Q_PROPERTY(QString actionButton READ actionButton NOTIFY actionButtonChanged)
    Q_PROPERTY(QString menuHighlight READ menuHighlight NOTIFY menuHighlightChanged)
public:
    static constexpr const char* AD = "ad";
    static constexpr const char* NORMAL = "normal";
    static constexpr const char* BACK = "back";
    static constexpr const char* HOME = "home";
    // A tap on the row counts only this far from its left edge, in layout units.
    static constexpr double TAP_REACH = 100;
    static constexpr const char* DEFAULT_HIGHLIGHT = "#007dc3";

    MainView();
    static MainView& instance();

    QString state() const { return state_; }
    void setState(const QString& state);
    TarvelAppTabbedNavigator* tabbedNavigator() const { return tabs_; }
    // Under the advertisement: the tabs are made and the start tab's page view takes the
    // screen held (see WebViewManager::hold), so its web view is ready when the state turns
    // "normal". Only once tabs have been handed out, and only while no tabs are shown.
    void prepareStart();

    // Which action button the page at address gets ("back", "home" or none).
    Q_INVOKABLE void checkHomeButton(const QString& address);
    QString actionButton() const { return actionButton_; }
    // The page an address shows: its last "/"-separated piece, or the view a view address names.
    static QString pageName(const QString& address);
    // A tap on the action-button row at x layout units from the tapped element's left edge.
    Q_INVOKABLE void tapActionButtons(double x);
    // The logo and the home button: the side-menu tab showing the home page.
    Q_INVOKABLE void goHome();
    // A tap on the action bar's navigation area (the side-menu button) toggles the side menu
    // when it is near the area's left edge and the menu has entries.
    Q_INVOKABLE void tapNavigationArea(double x);

    QString menuHighlight() const { return menuHighlight_; }

signals:
    void stateChanged();
    void actionButtonChanged();
    void menuHighlightChanged();

private:
    void enterNormal();
    void readHighlight();

    QString state_ = AD;
    TarvelAppTabbedNavigator* tabs_ = nullptr;
    QString actionButton_;
    QString menuHighlight_ = DEFAULT_HIGHLIGHT;
};
