import QtQuick
import QtQuick.Controls

// The pop-up menu of a tool strip button: a column of entries beside the
// strip, level with its button.
Popup {
    id: quickMenu
    default property alias entries: entryColumn.data
    width: 55
    padding: 0
    // Escape reaches a menu only while it holds the focus; the window gives
    // it back to the picture when the menu closes.
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle {
        color: "#2C2C2C"
        radius: 8
        border.color: "#555555"
        border.width: 1
    }
    contentItem: Item {
        Column {
            id: entryColumn
            anchors.fill: parent
            anchors.margins: 5
            spacing: 5
        }
    }
    // Beside the strip, level with the button it belongs to.
    function openBeside(button) {
        x = -width - 5
        y = (button.height - height) / 2
        open()
    }
}
