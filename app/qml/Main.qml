import QtQuick
import QtQuick.Window
import Tarvel.Core as Core

// The app's window: the root row (the main view beside the side menu), the start
// advertisement over it, the native layer (web view, video player) above that, as native
// views float over a phone's window, and the dialogs on top. The first frame draws the launch
// image alone; the rest is made once it is on screen.
Window {
    id: window
    objectName: "window"
    width: 360
    height: 640
    visible: true
    color: "black"
    title: "Tarvel"

    // The folder the app was installed to, as a file address; set by the host.
    required property url installFolder
    // The first frame has been drawn and the fonts are in (set by the host).
    property bool launched: false
    // Layout units per logical pixel of the window.
    readonly property real units: Core.WebViewManager.scale * Screen.devicePixelRatio

    onLaunchedChanged: rootRow.setSource("RootRow.qml", {"installFolder": window.installFolder})

    // The row slides with the web view while the side menu opens and closes.
    Loader {
        id: rootRow
        x: Core.WebViewManager.viewportOffset / window.units
        width: window.width
        height: window.height
    }

    TarvelAdvertisement {
        anchors.fill: parent
        z: 1
        installFolder: window.installFolder
        launched: window.launched
    }

    // The bridge places the native web view and video player in here, in window coordinates.
    Item {
        id: webViewContainer
        objectName: "webViewContainer"
        anchors.fill: parent
        z: 2
    }

    // The dialogs' style and its plugins cost tens of milliseconds of the thread that also loads
    // the start page: named by address, so that Main's own load imports none of it, and made in
    // the frames' idle time once a dialog comes or start-up is complete, whichever is first.
    Loader {
        z: 3
        anchors.fill: parent
        readonly property var dialog: Core.Dialogs.current
        readonly property var banner: Core.Dialogs.banner
        readonly property bool wanted: (dialog.kind ?? "") !== "" || Core.Dialogs.progress.length > 0
            || Object.keys(banner).length > 0 || Core.Dialogs.toastText !== ""
        property bool needed: false
        onWantedChanged: if (wanted) needed = true
        Component.onCompleted: if (wanted) needed = true
        active: window.launched && (needed || Core.EnvironmentData.startupComplete)
        asynchronous: true
        source: "DialogLayer.qml"
    }
}
