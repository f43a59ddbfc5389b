import QtQuick
import QtQuick.Layouts

// One axis reading as a bar from the centre: right of the centre line for
// positive values, left for negative ones, full at ±1.
Rectangle {
    id: bar
    property real value: 0
    readonly property real clamped: Math.max(-1, Math.min(1, value || 0))
    Layout.preferredWidth: 60
    Layout.preferredHeight: 10
    implicitWidth: 60
    implicitHeight: 10
    radius: 2
    color: "#424242"

    Rectangle {
        objectName: "fill"
        y: 1
        height: bar.height - 2
        width: Math.abs(bar.clamped) * bar.width / 2
        x: bar.clamped >= 0 ? bar.width / 2 : bar.width / 2 - width
        color: "#4CAF50"
    }
    Rectangle {
        x: bar.width / 2 - 0.5
        width: 1
        height: bar.height
        color: "white"
    }
}
