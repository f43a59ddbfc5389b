import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A switch of the drawer's pages, drawn at 70 % in a 30-pixel cell. Track
// and handle are plain rectangles: the style's handle casts its shadow with
// a layer effect.
Switch {
    id: toggle
    scale: 0.7
    Layout.preferredHeight: 30
    implicitHeight: 30
    implicitWidth: 50
    padding: 0
    focusPolicy: Qt.NoFocus
    indicator: Item {
        implicitWidth: 44
        implicitHeight: 30
        x: toggle.leftPadding
        y: (toggle.height - height) / 2
        Rectangle {
            width: parent.width
            height: 16
            radius: 8
            y: (parent.height - height) / 2
            color: toggle.checked ? "#90caf9" : "#bdbdbd"
        }
        Rectangle {
            width: 24
            height: 24
            radius: 12
            y: (parent.height - height) / 2
            x: toggle.checked ? parent.width - width : 0
            color: toggle.checked ? "#2196F3" : "#f5f5f5"
            border.color: "#9e9e9e"
            border.width: 1
        }
    }
    contentItem: Item {}
}
