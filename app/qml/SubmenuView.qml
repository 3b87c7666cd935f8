import QtQuick
import Tarvel.Core as Core

// The side menu beside the main view: one button per entry of the side-menu list.
Rectangle {
    id: root
    objectName: "submenuView"
    color: Core.SubmenuView.backgroundColor
    required property url installFolder

    Column {
        id: buttonGroup
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 56
        Repeater {
            model: Core.SubmenuView.buttonGroup
            delegate: TarvelAppSubmenuButtonSkin {
                required property int index
                required property var modelData
                width: parent ? parent.width : 0
                objectName: "submenuButton:" + index
                text: modelData.label
                icon: modelData.icon
                enabled: modelData.enabled
                onTapped: Core.SubmenuView.tap(index)
            }
        }
    }
}
