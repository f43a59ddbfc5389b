import QtQuick
import QtQuick.Controls

// A button of the drawer's pages: no padding, pixel size 12, and a flat
// background, since the style's own draws its shadow with a layer effect.
// A long English text shrinks to fit instead of touching the edges.
Button {
    id: button
    padding: 0
    topInset: 0
    bottomInset: 0
    font.pixelSize: 12
    // The style writes button texts in capitals.
    font.capitalization: Font.MixedCase
    focusPolicy: Qt.NoFocus
    contentItem: Text {
        text: button.text
        font: button.font
        color: button.enabled ? "black" : "#616161"
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 9
        leftPadding: 3
        rightPadding: 3
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: 2
        color: !button.enabled ? "#d6d6d6" : button.down ? "#c8c8c8" : "#e0e0e0"
        border.color: "#9e9e9e"
        border.width: 1
    }
}
