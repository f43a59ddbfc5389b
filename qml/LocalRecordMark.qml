import QtQuick
import "RecordRules.js" as RecordRules

// The ground station's own recording on screen, apart from the pod's: a red
// dot, "本地录像", the time it has run and the size written, at the top left
// of the picture; after a recording stopped on its own, the reason in red
// until the next one starts or the operator clicks it away.
Item {
    id: mark

    required property var recorder
    // Dismissed by a click; a new failure shows again.
    property bool failureDismissed: false

    // "hh:mm:ss" of a duration in milliseconds.
    function elapsedText(ms) {
        var s = Math.floor(ms / 1000)
        function two(n) { return (n < 10 ? "0" : "") + n }
        return two(Math.floor(s / 3600)) + ":" + two(Math.floor(s / 60) % 60) + ":" + two(s % 60)
    }

    // Bytes as people read them: KB up to a megabyte, then MB, then GB.
    function sizeText(bytes) {
        if (bytes < 1024 * 1024)
            return (bytes / 1024).toFixed(0) + " KB"
        if (bytes < 1024 * 1024 * 1024)
            return (bytes / 1024 / 1024).toFixed(1) + " MB"
        return (bytes / 1024 / 1024 / 1024).toFixed(2) + " GB"
    }

    readonly property bool failureShown: !recorder.recording && recorder.failure !== 0 && !failureDismissed
    readonly property string failureText: qsTr("本地录像已停止：%1").arg(RecordRules.reasonText(recorder.failure))

    width: Math.max(running.visible ? running.implicitWidth : 0,
                    failed.visible ? failed.implicitWidth : 0) + 12
    height: 26
    visible: recorder.recording || failureShown

    Connections {
        target: mark.recorder
        function onFailureChanged() { mark.failureDismissed = false }
    }

    Rectangle {
        anchors.fill: parent
        radius: 4
        color: "#b0000000"
    }
    Row {
        id: running
        objectName: "localRecordRunning"
        visible: mark.recorder.recording
        anchors.centerIn: parent
        spacing: 6
        Rectangle {
            width: 10
            height: 10
            radius: 5
            color: "#e53935"
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            objectName: "localRecordText"
            color: "white"
            font.pixelSize: 13
            text: qsTr("本地录像") + "  " + mark.elapsedText(mark.recorder.elapsedMs)
                  + "  " + mark.sizeText(mark.recorder.bytes)
        }
    }
    Text {
        id: failed
        objectName: "localRecordFailure"
        visible: mark.failureShown
        anchors.centerIn: parent
        color: "#ff5252"
        font.pixelSize: 13
        font.bold: true
        text: mark.failureText
    }
    MouseArea {
        anchors.fill: parent
        enabled: mark.failureShown
        onClicked: mark.failureDismissed = true
    }
}
