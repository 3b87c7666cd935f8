import QtQuick

// A picture-only action-bar button: at least 40 × 30, the bar's full height.
Item {
    id: root
    property alias source: picture.source
    implicitWidth: Math.max(40, picture.implicitWidth * height / Math.max(1, picture.implicitHeight))
    width: implicitWidth
    height: Math.max(30, implicitHeight)
    opacity: enabled ? 1 : 0.5

    Image {
        id: picture
        anchors.fill: parent
        anchors.margins: 8
        fillMode: Image.PreserveAspectFit
    }
}
