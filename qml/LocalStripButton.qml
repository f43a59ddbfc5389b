import QtQuick
import QtQuick.Controls

// A tool strip button for the ground station's own recording or snapshot,
// told apart from the pod's buttons by its caption under the glyph: a red
// dot to record, a red square while recording, the camera for a snapshot.
Rectangle {
    id: button

    // "record" or "snapshot".
    required property string kind
    property bool active: false
    signal clicked()

    width: parent ? parent.width : 52
    height: 40
    color: button.active ? "#5a1e1e" : "transparent"
    radius: 4

    Rectangle {
        objectName: "localGlyph"
        visible: button.kind === "record"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 5
        width: 18
        height: 18
        radius: button.active ? 3 : 9
        color: "#e53935"
        border.color: "white"
        border.width: 2
    }
    Image {
        visible: button.kind === "snapshot"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 4
        width: 20
        height: 20
        source: "qrc:/src/image/photo.png"
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 1
        text: qsTr("本地")
        color: "white"
        font.pixelSize: 10
    }
    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
    // Its full name, left of the strip so it covers no other button.
    ToolTip {
        visible: pointer.containsMouse
        delay: 500
        x: -implicitWidth - 6
        y: (button.height - implicitHeight) / 2
        text: button.kind === "record" ? qsTr("本地录像") : qsTr("本地拍照")
    }
}
