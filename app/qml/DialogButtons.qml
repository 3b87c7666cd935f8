import QtQuick

// A dialog's buttons, each reporting its index. In a row they sit at the right end in the
// order given (an alert's cancel button, listed first, on the left as on phones); stacked,
// each takes the full width, the cancel style set apart at the bottom.
Item {
    id: root
    property var buttons: []
    property var styles: []
    property bool stacked: false
    signal chosen(int index)

    implicitHeight: useColumn ? column.implicitHeight : row.implicitHeight
    // A row that does not fit is stacked.
    readonly property bool useColumn: stacked || row.implicitWidth > width
    readonly property var entries: (buttons ?? []).map((text, i) => ({
        text: text, index: i, style: styles[i] ?? "default", owner: root }))

    Row {
        id: row
        anchors.right: parent.right
        visible: !root.useColumn
        spacing: 8
        Repeater {
            model: root.entries
            delegate: DialogButton {
                flat: buttonStyle !== "positive"
            }
        }
    }

    Column {
        id: column
        width: parent.width
        visible: root.useColumn
        spacing: 6
        Repeater {
            model: root.useColumn ? root.entries : []
            delegate: DialogButton {
                width: parent ? parent.width : 0
                // The cancel choice sits apart below the others.
                topInset: buttonStyle === "cancel" && modelData.index > 0 ? 10 : 0
                topPadding: topInset + 10
                bottomPadding: 10
            }
        }
    }
}
