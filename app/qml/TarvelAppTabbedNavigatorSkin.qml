import QtQuick
import Tarvel.Core as Core

// The tabs: the selected navigator's content above the tab bar. With only the side-menu
// navigator there is no tab bar.
Item {
    id: root
    required property Core.TarvelAppTabbedNavigator tabbed
    readonly property var navigators: tabbed ? tabbed.navigators : []
    readonly property var entries: navigators.map((navigator, i) => ({ navigator: navigator, index: i, tabs: root.tabbed }))

    Item {
        id: content
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: bar.top
        Repeater {
            model: root.entries
            delegate: TarvelAppViewNavigatorSkin {
                required property var modelData
                width: parent ? parent.width : 0
                height: parent ? parent.height : 0
                navigator: modelData.navigator
                visible: modelData.index === modelData.tabs.selectedIndex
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
