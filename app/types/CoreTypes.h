#pragma once

#include "ads/AdManager.h"
#include "ads/TarvelAdvertisement.h"
#include "bridge/WebViewManager.h"
#include "core/EnvironmentData.h"
#include "platform/desktop/QmlDialogs.h"
#include "platform/desktop/QtVideoPlayer.h"
#include "platform/desktop/ReportingDialogs.h"
#include "platform/desktop/WebEngineWebView.h"
#include "shell/GraphicsManager.h"
#include "shell/MainView.h"
#include "shell/SubmenuView.h"
#include "shell/TarvelAppTabbedNavigator.h"
#include "shell/TarvelAppViewNavigator.h"
#include "shell/ViewManager.h"

#include <QJSEngine>
#include <QQmlEngine>

// The core's objects as the QML module Tarvel.Core sees them. The core knows nothing of QML:
// these declarations name its classes for QML and hand the one instance of this run's
// AppContext to the engine, which must not delete it.
namespace CoreTypes {
template <typename T>
T* kept(T& object)
{
    QJSEngine::setObjectOwnership(&object, QJSEngine::CppOwnership);
    return &object;
}
}

// moc reads these one by one, so they are written out rather than made by a macro.
struct EnvironmentDataSingleton {
    Q_GADGET
    QML_FOREIGN(EnvironmentData)
    QML_NAMED_ELEMENT(EnvironmentData)
    QML_SINGLETON
public:
    static EnvironmentData* create(QQmlEngine*, QJSEngine*) { return CoreTypes::kept(EnvironmentData::instance()); }
};

struct WebViewManagerSingleton {
    Q_GADGET
    QML_FOREIGN(WebViewManager)
    QML_NAMED_ELEMENT(WebViewManager)
    QML_SINGLETON
public:
    static WebViewManager* create(QQmlEngine*, QJSEngine*) { return CoreTypes::kept(WebViewManager::instance()); }
};

struct ViewManagerSingleton {
    Q_GADGET
    QML_FOREIGN(ViewManager)
    QML_NAMED_ELEMENT(ViewManager)
    QML_SINGLETON
public:
    static ViewManager* create(QQmlEngine*, QJSEngine*) { return CoreTypes::kept(ViewManager::instance()); }
};

struct GraphicsManagerSingleton {
    Q_GADGET
    QML_FOREIGN(GraphicsManager)
    QML_NAMED_ELEMENT(GraphicsManager)
    QML_SINGLETON
public:
    static GraphicsManager* create(QQmlEngine*, QJSEngine*) { return CoreTypes::kept(GraphicsManager::instance()); }
};

struct MainViewSingleton {
    Q_GADGET
    QML_FOREIGN(MainView)
    QML_NAMED_ELEMENT(MainView)
    QML_SINGLETON
public:
    static MainView* create(QQmlEngine*, QJSEngine*) { return CoreTypes::kept(MainView::instance()); }
};

struct SubmenuViewSingleton {
    Q_GADGET
    QML_FOREIGN(SubmenuView)
    QML_NAMED_ELEMENT(SubmenuView)
    QML_SINGLETON
public:
    static SubmenuView* create(QQmlEngine*, QJSEngine*) { return CoreTypes::kept(SubmenuView::instance()); }
};

struct AdManagerSingleton {
    Q_GADGET
    QML_FOREIGN(AdManager)
    QML_NAMED_ELEMENT(AdManager)
    QML_SINGLETON
public:
    static AdManager* create(QQmlEngine*, QJSEngine*) { return CoreTypes::kept(AdManager::instance()); }
};

struct TarvelAdvertisementSingleton {
    Q_GADGET
    QML_FOREIGN(TarvelAdvertisement)
    QML_NAMED_ELEMENT(TarvelAdvertisement)
    QML_SINGLETON
public:
    static TarvelAdvertisement* create(QQmlEngine*, QJSEngine*) { return CoreTypes::kept(TarvelAdvertisement::instance()); }
};

// The window's dialog model. A headless run answers its dialogs on stdout; the window's dialog
// layer then draws a model of its own that nothing fills.
struct DialogsSingleton {
    Q_GADGET
    QML_FOREIGN(QmlDialogs)
    QML_NAMED_ELEMENT(Dialogs)
    QML_SINGLETON
public:
    static QmlDialogs* create(QQmlEngine*, QJSEngine*)
    {
        Dialogs* shown = &Dialogs::instance();
        // A scripted run reports the window's dialogs through a wrapper.
        if (auto* reporting = qobject_cast<ReportingDialogs*>(shown))
            shown = &reporting->shown();
        if (auto* dialogs = qobject_cast<QmlDialogs*>(shown))
            return CoreTypes::kept(*dialogs);
        return new QmlDialogs; // the engine's to delete
    }
};

struct TarvelAppTabbedNavigatorType {
    Q_GADGET
    QML_FOREIGN(TarvelAppTabbedNavigator)
    QML_NAMED_ELEMENT(TarvelAppTabbedNavigator)
    QML_UNCREATABLE("made by the main view")
};

struct TarvelAppViewNavigatorType {
    Q_GADGET
    QML_FOREIGN(TarvelAppViewNavigator)
    QML_NAMED_ELEMENT(TarvelAppViewNavigator)
    QML_UNCREATABLE("made by ViewManager")
};

// The bridges of the native layer's views, which the host files (WebViewHost.qml,
// VideoPlayerHost.qml) are made with.
struct WebEngineWebViewType {
    Q_GADGET
    QML_FOREIGN(WebEngineWebView)
    QML_NAMED_ELEMENT(WebEngineWebView)
    QML_UNCREATABLE("made by the web view factory")
};

struct QtVideoPlayerType {
    Q_GADGET
    QML_FOREIGN(QtVideoPlayer)
    QML_NAMED_ELEMENT(QtVideoPlayer)
    QML_UNCREATABLE("made by the platform")
};
