import QtQuick
import QtQuick.Layouts

// The telemetry box at the foot of the picture: the pod's attitude and the
// target's position as the controller last decoded them; greyed, with their
// age, while no telemetry arrives.
Rectangle {
    id: telemetryBox
    objectName: "podInfoBox"

    required property var cMain
    readonly property bool stale: cMain.telemetryStale === true

    width: 400
    height: 80
    radius: 5
    color: "#8C000000"

    component InfoLabel: Text {
        font.pixelSize: 12
        color: "#aaaaaa"
    }
    component InfoValue: Text {
        font.pixelSize: 12
        leftPadding: 3
        color: telemetryBox.stale ? "#777777" : "white"
        Layout.fillWidth: true
    }

    Text {
        objectName: "podInfo_age"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 2
        anchors.rightMargin: 8
        visible: telemetryBox.stale
        font.pixelSize: 11
        color: "#ffb300"
        text: telemetryBox.cMain.telemetryAge >= 0 ? qsTr("%1 秒前").arg(telemetryBox.cMain.telemetryAge)
                                                   : qsTr("无遥测")
    }

    GridLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 15
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        columns: 6
        rowSpacing: 15
        columnSpacing: 1

        InfoLabel { text: qsTr("Yaw:") }
        InfoValue { objectName: "podInfo_yaw"; text: telemetryBox.cMain.yaw.toFixed(1) }
        InfoLabel { text: qsTr("Pitch:") }
        InfoValue { objectName: "podInfo_pitch"; text: telemetryBox.cMain.pitch.toFixed(1) }
        InfoLabel { text: qsTr("Roll:") }
        InfoValue { objectName: "podInfo_roll"; text: telemetryBox.cMain.roll.toFixed(1) }
        InfoLabel { text: qsTr("Lat:") }
        InfoValue { objectName: "podInfo_lat"; text: telemetryBox.cMain.targetLatitude.toFixed(6) }
        InfoLabel { text: qsTr("Lon:") }
        InfoValue { objectName: "podInfo_lon"; text: telemetryBox.cMain.targetLongitude.toFixed(6) }
        InfoLabel { text: qsTr("Alt:") }
        InfoValue { objectName: "podInfo_alt"; text: Number(telemetryBox.cMain.targetAltitude).toFixed(1) }
    }
}
