import QtQuick
import QtQuick.Window
import Tarvel.Core as Core

// The tab bar: a button per navigator, the side-menu navigator's (last) hidden and taking no
// room. It reports its height after every layout, also when it shrinks.
Rectangle {
    id: root
    required property QtObject tabbed
    color: "#1c1c1c"
    clip: true
    readonly property real units: Core.WebViewManager.scale * Screen.devicePixelRatio
    readonly property var navigators: tabbed ? tabbed.navigators : []

    onHeightChanged: Core.WebViewManager.tabbarHeight = height * units
    Component.onCompleted: Core.WebViewManager.tabbarHeight = height * units

    Row {
        anchors.fill: parent
        Repeater {
            model: root.navigators
            delegate: TarvelAppButtonBarButtonSkin {
                readonly property bool hiddenTab: index === root.navigators.length - 1
                visible: !hiddenTab
                width: hiddenTab ? 0 : root.width * 0.2
                height: root.height
                objectName: "tab:" + index
                text: modelData.label
                icon: modelData.icon
                selected: index === root.tabbed.selectedIndex
                onTapped: root.tabbed.selectedIndex = index
            }
        }
    }
}
