import QtQuick

// W A S D move the pod and Q E zoom while held. Under load X11's
// auto-repeat can arrive as a real release and press: a release followed
// within autoRepeatGapMs by a press of the same key is taken as such, so a
// key held is one move on its press and one stop on its real release.
QtObject {
    id: keys

    required property var cMain
    required property int zoomspeed

    // A release is final once no press of its key follows for this long.
    readonly property int autoRepeatGapMs: 50
    // The key whose release waits out the gap (0: none).
    property int releasedKey: 0

    readonly property Timer releaseTimer: Timer {
        objectName: "keyReleaseTimer"
        interval: keys.autoRepeatGapMs
        repeat: false
        onTriggered: keys.finishRelease()
    }

    function isSteering(key) {
        return [Qt.Key_W, Qt.Key_S, Qt.Key_A, Qt.Key_D, Qt.Key_Q, Qt.Key_E].indexOf(key) >= 0
    }

    // True when the key is one of the steering keys (the event is taken).
    function press(key) {
        if (!isSteering(key))
            return false
        if (releaseTimer.running && releasedKey === key) {
            releaseTimer.stop() // auto-repeat: the key is still held
            releasedKey = 0
            return true
        }
        if (releaseTimer.running) {
            releaseTimer.stop()
            finishRelease()
        }
        switch (key) {
        case Qt.Key_W: cMain.moveUp(cMain.moveSpeed); break
        case Qt.Key_S: cMain.moveDown(cMain.moveSpeed); break
        case Qt.Key_A: cMain.moveLeft(cMain.moveSpeed); break
        case Qt.Key_D: cMain.moveRight(cMain.moveSpeed); break
        case Qt.Key_Q: cMain.zoomOut(zoomspeed); break
        case Qt.Key_E: cMain.zoomIn(zoomspeed); break
        }
        return true
    }

    function release(key) {
        if (!isSteering(key))
            return false
        if (releaseTimer.running && releasedKey !== key) {
            releaseTimer.stop()
            finishRelease()
        }
        releasedKey = key
        releaseTimer.restart()
        return true
    }

    function finishRelease() {
        var key = releasedKey
        releasedKey = 0
        if (key === Qt.Key_Q || key === Qt.Key_E)
            cMain.zoomStop()
        else if (key !== 0)
            cMain.stopMove()
    }
}
