import QtQuick
import QtQuick.Window
import Tarvel.Core as Core

// The action bar: background, the logo in the middle (a tap: home) and the navigation area at
// the right with the side-menu button. It reports its height to the web view host, which
// keeps the largest seen.
Rectangle {
    id: root
    objectName: "actionBar"
    height: 56
    color: "#141414"
    readonly property real units: Core.WebViewManager.scale * Screen.devicePixelRatio

    function reportHeight() {
        const h = height * units
        if (h > Core.WebViewManager.actionbarHeight)
            Core.WebViewManager.actionbarHeight = h
    }
    onHeightChanged: reportHeight()
    Component.onCompleted: reportHeight()

    Image {
        id: logo
        objectName: "button:logo"
        anchors.centerIn: parent
        height: parent.height - 12
        width: Math.min(parent.width * 0.5, implicitWidth * height / Math.max(1, implicitHeight))
        source: Core.GraphicsManager.logo
        fillMode: Image.PreserveAspectFit
        MouseArea {
            anchors.fill: parent
            onClicked: Core.MainView.goHome()
        }
    }

    Item {
        id: navigationArea
        objectName: "navigationArea"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: subnavi.width
        TarvelAppActionBarButtonSkin {
            id: subnavi
            objectName: "button:submenu"
            height: parent.height
            source: Core.GraphicsManager.submenu
        }
        MouseArea {
            anchors.fill: parent
            onClicked: function (mouse) { Core.MainView.tapNavigationArea(mouse.x * root.units) }
        }
    }
}
