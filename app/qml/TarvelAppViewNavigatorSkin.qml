import QtQuick
import Tarvel.Core as Core

// One tab's navigator: its action bar above the active view. A page view draws only black;
// its web view floats above it in the native layer. A blank view draws nothing.
Rectangle {
    id: root
    property Core.TarvelAppViewNavigator navigator
    color: "black"

    TarvelAppActionBarSkin {
        id: actionBar
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
    }

    Rectangle {
        anchors.top: actionBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        color: "black"
        visible: root.navigator !== null && root.navigator.activeKind === "components.views.subviews.HTMLView"
    }
}
