import QtQuick
import Tarvel.Core as Core

// A visible tab button: background, icon and caption. Selected, its icon takes the template's
// highlight colour, keeping the icon's transparency.
Rectangle {
    id: root
    property string text
    property string icon
    property bool selected: false
    signal tapped()
    color: area.pressed ? "#2a2a2a" : "transparent"

    Image {
        id: picture
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 6
        width: 26
        height: 26
        sourceSize.width: 52
        sourceSize.height: 52
        fillMode: Image.PreserveAspectFit
        source: root.icon === "" ? "" : root.selected
            ? "image://tinted/" + Core.MainView.menuHighlight.substring(1) + "/" + root.icon
            : root.icon
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 5
        width: parent.width - 4
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        text: root.text
        color: root.selected ? Core.MainView.menuHighlight : "#d0d0d0"
        font.family: "RobotoRegular"
        font.pixelSize: 11
    }
    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: root.tapped()
    }
}
