import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Window
import Qt.labs.settings
import VideoRenderer

// The operator's window: the live video over the whole content area, the
// status line under it, and over the picture the connection box, the tool
// strip with its menus, the focus buttons, the telemetry box and the settings
// drawer. Keys, clicks, drags and the wheel on the picture steer the pod.
// The drawer finds this window's members by name (`mainWindow`, `statusText`,
// `errorTimer`, the four settings groups and the properties below).
ApplicationWindow {
    id: mainWindow
    width: 1080
    height: 720
    visible: true
    title: qsTr("TAVIKControl")
    flags: Qt.FramelessWindowHint | Qt.Window
    Material.accent: Material.Blue

    property string rtspUrl: ""
    property string oldDeviceIp: ""
    property int oldDevicePort: 2000
    property int oldBaudRate: 115200
    property int oldLanguageIndex: 0
    property bool isManuallyUpdating: false
    property string currentDirection: ""
    property int zoomspeed: 4
    property int movespeed: cMain.moveSpeed
    property int xspeed: 0
    property int yspeed: 0
    property bool showRecordStatus: false
    property bool isPodInfoValuesShow: false

    // The settings file, set by the program at start; the stream address
    // given on its command line, played instead of the file's for this run.
    property string configFile: "device_config.ini"
    property string streamOverride: ""

    // The pod's address when device_config.ini names none.
    property string defaultPodAddress: "192.168.1.10"

    // What the pointer handlers go by; bound to the video item.
    property bool videoPlaying: videoRenderer.playing
    property string videoStatus: videoRenderer.status

    // The pod model from the version text, "" while there is none; the
    // drawer's, so the strip and the drawer's pages always agree.
    readonly property string podModel: podControlDrawer.podModel
    readonly property bool showThermalTools: thermalToolsShownFor(podModel)
    readonly property bool quickMenuOpen: zoomMenu.visible || centerMenu.visible || modeMenu.visible
    readonly property bool pointerLive: pointerHandlersLive(videoPlaying, videoStatus, quickMenuOpen,
                                                            podControlDrawer.visible)
    readonly property bool wheelLive: wheelHandlerLive(videoPlaying, videoStatus, podControlDrawer.visible)

    // Counts changes of the controller's message, to tell a fresh link error
    // from an old one when the link drops.
    property int messageSerial: 0

    header: TitleBar {
        id: titleBar
        objectName: "titleBar"
        height: 20
        onCloseClicked: Qt.quit()
        onMinimizeClicked: mainWindow.showMinimized()
        onMaximizeClicked: mainWindow.showMaximized()
        onNormalClicked: mainWindow.showNormal()
    }

    // The groups of device_config.ini. They declare no properties, so they
    // write nothing of their own: every value is read and written by key.
    Settings { id: rtspSettings; fileName: mainWindow.configFile; category: "RTSP" }
    Settings { id: tcpSettings; fileName: mainWindow.configFile; category: "TCP" }
    Settings { id: comSettings; fileName: mainWindow.configFile; category: "COM" }
    Settings { id: generalSettings; fileName: mainWindow.configFile; category: "General" }
    // The INI format keeps a group named "General" as "[%General]", which is
    // what generalSettings writes; a file edited by hand may say "[General]",
    // whose keys the format reads as ungrouped.
    Settings { id: ungroupedSettings; fileName: mainWindow.configFile }

    // ---------------------------------------------------------------- rules

    function isEnglish() { return oldLanguageIndex !== 0 }

    // Picture-in-picture and palette: not on the pods without a thermal mix.
    function thermalToolsShownFor(model) {
        return model !== "" && ["KVN", "KV32", "KV25"].indexOf(model) < 0
    }

    function pointerHandlersLive(playing, status, menuOpen, drawerShown) {
        return playing && status.indexOf("重连") < 0 && !menuOpen && !drawerShown
    }

    function wheelHandlerLive(playing, status, drawerShown) {
        return playing && status.indexOf("重连") < 0 && !drawerShown
    }

    // The direction word of a displacement, y growing downwards.
    function getDirection(deltaX, deltaY) {
        var a = Math.atan2(deltaY, deltaX) * 180 / Math.PI
        if (a >= -22.5 && a < 22.5)
            return "right"
        if (a >= 22.5 && a < 67.5)
            return "rightdown"
        if (a >= 67.5 && a < 112.5)
            return "down"
        if (a >= 112.5 && a < 157.5)
            return "leftdown"
        if (a >= 157.5 || a < -157.5)
            return "left"
        if (a >= -157.5 && a < -112.5)
            return "leftup"
        if (a >= -112.5 && a < -67.5)
            return "up"
        if (a >= -67.5 && a < -22.5)
            return "rightup"
        return "stop"
    }

    // Per-axis speeds of a diagonal move: the longer axis at full speed, the
    // other in proportion, whole part kept.
    function dragSpeeds(tx, ty, speed) {
        var ax = Math.abs(tx), ay = Math.abs(ty)
        if (ax >= ay)
            return { x: speed, y: ax === 0 ? speed : Math.floor(speed * ay / ax) }
        return { x: Math.floor(speed * ax / ay), y: speed }
    }

    // A point of the content column as the pod's 0..255 picture coordinates.
    function picturePoint(x, y, width, height) {
        function scaled(v, size) {
            var s = Math.round(v / size * 255)
            return isNaN(s) ? 0 : Math.max(0, Math.min(255, s))
        }
        return { x: scaled(x, width), y: scaled(y, height) }
    }

    // A settings value as an integer within [min, max], else the fallback.
    function settingInt(value, fallback, min, max) {
        var n = NaN
        if (typeof value === "number")
            n = value
        else if (typeof value === "string" && /^\s*[+-]?\d+\s*$/.test(value))
            n = parseInt(value, 10)
        return Number.isInteger(n) && n >= min && n <= max ? n : fallback
    }

    // A settings value as a non-blank text, else the fallback.
    function settingText(value, fallback) {
        return typeof value === "string" && value.trim() !== "" ? value.trim() : fallback
    }

    // ---------------------------------------------------------- status line

    function postMessage(text, colour) {
        statusText.text = text
        if (colour !== undefined)
            statusText.color = colour
        errorTimer.start()
    }

    function showVideoState() {
        statusText.text = videoRenderer.status
        statusText.color = videoRenderer.playing ? "green" : "gray"
    }

    // A link that dropped while nobody was asking for it: unless some part of
    // the interface has said something meanwhile (the drawer does when the
    // operator disconnects), the line shows why, in red.
    function reportLinkLost(textAtDrop, serialAtDrop) {
        if (cMain.isConnected || statusText.text !== textAtDrop)
            return
        var reason = messageSerial !== serialAtDrop && cMain.message !== "" ? cMain.message
                                                                           : "吊舱连接已断开"
        postMessage(reason, "red")
    }

    // ------------------------------------------------------------- commands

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
        var p = picturePoint(x, y, contentColumn.width, contentColumn.height)
        sendPtzCommand(cMain.isTracking ? "track" : "moveto", p.x, p.y)
    }

    function dragMoved(tx, ty) {
        placeMarker(imagemovering, dragHandler.centroid.scenePressPosition.x + tx,
                    dragHandler.centroid.scenePressPosition.y + ty)
        var speeds = dragSpeeds(tx, ty, movespeed)
        xspeed = speeds.x
        yspeed = speeds.y
        if (Math.abs(tx) <= 10 && Math.abs(ty) <= 10)
            return
        var d = getDirection(tx, ty)
        if (d === currentDirection)
            return
        currentDirection = d
        if (d !== "stop")
            sendPtzCommand(d)
    }

    // The markers live in the content area, under the 20-pixel title bar.
    function placeMarker(marker, windowX, windowY) {
        marker.x = windowX - 10
        marker.y = windowY - 30
    }

    function applyUrl(newUrl) {
        isManuallyUpdating = true
        rtspUrl = newUrl
        if (videoRenderer.playing) {
            statusText.text = "URL已更新，重新连接中..."
            statusText.color = "orange"
            videoRenderer.stop()
            reconnectTimer.start()
        } else {
            postMessage("URL已更新", "green")
            isManuallyUpdating = false
        }
    }

    function toggleDrawer() {
        podControlDrawer.visible = !podControlDrawer.visible
        if (podControlDrawer.visible)
            podControlDrawer.forceActiveFocus()
        else
            videoRenderer.forceActiveFocus()
    }

    function readSettings() {
        rtspUrl = streamOverride !== "" ? streamOverride
                                        : settingText(rtspSettings.value("rtspIp"), "rtsp://" + defaultPodAddress + ":554/live0")
        oldDeviceIp = settingText(tcpSettings.value("deviceIp"), defaultPodAddress)
        oldDevicePort = settingInt(tcpSettings.value("devicePort"), 2000, 1, 65535)
        oldBaudRate = settingInt(comSettings.value("baudRate"), 115200, 9600, 921600)
        var language = generalSettings.value("languageIndex")
        if (language === undefined)
            language = ungroupedSettings.value("languageIndex")
        oldLanguageIndex = settingInt(language, 0, -2147483648, 2147483647)
    }

    Component.onCompleted: {
        readSettings()
        videoRenderer.forceActiveFocus()
        videoRenderer.play()
    }

    // --------------------------------------------------------------- timers

    Timer {
        id: errorTimer
        interval: 2000
        repeat: false
        onTriggered: mainWindow.showVideoState()
    }
    Timer {
        id: wheelStopTimer
        interval: 150
        repeat: false
        onTriggered: cMain.zoomStop()
    }
    Timer {
        id: reconnectTimer
        interval: 100
        repeat: false
        onTriggered: {
            if (!mainWindow.isManuallyUpdating)
                return
            videoRenderer.play()
            mainWindow.isManuallyUpdating = false
        }
    }

    Connections {
        target: videoRenderer
        function onErrorOccurred(error) { mainWindow.postMessage("错误: " + error, "red") }
        function onConnectionLost() {
            statusText.text = "连接丢失，重连中..."
            statusText.color = "orange"
        }
        function onConnectionRestored() {
            statusText.text = "连接恢复"
            statusText.color = "green"
        }
        function onPlayingChanged() {
            statusText.text = "状态: " + videoRenderer.status
            statusText.color = videoRenderer.playing ? "green" : "gray"
        }
    }

    Connections {
        target: cMain
        function onMessageChanged() { mainWindow.messageSerial++ }
        function onConnectionChanged(connected) {
            if (!connected)
                Qt.callLater(mainWindow.reportLinkLost, statusText.text, mainWindow.messageSerial)
        }
    }

    // ---------------------------------------------------- video and status

    ColumnLayout {
        id: contentColumn
        objectName: "contentColumn"
        anchors.fill: parent
        anchors.margins: 1
        spacing: 4

        VideoRenderer {
            id: videoRenderer
            objectName: "videoRenderer"
            Layout.fillWidth: true
            Layout.fillHeight: true
            source: mainWindow.rtspUrl
            autoReconnect: true
            reconnectInterval: 5000
            maxReconnectAttempts: 100
            focus: true

            Keys.onPressed: function (event) {
                if (event.isAutoRepeat)
                    return
                switch (event.key) {
                case Qt.Key_W: cMain.moveUp(cMain.moveSpeed); break
                case Qt.Key_S: cMain.moveDown(cMain.moveSpeed); break
                case Qt.Key_A: cMain.moveLeft(cMain.moveSpeed); break
                case Qt.Key_D: cMain.moveRight(cMain.moveSpeed); break
                case Qt.Key_Q: cMain.zoomOut(mainWindow.zoomspeed); break
                case Qt.Key_E: cMain.zoomIn(mainWindow.zoomspeed); break
                default: return
                }
                event.accepted = true
            }
            Keys.onReleased: function (event) {
                if (event.isAutoRepeat)
                    return
                switch (event.key) {
                case Qt.Key_W: case Qt.Key_S: case Qt.Key_A: case Qt.Key_D:
                    cMain.stopMove(); break
                case Qt.Key_Q: case Qt.Key_E:
                    cMain.zoomStop(); break
                default: return
                }
                event.accepted = true
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 20
            color: "#f0f0f0"
            radius: 2
            Text {
                id: statusText
                objectName: "statusLine"
                anchors.fill: parent
                anchors.margins: 3
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                font.pixelSize: 10
                text: videoRenderer.status
                color: videoRenderer.playing ? "green" : "gray"
            }
        }

        TapHandler {
            id: leftTap
            acceptedButtons: Qt.LeftButton
            enabled: mainWindow.pointerLive
            onTapped: function (eventPoint) {
                videoRenderer.forceActiveFocus()
                if (dragHandler.active)
                    return
                mainWindow.clickPicture(eventPoint.position.x, eventPoint.position.y)
            }
        }
        TapHandler {
            id: rightTap
            acceptedButtons: Qt.RightButton
            onTapped: {
                if (cMain.isTracking)
                    cMain.pointtrackstop()
            }
        }
        DragHandler {
            id: dragHandler
            target: null
            acceptedButtons: Qt.LeftButton
            enabled: mainWindow.pointerLive
            // Nothing beneath the picture holds the pointer; a drag that starts
            // on an overlay or a menu entry (which hold it) stays theirs.
            grabPermissions: PointerHandler.CanTakeOverFromHandlersOfDifferentType
                             | PointerHandler.ApprovesTakeOverByAnything
            onActiveChanged: {
                if (active) {
                    mainWindow.currentDirection = ""
                    var press = centroid.scenePressPosition
                    mainWindow.placeMarker(imagemovecircle, press.x, press.y)
                    mainWindow.placeMarker(imagemovering, press.x, press.y)
                    imagemovecircle.visible = true
                    imagemovering.visible = true
                } else {
                    imagemovecircle.visible = false
                    imagemovering.visible = false
                    mainWindow.sendPtzCommand("stop")
                    mainWindow.currentDirection = ""
                }
            }
            onTranslationChanged: {
                if (active)
                    mainWindow.dragMoved(translation.x, translation.y)
            }
        }
        WheelHandler {
            id: wheelHandler
            target: null
            acceptedDevices: PointerDevice.Mouse
            acceptedModifiers: Qt.NoModifier
            enabled: mainWindow.wheelLive
            onWheel: function (event) {
                wheelStopTimer.restart()
                if (event.angleDelta.y > 0)
                    cMain.zoomIn(mainWindow.zoomspeed)
                else if (event.angleDelta.y < 0)
                    cMain.zoomOut(mainWindow.zoomspeed)
                event.accepted = true
            }
        }
    }

    Image {
        id: imagemovecircle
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
        width: 20
        height: 20
        z: 999
        visible: false
        source: "qrc:/src/image/ring.png"
        smooth: true
        mipmap: true
    }

    // ------------------------------------------------------- connection box

    Rectangle {
        id: podSettings
        objectName: "podSettings"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 5
        // Wide enough for the English label too.
        width: Math.max(100, 8 + connectionRow.width + connectionRow.anchors.rightMargin)
        height: 40
        radius: 4
        color: "#80000000"
        z: 1

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton
        }
        Row {
            id: connectionRow
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Text {
                id: connectionLabel
                objectName: "connectionLabel"
                width: contentWidth
                height: 25
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: 12
                color: "green"
                text: mainWindow.isEnglish() ? (cMain.isConnected ? "Connected" : "Disconnected")
                                             : (cMain.isConnected ? "已连接" : "未连接")
            }
            Image {
                id: podSettingsButton
                objectName: "podSettingsButton"
                width: 25
                height: 25
                anchors.verticalCenter: parent.verticalCenter
                source: "qrc:/src/image/settings.png"
                MouseArea {
                    anchors.fill: parent
                    onClicked: mainWindow.toggleDrawer()
                }
            }
        }
    }

    // ------------------------------------------------------------ tool strip

    component StripButton: Rectangle {
        id: stripButton
        property alias iconSource: stripIcon.source
        readonly property int iconStatus: stripIcon.status
        property bool shown: true
        signal clicked()
        width: parent ? parent.width : 52
        height: shown ? 40 : 0
        visible: shown
        color: "transparent"
        radius: 4
        Image {
            id: stripIcon
            anchors.centerIn: parent
            width: 24
            height: 24
        }
        MouseArea {
            anchors.fill: parent
            onClicked: stripButton.clicked()
        }
    }

    component QuickMenu: Popup {
        id: quickMenu
        default property alias entries: entryColumn.data
        width: 55
        padding: 0
        // Escape reaches a menu only while it holds the focus; the picture
        // takes it back when the menu closes.
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: {
            if (!podControlDrawer.visible)
                videoRenderer.forceActiveFocus()
        }
        background: Rectangle {
            color: "#2C2C2C"
            radius: 8
            border.color: "#555555"
            border.width: 1
        }
        contentItem: Item {
            Column {
                id: entryColumn
                anchors.fill: parent
                anchors.margins: 5
                spacing: 5
            }
        }
        // Beside the strip, level with the button it belongs to.
        function openBeside(button) {
            x = -width - 5
            y = (button.height - height) / 2
            open()
        }
    }

    component MenuEntry: Rectangle {
        id: menuEntry
        property alias iconSource: entryIcon.source
        signal clicked()
        signal pressed()
        signal released()
        width: parent ? parent.width : 45
        height: 35
        color: "transparent"
        radius: 4
        Image {
            id: entryIcon
            anchors.centerIn: parent
            width: 24
            height: 24
        }
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            onClicked: menuEntry.clicked()
            onPressed: menuEntry.pressed()
            onReleased: menuEntry.released()
        }
    }

    // The strip's actions; without a link each of them does nothing at all.
    function takePhoto() {
        if (!cMain.isConnected)
            return
        cMain.takePhoto()
        postMessage("拍照功能已触发", "orange")
    }

    function toggleRecord() {
        if (!cMain.isConnected)
            return
        if (!showRecordStatus) {
            cMain.startRecord()
            postMessage("开始录像", "orange")
        } else {
            cMain.stopRecord()
            postMessage("停止录像", "orange")
        }
        showRecordStatus = !showRecordStatus
    }

    // One menu entry: the call, its message in the colour shown, the menu closed.
    function menuAction(menu, call, message) {
        if (!cMain.isConnected)
            return
        call()
        postMessage(message)
        menu.close()
    }

    function zoomPress(zoomIn) {
        if (!cMain.isConnected)
            return
        if (zoomIn)
            cMain.zoomIn(zoomspeed)
        else
            cMain.zoomOut(zoomspeed)
    }

    function linkedCall(call) {
        if (cMain.isConnected)
            call()
    }

    Rectangle {
        id: podControlsTools
        objectName: "podControlsTools"
        anchors.right: parent.right
        anchors.rightMargin: 5
        anchors.verticalCenter: parent.verticalCenter
        width: 60
        height: toolColumn.buttonHeights + 8 * 7
        color: "#2C2C2C"
        radius: 8
        z: 1

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton
        }

        Column {
            id: toolColumn
            anchors.fill: parent
            anchors.margins: 4
            spacing: 8
            readonly property int buttonHeights: photoButton.height + recordButton.height + hzhButton.height
                                                 + wcButton.height + zoomButton.height + centerButton.height
                                                 + modeButton.height

            StripButton {
                id: photoButton
                objectName: "tool_photo"
                iconSource: "qrc:/src/image/photo.png"
                onClicked: mainWindow.takePhoto()
            }
            StripButton {
                id: recordButton
                objectName: "tool_record"
                iconSource: mainWindow.showRecordStatus ? "qrc:/src/image/pause-solid.svg"
                                                        : "qrc:/src/image/record.png"
                onClicked: mainWindow.toggleRecord()
            }
            StripButton {
                id: hzhButton
                objectName: "tool_hzh"
                shown: mainWindow.showThermalTools
                iconSource: "qrc:/src/image/hzh.png"
                onClicked: hzhMenu.openBeside(hzhButton)
                QuickMenu {
                    id: hzhMenu
                    objectName: "hzhMenu"
                    height: 170
                    MenuEntry {
                        objectName: "hzhMenu_0"
                        iconSource: "qrc:/src/image/hzh0.png"
                        onClicked: mainWindow.menuAction(hzhMenu, function () { cMain.setHZH(0) }, "可见光嵌入热成像")
                    }
                    MenuEntry {
                        objectName: "hzhMenu_1"
                        iconSource: "qrc:/src/image/hzh1.png"
                        onClicked: mainWindow.menuAction(hzhMenu, function () { cMain.setHZH(1) }, "热成像嵌入可见光")
                    }
                    MenuEntry {
                        objectName: "hzhMenu_2"
                        iconSource: "qrc:/src/image/hzh2.png"
                        onClicked: mainWindow.menuAction(hzhMenu, function () { cMain.setHZH(2) }, "可见光")
                    }
                    MenuEntry {
                        objectName: "hzhMenu_3"
                        iconSource: "qrc:/src/image/hzh3.png"
                        onClicked: mainWindow.menuAction(hzhMenu, function () { cMain.setHZH(3) }, "热成像")
                    }
                }
            }
            StripButton {
                id: wcButton
                objectName: "tool_wc"
                shown: mainWindow.showThermalTools
                iconSource: "qrc:/src/image/wc.png"
                onClicked: wcMenu.openBeside(wcButton)
                QuickMenu {
                    id: wcMenu
                    objectName: "wcMenu"
                    height: 130
                    MenuEntry {
                        objectName: "wcMenu_0"
                        iconSource: "qrc:/src/image/wc0.png"
                        onClicked: mainWindow.menuAction(wcMenu, function () { cMain.setWC(0) }, "白热")
                    }
                    MenuEntry {
                        objectName: "wcMenu_1"
                        iconSource: "qrc:/src/image/wc1.png"
                        onClicked: mainWindow.menuAction(wcMenu, function () { cMain.setWC(1) }, "黑热")
                    }
                    MenuEntry {
                        objectName: "wcMenu_2"
                        iconSource: "qrc:/src/image/wc2.png"
                        onClicked: mainWindow.menuAction(wcMenu, function () { cMain.setWC(2) }, "彩热")
                    }
                }
            }
            StripButton {
                id: zoomButton
                objectName: "tool_zoom"
                iconSource: "qrc:/src/image/zoom_bg.png"
                onClicked: zoomMenu.openBeside(zoomButton)
                Text {
                    objectName: "zoomText"
                    anchors.centerIn: parent
                    font.pixelSize: 16
                    font.bold: true
                    color: "#FFFFFF"
                    text: "X" + Math.round(cMain.zoomint)
                }
                QuickMenu {
                    id: zoomMenu
                    objectName: "zoomMenu"
                    height: 85
                    MenuEntry {
                        objectName: "zoomMenu_in"
                        iconSource: "qrc:/src/image/zoom_in.png"
                        onPressed: mainWindow.zoomPress(true)
                        onReleased: mainWindow.linkedCall(function () { cMain.zoomStop() })
                    }
                    MenuEntry {
                        objectName: "zoomMenu_out"
                        iconSource: "qrc:/src/image/zoom_out.png"
                        onPressed: mainWindow.zoomPress(false)
                        onReleased: mainWindow.linkedCall(function () { cMain.zoomStop() })
                    }
                }
            }
            StripButton {
                id: centerButton
                objectName: "tool_center"
                iconSource: "qrc:/src/image/one_click_center.png"
                onClicked: centerMenu.openBeside(centerButton)
                QuickMenu {
                    id: centerMenu
                    objectName: "centerMenu"
                    height: 85
                    MenuEntry {
                        objectName: "centerMenu_0"
                        iconSource: "qrc:/src/image/one_click_center.png"
                        onClicked: mainWindow.menuAction(centerMenu, function () { cMain.oneKeyCenter() }, "一键回中")
                    }
                    MenuEntry {
                        objectName: "centerMenu_1"
                        iconSource: "qrc:/src/image/one_click_down.png"
                        onClicked: mainWindow.menuAction(centerMenu, function () { cMain.oneKeyDown() }, "一键向下")
                    }
                }
            }
            StripButton {
                id: modeButton
                objectName: "tool_mode"
                iconSource: "qrc:/src/image/mode_button.png"
                onClicked: modeMenu.openBeside(modeButton)
                QuickMenu {
                    id: modeMenu
                    objectName: "modeMenu"
                    height: 130
                    MenuEntry {
                        objectName: "modeMenu_0"
                        iconSource: "qrc:/src/image/heading_follow.png"
                        onClicked: mainWindow.menuAction(modeMenu, function () { cMain.modeYawFollow() }, "航向跟随模式")
                    }
                    MenuEntry {
                        objectName: "modeMenu_1"
                        iconSource: "qrc:/src/image/heading_lock.png"
                        onClicked: mainWindow.menuAction(modeMenu, function () { cMain.modeYawLock() }, "航向锁定模式")
                    }
                    MenuEntry {
                        objectName: "modeMenu_2"
                        iconSource: "qrc:/src/image/fpv_mode.png"
                        onClicked: mainWindow.menuAction(modeMenu, function () { cMain.modeFPV() }, "FPV模式")
                    }
                }
            }
        }
    }

    // ------------------------------------------------------------- overlays

    component FocusButton: Button {
        id: focusButton
        property alias iconSource: focusIcon.source
        width: 50
        height: 50
        padding: 0
        focusPolicy: Qt.NoFocus
        background: Rectangle {
            color: "transparent"
            radius: 10
        }
        contentItem: Item {
            Image {
                id: focusIcon
                anchors.centerIn: parent
                width: 20
                height: 20
                fillMode: Image.Stretch
                smooth: true
                mipmap: true
            }
        }
    }

    Rectangle {
        id: manualfocusbuttons
        objectName: "manualfocusbuttons"
        anchors.top: parent.top
        anchors.topMargin: 150
        anchors.left: parent.left
        anchors.leftMargin: 10
        width: 50
        height: 100
        radius: 10
        color: "#8C000000"
        z: 999
        visible: cMain.isManualFocus

        Column {
            anchors.centerIn: parent
            spacing: 2
            FocusButton {
                objectName: "focusNearButton"
                iconSource: "qrc:/src/image/plus.png"
                onPressed: mainWindow.linkedCall(function () { cMain.manualFocusNear() })
                onReleased: mainWindow.linkedCall(function () { cMain.manualFocusStop() })
            }
            FocusButton {
                objectName: "focusFarButton"
                iconSource: "qrc:/src/image/minus.png"
                onPressed: mainWindow.linkedCall(function () { cMain.manualFocusFar() })
                onReleased: mainWindow.linkedCall(function () { cMain.manualFocusStop() })
            }
        }
    }

    component InfoLabel: Text {
        font.pixelSize: 12
        color: "#aaaaaa"
    }
    component InfoValue: Text {
        font.pixelSize: 12
        leftPadding: 3
        color: "white"
        Layout.fillWidth: true
    }

    Rectangle {
        id: podInfoBox
        objectName: "podInfoBox"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 25
        anchors.horizontalCenter: parent.horizontalCenter
        width: 400
        height: 80
        radius: 5
        color: "#8C000000"
        visible: mainWindow.isPodInfoValuesShow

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

            InfoLabel { text: "Yaw:" }
            InfoValue { objectName: "podInfo_yaw"; text: cMain.yaw.toFixed(1) }
            InfoLabel { text: "Pitch:" }
            InfoValue { objectName: "podInfo_pitch"; text: cMain.pitch.toFixed(1) }
            InfoLabel { text: "Roll:" }
            InfoValue { objectName: "podInfo_roll"; text: cMain.roll.toFixed(1) }
            InfoLabel { text: "Lat:" }
            InfoValue { objectName: "podInfo_lat"; text: cMain.targetLatitude.toFixed(6) }
            InfoLabel { text: "Lon:" }
            InfoValue { objectName: "podInfo_lon"; text: cMain.targetLongitude.toFixed(6) }
            InfoLabel { text: "Alt:" }
            InfoValue { objectName: "podInfo_alt"; text: Number(cMain.targetAltitude).toFixed(1) }
        }
    }

    // ---------------------------------------------------------------- drawer

    PodControlDrawer {
        id: podControlDrawer
        objectName: "podControlDrawer"
        anchors.right: parent.right
        anchors.rightMargin: 5
        anchors.top: podSettings.bottom
        anchors.topMargin: 5
        anchors.bottom: podControlsTools.bottom
        z: 1
        onUrlChanged: function (newUrl) { mainWindow.applyUrl(newUrl) }
        onPageChanged: function (page) { console.debug("drawer page", page) }
    }
}
