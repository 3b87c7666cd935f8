import QtQuick
import QtQuick.Window
import Tarvel.Core as Core

// The app's window: the root row (the main view beside the side menu), the start
// advertisement over it, the native layer (web view, video player) above that, as native
// views float over a phone's window, and the dialogs on top.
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
    // Layout units per logical pixel of the window.
    readonly property real units: Core.WebViewManager.scale * Screen.devicePixelRatio

    // The row slides with the web view while the side menu opens and closes.
    Row {
        id: rootRow
        x: Core.WebViewManager.viewportOffset / window.units
        height: window.height
        MainView {
            width: window.width
            height: window.height
        }
        SubmenuView {
            width: window.width * 0.7
            height: window.height
            installFolder: window.installFolder
        }
    }

    TarvelAdvertisement {
        anchors.fill: parent
        z: 1
        installFolder: window.installFolder
    }

    // The bridge places the native web view and video player in here, in window coordinates.
    Item {
        id: webViewContainer
        objectName: "webViewContainer"
        anchors.fill: parent
        z: 2
    }

    DialogLayer {
        z: 3
    }
}
