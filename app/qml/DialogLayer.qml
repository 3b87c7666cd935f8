import QtQuick
import QtQuick.Controls
import Tarvel.Core as Core

// Draws the window's dialogs: the alert or sheet on top, progress dialogs by id, toasts.
Item {
    id: dialogLayer
    anchors.fill: parent
    readonly property var current: Core.Dialogs.current
    readonly property bool modal: current.kind !== undefined || Core.Dialogs.progress.length > 0

    // Swallows taps while anything modal is up.
    MouseArea {
        anchors.fill: parent
        enabled: dialogLayer.modal
        visible: enabled
    }
    Rectangle {
        anchors.fill: parent
        color: "#000000"
        opacity: dialogLayer.modal ? 0.5 : 0
        visible: opacity > 0
    }

    Column {
        anchors.centerIn: parent
        width: parent.width * 0.8
        spacing: 12
        Repeater {
            model: Core.Dialogs.progress
            delegate: Rectangle {
                objectName: "dialog:progress"
                width: parent.width
                height: progressColumn.height + 32
                radius: 4
                color: "#303030"
                Column {
                    id: progressColumn
                    anchors.centerIn: parent
                    width: parent.width - 32
                    spacing: 10
                    Text {
                        width: parent.width
                        visible: text.length > 0
                        text: modelData.title
                        color: "white"
                        font.family: "RobotoBold"
                        font.bold: true
                        font.pixelSize: 16
                        wrapMode: Text.Wrap
                    }
                    Row {
                        spacing: 12
                        BusyIndicator {
                            visible: !modelData.determinate
                            running: visible
                            width: 32
                            height: 32
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData.message
                            color: "white"
                            font.family: "RobotoRegular"
                            font.pixelSize: 14
                        }
                    }
                    ProgressBar {
                        visible: modelData.determinate
                        width: parent.width
                        from: 0
                        to: 1
                        value: modelData.fraction
                    }
                }
            }
        }
    }

    Rectangle {
        id: box
        objectName: "dialog:" + (dialogLayer.current.kind ?? "alert")
        visible: dialogLayer.current.kind !== undefined
        width: parent.width * 0.85
        height: boxColumn.height + 32
        radius: 4
        color: "#fafafa"
        anchors.horizontalCenter: parent.horizontalCenter
        // An alert in the middle, a sheet at the bottom edge.
        y: dialogLayer.current.kind === "sheet" ? parent.height - height - 16 : (parent.height - height) / 2
        Column {
            id: boxColumn
            anchors.centerIn: parent
            width: parent.width - 32
            spacing: 12
            Text {
                width: parent.width
                visible: text.length > 0
                text: dialogLayer.current.title ?? ""
                font.family: "RobotoBold"
                font.bold: true
                font.pixelSize: 18
                wrapMode: Text.Wrap
            }
            Text {
                width: parent.width
                visible: text.length > 0
                text: dialogLayer.current.message ?? ""
                font.family: "RobotoRegular"
                font.pixelSize: 15
                wrapMode: Text.Wrap
            }
            Flow {
                width: parent.width
                spacing: 8
                Repeater {
                    // An alert lists its cancel button first, so it sits on the left as on phones.
                    model: dialogLayer.current.buttons ?? []
                    delegate: Button {
                        objectName: "dialogButton:" + index
                        width: dialogLayer.current.kind === "sheet" ? boxColumn.width : implicitWidth
                        text: modelData
                        font.family: "RobotoRegular"
                        onClicked: Core.Dialogs.choose(index)
                    }
                }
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
