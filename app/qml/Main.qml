import QtQuick
import QtQuick.Window
import Tarvel.Core as Core

// The app's window: the root row (main view beside the side menu), the web view layer, the
// start advertisement over everything but the dialogs.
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

    onWidthChanged: Core.EnvironmentData.subnaviWidth = width * 0.7
    Component.onCompleted: Core.EnvironmentData.subnaviWidth = width * 0.7

    // The bridge places the native web view in here, in window coordinates.
    Item {
        id: webViewContainer
        objectName: "webViewContainer"
        anchors.fill: parent
        z: 1
    }

    Image {
        id: launchImage
        objectName: "launchImage"
        anchors.fill: parent
        z: 2
        source: window.installFolder + "/blind.png"
        fillMode: Image.PreserveAspectCrop
        visible: Core.EnvironmentData.adVisible
    }

    DialogLayer {
        z: 3
    }
}
