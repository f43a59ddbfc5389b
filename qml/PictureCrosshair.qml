import QtQuick

// Over the picture: a crosshair at its centre (the drawer switches it) and,
// while point tracking is on, a mark saying that a click tracks a target.
Item {
    id: root

    // The painted picture, in the parent's coordinates.
    required property rect area
    required property bool showCross
    required property bool tracking

    x: area.x
    y: area.y
    width: area.width
    height: area.height

    readonly property color ink: tracking ? "#ff5252" : "#3ddc5a"

    Repeater {
        model: root.showCross ? [{ w: 28, h: 2 }, { w: 2, h: 28 }] : []
        delegate: Rectangle {
            required property var modelData
            x: (root.width - modelData.w) / 2
            y: (root.height - modelData.h) / 2
            width: modelData.w
            height: modelData.h
            color: root.ink
        }
    }

    Rectangle {
        objectName: "trackingMark"
        visible: root.tracking
        x: 8
        y: 8
        width: trackingText.width + 12
        height: 22
        radius: 3
        color: "#ee1e1e1e"
        border.color: root.ink
        Text {
            id: trackingText
            anchors.centerIn: parent
            font.pixelSize: 12
            font.bold: true
            color: root.ink
            text: qsTr("指点跟踪：点击即跟踪")
        }
    }
}
