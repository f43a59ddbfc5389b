import QtQuick
import "PictureRules.js" as PictureRules

// The pointer on the picture (and the status line under it): a left click
// points the pod there (or at a target to track), a drag moves it in one of
// eight directions until released, a right click stops tracking and the
// wheel zooms, stopping 150 ms after the last turn. During a drag two
// markers show where it started and where the pointer is.
Item {
    id: input
    objectName: "pictureInput"

    required property var cMain
    // Whether clicks and drags, and the wheel, steer the pod now.
    required property bool pointerLive
    required property bool wheelLive
    required property int zoomspeed
    // The item the drag markers are drawn on, over everything else.
    required property Item markerLayer
    // Where the picture is painted, in this item's coordinates: clicks and
    // drags count only on it.
    required property rect pictureArea

    property int movespeed: cMain.moveSpeed
    property string currentDirection: ""
    property int xspeed: 0
    property int yspeed: 0
    // The drag under way started off the picture and steers nothing.
    property bool dragIgnored: false

    // A press on the picture: the keys belong to it again.
    signal pictureTapped()

    function sendPtzCommand(command, param1, param2) {
        console.log("sendPtzCommand", command, param1, param2)
        if (!cMain.isConnected) {
            console.warn("pod not connected, dropped:", command)
            return
        }
        var both = param1 !== undefined && param2 !== undefined
        switch (command) {
        case "moveto": if (both) cMain.pointmoveto(param1, param2); break
        case "track": if (both) cMain.pointtrack(param1, param2); break
        case "up": cMain.moveUp(movespeed); break
        case "down": cMain.moveDown(movespeed); break
        case "left": cMain.moveLeft(movespeed); break
        case "right": cMain.moveRight(movespeed); break
        case "leftup": cMain.moveLeftUp(xspeed, yspeed); break
        case "leftdown": cMain.moveLeftDown(xspeed, yspeed); break
        case "rightup": cMain.moveRightUp(xspeed, yspeed); break
        case "rightdown": cMain.moveRightDown(xspeed, yspeed); break
        case "stop": cMain.stopMove(); break
        default: break
        }
    }

    function clickPicture(x, y) {
        var p = PictureRules.picturePoint(x, y, pictureArea)
        if (p === null)
            return
        sendPtzCommand(cMain.isTracking ? "track" : "moveto", p.x, p.y)
    }

    function dragMoved(tx, ty) {
        if (dragIgnored)
            return
        var press = dragHandler.centroid.scenePressPosition
        placeMarker(imagemovering, press.x + tx, press.y + ty)
        var speeds = PictureRules.dragSpeeds(tx, ty, movespeed)
        xspeed = speeds.x
        yspeed = speeds.y
        if (Math.abs(tx) <= 10 && Math.abs(ty) <= 10)
            return
        var d = PictureRules.getDirection(tx, ty)
        if (d === currentDirection)
            return
        currentDirection = d
        if (d !== "stop")
            sendPtzCommand(d)
    }

    // Centred on a point of the window.
    function placeMarker(marker, sceneX, sceneY) {
        var p = markerLayer.mapFromItem(null, sceneX, sceneY)
        marker.x = p.x - 10
        marker.y = p.y - 10
    }

    function dragStarted() {
        currentDirection = ""
        var press = dragHandler.centroid.scenePressPosition
        var local = input.mapFromItem(null, press.x, press.y)
        dragIgnored = !PictureRules.onPicture(local.x, local.y, pictureArea)
        if (dragIgnored)
            return
        placeMarker(imagemovecircle, press.x, press.y)
        placeMarker(imagemovering, press.x, press.y)
        imagemovecircle.visible = true
        imagemovering.visible = true
    }

    function dragEnded() {
        if (dragIgnored) {
            dragIgnored = false
            return
        }
        imagemovecircle.visible = false
        imagemovering.visible = false
        sendPtzCommand("stop")
        currentDirection = ""
    }

    Timer {
        id: wheelStopTimer
        objectName: "wheelStopTimer"
        interval: 150
        repeat: false
        onTriggered: input.cMain.zoomStop()
    }

    TapHandler {
        id: leftTap
        acceptedButtons: Qt.LeftButton
        enabled: input.pointerLive
        onTapped: function (eventPoint) {
            input.pictureTapped()
            if (dragHandler.active)
                return
            input.clickPicture(eventPoint.position.x, eventPoint.position.y)
        }
    }
    TapHandler {
        id: rightTap
        acceptedButtons: Qt.RightButton
        onTapped: {
            if (input.cMain.isTracking)
                input.cMain.pointtrackstop()
        }
    }
    DragHandler {
        id: dragHandler
        target: null
        acceptedButtons: Qt.LeftButton
        enabled: input.pointerLive
        // Nothing beneath the picture holds the pointer; a drag that starts
        // on an overlay or a menu entry (which hold it) stays theirs.
        grabPermissions: PointerHandler.CanTakeOverFromHandlersOfDifferentType
                         | PointerHandler.ApprovesTakeOverByAnything
        onActiveChanged: active ? input.dragStarted() : input.dragEnded()
        onTranslationChanged: {
            if (active)
                input.dragMoved(translation.x, translation.y)
        }
    }
    WheelHandler {
        id: wheelHandler
        target: null
        acceptedDevices: PointerDevice.Mouse
        acceptedModifiers: Qt.NoModifier
        enabled: input.wheelLive
        onWheel: function (event) {
            wheelStopTimer.restart()
            if (event.angleDelta.y > 0)
                input.cMain.zoomIn(input.zoomspeed)
            else if (event.angleDelta.y < 0)
                input.cMain.zoomOut(input.zoomspeed)
            event.accepted = true
        }
    }

    Image {
        id: imagemovecircle
        parent: input.markerLayer
        width: 20
        height: 20
        z: 999
        visible: false
        source: "qrc:/src/image/circle.png"
        smooth: true
        mipmap: true
    }
    Image {
        id: imagemovering
        parent: input.markerLayer
        width: 20
        height: 20
        z: 999
        visible: false
        source: "qrc:/src/image/ring.png"
        smooth: true
        mipmap: true
    }
}
