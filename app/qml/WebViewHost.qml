import QtQuick
import QtWebEngine
import Tarvel.Core as Core

// One native web view of the bridge. The C++ side (bridge) places it, loads it and decides
// every navigation; this file only forwards the engine's reports.
WebEngineView {
    id: view

    required property Core.WebEngineWebView bridge
    // Served content (an issue, a download): no access to other files or remote addresses; its
    // profile, set by the bridge, loads only its own folder.
    required property bool served

    x: 0
    y: 0
    width: 0
    height: 0
    visible: false
    backgroundColor: bridge.transparentBackground ? "transparent" : bridge.backgroundColor

    settings.playbackRequiresUserGesture: bridge.playbackRequiresUserGesture
    settings.errorPageEnabled: false
    settings.javascriptCanOpenWindows: false
    settings.showScrollBars: false
    settings.focusOnNavigationEnabled: false
    // The templates read the page files and pictures beside them ("../content/...").
    settings.localContentCanAccessFileUrls: !served
    settings.localContentCanAccessRemoteUrls: !served

    onNavigationRequested: function (request) {
        if (!bridge.acceptNavigation(view, request.url, request.isMainFrame, request.navigationType))
            request.reject()
    }
    onLoadingChanged: function (info) {
        bridge.loadingChanged(view, info.url, info.status, info.errorCode)
    }
    onUrlChanged: bridge.urlChanged(view, view.url)
    // The desktop's long press.
    onContextMenuRequested: function (request) {
        request.accepted = true
    }
}
