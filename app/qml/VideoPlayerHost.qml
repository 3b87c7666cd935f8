import QtQuick
import QtMultimedia
import Tarvel.Core as Core

// The native video player of the bridge: the C++ side (bridge) places it and removes it.
Rectangle {
    id: root

    required property Core.QtVideoPlayer bridge

    color: "black"

    MediaPlayer {
        id: player
        source: root.bridge.source
        videoOutput: output
        audioOutput: AudioOutput {}
        onErrorOccurred: function (error, errorString) {
            root.bridge.reportError(errorString)
        }
        onMediaStatusChanged: {
            if (mediaStatus === MediaPlayer.EndOfMedia)
                root.bridge.reportEnded()
        }
    }

    VideoOutput {
        id: output
        anchors.fill: parent
    }

    // The player's own controls: a tap pauses and resumes, the bar shows the position.
    MouseArea {
        anchors.fill: parent
        enabled: root.bridge.withControls
        onClicked: player.playbackState === MediaPlayer.PlayingState ? player.pause() : player.play()
    }
    Rectangle {
        // Qt Multimedia's type information lacks its 64-bit times.
        // qmllint disable type
        visible: root.bridge.withControls && player.duration > 0
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        height: 4
        width: parent.width * player.position / Math.max(1, player.duration)
        // qmllint enable type
        color: "#007DC3"
    }

    Component.onCompleted: player.play()
}
