import QtQuick
import QtQuick.Controls.Basic

// One dialog button, from an entry {text, index, style, owner}: a tap calls owner.chosen(index).
// "positive" is drawn highlighted, "cancel" and "default" plain.
Button {
    required property var modelData
    readonly property string buttonStyle: modelData.style
    objectName: "dialogButton:" + modelData.index
    text: modelData.text
    highlighted: buttonStyle === "positive"
    font.family: "RobotoRegular"
    font.bold: buttonStyle === "positive"
    font.capitalization: Font.MixedCase
    onClicked: modelData.owner.chosen(modelData.index)
}
