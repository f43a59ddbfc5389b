import QtQuick
import QtQuick.Controls

// A button of the drawer's pages: no padding, pixel size 12, and a flat
// background, since the style's own draws its shadow with a layer effect.
Button {
    id: button
    padding: 0
    topInset: 0
    bottomInset: 0
    font.pixelSize: 12
    // The style writes button texts in capitals.
    font.capitalization: Font.MixedCase
    focusPolicy: Qt.NoFocus
    background: Rectangle {
        radius: 2
        color: !button.enabled ? "#bdbdbd" : button.down ? "#c8c8c8" : "#e0e0e0"
        border.color: "#9e9e9e"
        border.width: 1
    }
}
