import QtQuick
import QtQuick.Controls.Basic
import Tarvel.Core as Core

// Draws the window's dialogs from the dialog model: progress dialogs, the alert or the action
// sheet on top, the notification banner and toasts. While an alert, a sheet or a progress
// dialog is up, taps and keys reach nothing beneath; Escape or Back is the dialog's cancel.
FocusScope {
    id: dialogLayer
    objectName: "dialogLayer"
    anchors.fill: parent
    // Basic style: it draws with no shader effects, so the dialogs look the same on every Qt platform.
    palette.window: "#fafafa"
    palette.windowText: "#202020"
    palette.button: "#e8e8e8"
    palette.buttonText: "#202020"
    palette.highlight: "#007DC3"
    palette.highlightedText: "#ffffff"
    palette.dark: "#007DC3"

    readonly property var current: Core.Dialogs.current
    readonly property string kind: current.kind ?? ""
    readonly property var banner: Core.Dialogs.banner
    readonly property bool modal: kind !== "" || Core.Dialogs.progress.length > 0
    readonly property real panelWidth: Math.min(width * 0.85, 480)

    // A focused web view beneath would take the keys meant for the dialog: the layer holds the
    // focus while a dialog is up and hands it back to what had it.
    property Item keysBefore: null
    function takeKeys() {
        if (!modal || activeFocus)
            return
        const holder = Window.activeFocusItem
        if (holder && holder !== dialogLayer)
            keysBefore = holder
        forceActiveFocus()
    }
    onModalChanged: {
        if (modal) {
            takeKeys()
        } else if (keysBefore) {
            keysBefore.forceActiveFocus()
            keysBefore = null
        }
    }
    // Made after the first frame (a loader in the window): a dialog may be up already.
    Component.onCompleted: takeKeys()
    // Taken back at once from a view beneath that focuses itself (a page calling focus()).
    onActiveFocusChanged: if (modal && !activeFocus) takeKeys()
    Keys.onPressed: function (event) {
        if (!modal)
            return
        if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back)
            Core.Dialogs.cancel()
        event.accepted = true
    }

    MouseArea {
        anchors.fill: parent
        enabled: dialogLayer.modal
        visible: enabled
        acceptedButtons: Qt.AllButtons
        onWheel: function (wheel) { wheel.accepted = true }
    }
    Rectangle {
        anchors.fill: parent
        color: "#000000"
        opacity: dialogLayer.modal ? 0.5 : 0
        visible: opacity > 0
    }

    Column {
        anchors.centerIn: parent
        width: dialogLayer.panelWidth
        spacing: 12
        visible: dialogLayer.kind === ""
        Repeater {
            model: Core.Dialogs.progress
            delegate: Pane {
                id: progressPane
                required property var modelData
                objectName: "dialog:progress"
                width: parent ? parent.width : 0 // none once the model has dropped it
                palette.window: "#303030"
                palette.windowText: "#ffffff"
                background: Rectangle { color: "#303030"; radius: 4 }
                Column {
                    width: parent.width
                    spacing: 10
                    Label {
                        width: parent.width
                        visible: text.length > 0
                        text: progressPane.modelData.title
                        font.family: "RobotoBold"
                        font.bold: true
                        font.pixelSize: 16
                        wrapMode: Text.Wrap
                    }
                    Row {
                        width: parent.width
                        spacing: 12
                        BusyIndicator {
                            visible: !progressPane.modelData.determinate
                            running: visible
                            width: 36
                            height: 36
                        }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 48
                            text: progressPane.modelData.message
                            font.family: "RobotoRegular"
                            font.pixelSize: 14
                            wrapMode: Text.Wrap
                        }
                    }
                    ProgressBar {
                        objectName: "progressBar"
                        visible: progressPane.modelData.determinate
                        width: parent.width
                        from: 0
                        to: 1
                        value: progressPane.modelData.fraction
                    }
                    Label {
                        visible: progressPane.modelData.determinate
                        anchors.right: parent.right
                        text: Math.round(progressPane.modelData.fraction * 100) + " %"
                        font.family: "RobotoRegular"
                        font.pixelSize: 12
                    }
                }
            }
        }
    }

    Pane {
        id: alertPane
        background: Rectangle { color: "#fafafa"; radius: 4; border.color: "#40000000" }
        objectName: "dialog:alert"
        visible: dialogLayer.kind === "alert"
        anchors.centerIn: parent
        width: dialogLayer.panelWidth
        padding: 20
        Column {
            width: parent.width
            spacing: 14
            Label {
                width: parent.width
                visible: text.length > 0
                text: dialogLayer.current.title ?? ""
                font.family: "RobotoBold"
                font.bold: true
                font.pixelSize: 18
                wrapMode: Text.Wrap
            }
            Label {
                width: parent.width
                visible: text.length > 0
                text: dialogLayer.current.message ?? ""
                font.family: "RobotoRegular"
                font.pixelSize: 15
                wrapMode: Text.Wrap
            }
            DialogButtons {
                width: parent.width
                buttons: alertPane.visible ? dialogLayer.current.buttons : []
                styles: dialogLayer.current.styles ?? []
                onChosen: function (index) { Core.Dialogs.choose(index) }
            }
        }
    }

    Pane {
        id: sheetPane
        background: Rectangle { color: "#fafafa"; radius: 4; border.color: "#40000000" }
        objectName: "dialog:sheet"
        visible: dialogLayer.kind === "sheet"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        width: Math.min(parent.width, 600)
        padding: 16
        Column {
            width: parent.width
            spacing: 12
            Label {
                width: parent.width
                visible: text.length > 0
                text: dialogLayer.current.message ?? ""
                font.family: "RobotoRegular"
                font.pixelSize: 15
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
            DialogButtons {
                width: parent.width
                stacked: true
                buttons: sheetPane.visible ? dialogLayer.current.buttons : []
                styles: dialogLayer.current.styles ?? []
                onChosen: function (index) { Core.Dialogs.choose(index) }
            }
        }
    }

    // A notification as phones show one: at the top edge, over everything, blocking nothing else.
    Pane {
        id: bannerPane
        background: Rectangle { color: "#fafafa"; radius: 4; border.color: "#40000000" }
        objectName: "dialog:banner"
        visible: dialogLayer.banner.kind !== undefined
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 8
        width: Math.min(parent.width - 16, 600)
        z: 1
        padding: 12
        Column {
            width: parent.width
            spacing: 6
            Label {
                width: parent.width
                text: dialogLayer.banner.title ?? ""
                font.family: "RobotoBold"
                font.bold: true
                font.pixelSize: 14
                elide: Text.ElideRight
            }
            Label {
                width: parent.width
                text: dialogLayer.banner.message ?? ""
                font.family: "RobotoRegular"
                font.pixelSize: 14
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
            }
            DialogButtons {
                width: parent.width
                buttons: bannerPane.visible ? dialogLayer.banner.buttons : []
                styles: dialogLayer.banner.styles ?? []
                onChosen: function (index) { Core.Dialogs.chooseBanner(index) }
            }
        }
    }

    Rectangle {
        objectName: "dialog:toast"
        visible: Core.Dialogs.toastText.length > 0
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: parent.height * 0.12
        width: Math.min(parent.width * 0.9, toastText.implicitWidth + 32)
        height: toastText.height + 20
        radius: height / 2
        color: "#e0303030"
        z: 1
        Text {
            id: toastText
            anchors.centerIn: parent
            width: Math.min(implicitWidth, dialogLayer.width * 0.9 - 32)
            text: Core.Dialogs.toastText
            color: "white"
            font.family: "RobotoRegular"
            font.pixelSize: 14
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
