import QtQuick
import QtQuick.Window
import Tarvel.Core as Core

// The main view: black while the advertisement is up, then the tabs with the action-button
// row (back or home) over the left end of the action bar.
Rectangle {
    id: root
    objectName: "mainView"
    color: "black"
    readonly property real units: Core.WebViewManager.scale * Screen.devicePixelRatio
    readonly property bool normal: Core.MainView.state === "normal"

    // Made with the tab navigator, under the advertisement, so that the page made ready there
    // has its place between the bars; shown with the normal state.
    Loader {
        id: tabs
        anchors.fill: parent
        active: Core.MainView.tabbedNavigator !== null
        visible: root.normal
        sourceComponent: TarvelAppTabbedNavigatorSkin {
            tabbed: Core.MainView.tabbedNavigator
        }
    }

    Row {
        id: buttons
        objectName: "actionButtons"
        visible: root.normal && Core.MainView.actionButton !== ""
        height: Core.WebViewManager.actionbarHeight / root.units
        TarvelAppActionBarButtonSkin {
            id: goback
            objectName: "button:back"
            height: parent.height
            visible: Core.MainView.actionButton === "back"
            source: Core.GraphicsManager.back
        }
        TarvelAppActionBarButtonSkin {
            id: gohome
            objectName: "button:home"
            height: parent.height
            visible: Core.MainView.actionButton === "home"
            source: Core.GraphicsManager.home
        }
    }
    MouseArea {
        anchors.fill: buttons
        enabled: buttons.visible
        onClicked: function (mouse) { Core.MainView.tapActionButtons(mouse.x * root.units) }
    }
}
