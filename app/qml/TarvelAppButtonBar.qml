import QtQuick
import QtQuick.Window
import Tarvel.Core as Core

// The tab bar: a button per navigator, the side-menu navigator's (last) hidden and taking no
// room. Up to five tabs take 20 % of the bar each; more share it equally, so every one can be
// reached. It reports its height after every layout, also when it shrinks.
Rectangle {
    id: root
    required property Core.TarvelAppTabbedNavigator tabbed
    color: "#1c1c1c"
    clip: true
    readonly property real units: Core.WebViewManager.scale * Screen.devicePixelRatio
    readonly property var navigators: tabbed ? tabbed.navigators : []
    readonly property int shownTabs: Math.max(0, navigators.length - 1)
    readonly property real tabWidth: shownTabs > 0 ? width * Math.min(0.2, 1 / shownTabs) : 0
    // What each button needs, the bar included: a delegate sees no ids of this file.
    readonly property var entries: navigators.map((navigator, i) => ({ navigator: navigator, index: i, bar: root }))

    onHeightChanged: Core.WebViewManager.tabbarHeight = height * units
    Component.onCompleted: Core.WebViewManager.tabbarHeight = height * units

    Row {
        anchors.fill: parent
        Repeater {
            model: root.entries
            delegate: TarvelAppButtonBarButtonSkin {
                required property var modelData
                readonly property bool hiddenTab: modelData.index === modelData.bar.shownTabs
                visible: !hiddenTab
                objectName: "tab:" + modelData.index
                width: hiddenTab ? 0 : modelData.bar.tabWidth
                height: modelData.bar.height
                text: modelData.navigator.label
                icon: modelData.navigator.icon
                selected: modelData.index === modelData.bar.tabbed.selectedIndex
                onTapped: modelData.bar.tabbed.selectedIndex = modelData.index
            }
        }
    }
}
