import QtQuick
import Tarvel.Core as Core

// The tabs: the selected navigator's content above the tab bar. With only the side-menu
// navigator there is no tab bar.
Item {
    id: root
    required property QtObject tabbed
    readonly property var navigators: tabbed ? tabbed.navigators : []

    Item {
        id: content
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: bar.top
        Repeater {
            model: root.navigators
            delegate: TarvelAppViewNavigatorSkin {
                anchors.fill: parent
                navigator: modelData
                visible: index === root.tabbed.selectedIndex
            }
        }
    }

    TarvelAppButtonBar {
        id: bar
        objectName: "tabBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: root.navigators.length <= 1 ? 0 : 56
        tabbed: root.tabbed
    }
}
