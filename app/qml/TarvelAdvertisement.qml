import QtQuick
import Tarvel.Core as Core

// The start advertisement: the launch image, the advertisement's picture above it with the
// skip control; a video plays in the native layer above this item.
Item {
    id: root
    objectName: "advertisement"
    visible: Core.TarvelAdvertisement.visible

    required property url installFolder
    // The window's first frame is on screen: the skip control (text, fonts) can be made.
    required property bool launched

    Image {
        id: splashdelay
        objectName: "splashdelay"
        anchors.fill: parent
        source: root.installFolder + "/blind.png"
        fillMode: Image.PreserveAspectCrop
    }

    Image {
        id: img
        objectName: "img"
        anchors.fill: parent
        visible: Core.TarvelAdvertisement.state === "adimage" && source != ""
        source: Core.TarvelAdvertisement.imageSource
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        onStatusChanged: {
            if (status === Image.Ready)
                Core.TarvelAdvertisement.imageLoaded()
            else if (status === Image.Error)
                Core.TarvelAdvertisement.imageFailed()
        }
    }

    // The same picture, size and fill as img, so that img finds it decoded in the cache.
    Image {
        visible: false
        anchors.fill: parent
        source: Core.TarvelAdvertisement.comingImageSource
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
    }

    MouseArea {
        anchors.fill: parent
        onClicked: Core.TarvelAdvertisement.click(false)
    }

    Loader {
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        active: root.launched
        sourceComponent: Rectangle {
            id: skipad
            objectName: "button:skip"
            readonly property string text: skipText.text
            visible: Core.TarvelAdvertisement.skipVisible
            width: skipText.implicitWidth + 28
            height: 34
            radius: 17
            color: "#b0000000"
            border.color: "white"
            border.width: 1
            Text {
                id: skipText
                anchors.centerIn: parent
                text: Core.TarvelAdvertisement.skipText
                color: "white"
                font.family: "RobotoBold"
                font.bold: true
                font.pixelSize: 14
            }
            MouseArea {
                anchors.fill: parent
                onClicked: Core.TarvelAdvertisement.click(true)
            }
        }
    }
}
