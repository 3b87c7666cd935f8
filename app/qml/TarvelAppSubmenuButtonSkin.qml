import QtQuick

// A side-menu button: a row of icon and caption; drawn at 0.3 when disabled, and on #727272
// while pressed.
Rectangle {
    id: root
    property string text
    property string icon
    signal tapped()
    height: 52
    color: area.pressed ? "#727272" : "transparent"

    Row {
        anchors.fill: parent
        anchors.leftMargin: 16
        spacing: 14
        opacity: root.enabled ? 1 : 0.3
        Image {
            anchors.verticalCenter: parent.verticalCenter
            width: 26
            height: 26
            fillMode: Image.PreserveAspectFit
            source: root.icon
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            color: "white"
            font.family: "RobotoRegular"
            font.pixelSize: 16
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: 1
        color: "#30ffffff"
    }
    MouseArea {
        id: area
        anchors.fill: parent
        enabled: root.enabled
        onClicked: root.tapped()
    }
}
