import QtQuick

// What the pod reports of itself, at the top left while its link is open:
// its own recording (REC with the time since the pod's flag rose), its work
// mode and, when valid, the laser range. The strip's record button is the
// ground station's and stays apart.
Row {
    id: bar
    objectName: "podStateBar"

    required property var cMain

    // When the pod's recording flag rose (0: it is not recording).
    property double recordingSince: 0
    property int recordingSeconds: 0

    spacing: 6
    visible: cMain.isConnected

    function modeText(mode) {
        switch (mode) {
        case "Follow": return qsTr("跟随")
        case "Lock": return qsTr("锁定")
        case "Down": return qsTr("下视")
        }
        return ""
    }

    function elapsedText(seconds) {
        var m = Math.floor(seconds / 60), s = seconds % 60
        return (m < 10 ? "0" : "") + m + ":" + (s < 10 ? "0" : "") + s
    }

    function followRecording() {
        recordingSince = podRecording ? Date.now() : 0
        recordingSeconds = 0
    }

    readonly property bool podRecording: cMain.recording
    onPodRecordingChanged: followRecording()
    Component.onCompleted: followRecording()
    Timer {
        objectName: "podRecordTimer"
        interval: 1000
        repeat: true
        running: bar.recordingSince > 0
        onTriggered: bar.recordingSeconds = Math.floor((Date.now() - bar.recordingSince) / 1000)
    }

    component Badge: Rectangle {
        property alias text: label.text
        property alias textColor: label.color
        property alias labelName: label.objectName
        width: label.width + 12
        height: 22
        radius: 3
        color: "#ee1e1e1e"
        Text {
            id: label
            anchors.centerIn: parent
            font.pixelSize: 12
            font.bold: true
            color: "white"
        }
    }

    Badge {
        visible: bar.cMain.recording
        labelName: "podRecText"
        textColor: "#ff5252"
        text: "● REC " + bar.elapsedText(bar.recordingSeconds)
    }
    Badge {
        visible: text !== ""
        labelName: "podModeText"
        text: bar.modeText(bar.cMain.workMode)
    }
    Badge {
        visible: bar.cMain.laserdistance > 0
        labelName: "podRangeText"
        text: qsTr("测距 %1 m").arg(Number(bar.cMain.laserdistance).toFixed(1))
    }
}
