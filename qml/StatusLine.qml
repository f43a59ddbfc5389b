import QtQuick

// The status line under the picture. post() shows a message that reverts to
// the video's state two seconds after the first of a burst; show() shows a
// text that stays until the next one. Every document that tells the operator
// something in passing does it through here. A text given as a function
// (`() => qsTr(...)`) is bound, so it follows a language switch at once.
Rectangle {
    id: statusLine

    // What the line falls back to.
    required property string videoStatus
    required property bool videoPlaying
    readonly property alias text: statusText.text
    readonly property alias textColor: statusText.color
    // The revert timer, for tests that check its interval.
    readonly property alias revertTimer: errorTimer

    // `colour` undefined keeps the colour shown.
    function post(text, colour) {
        show(text, colour)
        errorTimer.start()
    }

    function show(text, colour) {
        statusText.text = typeof text === "function" ? Qt.binding(text) : text
        if (colour !== undefined)
            statusText.color = colour
    }

    function showVideoState() {
        statusText.text = videoStatus
        statusText.color = videoPlaying ? "green" : "gray"
    }

    color: "#f0f0f0"
    radius: 2

    Timer {
        id: errorTimer
        objectName: "errorTimer"
        interval: 2000
        repeat: false
        onTriggered: statusLine.showVideoState()
    }

    Text {
        id: statusText
        objectName: "statusLine"
        anchors.fill: parent
        anchors.margins: 3
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        font.pixelSize: 10
        text: statusLine.videoStatus
        color: statusLine.videoPlaying ? "green" : "gray"
    }
}
