import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Window
import VideoRenderer
import LocalRecording
import "PictureRules.js" as PictureRules

// The operator's window: the live video over the whole content area, the
// status line under it, and over the picture the connection box, the tool
// strip, the focus buttons, the telemetry box and the settings drawer. Keys
// on the picture steer the pod; the pointer does through PictureInput. Each
// part is a document of its own and gets what it works with as properties.
ApplicationWindow {
    id: mainWindow
    width: 1080
    height: 720
    visible: true
    title: qsTr("TAVIKControl")
    flags: Qt.FramelessWindowHint | Qt.Window
    Material.accent: Material.Blue

    // The controller: the pod link, its commands and what the pod reports.
    required property var cMain
    // The gamepad (GamepadController), null where the program has none; it
    // holds the gimbal still while the drawer is open.
    property var gamepad: null
    Binding {
        target: mainWindow.gamepad
        when: mainWindow.gamepad !== null
        property: "drawerOpen"
        value: podControlDrawer.visible
    }

    // The owner of the settings file (DeviceConfig).
    required property var deviceConfig

    // The window's values of device_config.ini, read at start.
    readonly property SettingsFile settingsFile: SettingsFile { deviceConfig: mainWindow.deviceConfig }
    // The stream address given on the command line, played instead of the
    // file's for this run.
    property alias streamOverride: mainWindow.settingsFile.streamOverride
    property alias rtspUrl: mainWindow.settingsFile.rtspUrl
    property alias oldDeviceIp: mainWindow.settingsFile.oldDeviceIp
    property alias oldDevicePort: mainWindow.settingsFile.oldDevicePort
    property alias oldBaudRate: mainWindow.settingsFile.oldBaudRate
    property alias oldLanguageIndex: mainWindow.settingsFile.oldLanguageIndex

    property bool isManuallyUpdating: false
    property int zoomspeed: 4
    property alias showRecordStatus: podControlsTools.showRecordStatus
    property bool isPodInfoValuesShow: false
    // Where local recordings and snapshots go (the settings owner says;
    // without one, the recorder's default).
    readonly property string recordFolder: deviceConfig ? deviceConfig.recordFolder : ""
    readonly property alias localRecorder: localRecorder

    // What the pointer handlers go by; bound to the video item.
    property bool videoPlaying: videoRenderer.playing
    property int videoState: videoRenderer.state
    readonly property bool videoSteady: videoState === VideoRenderer.Playing

    // Picture-in-picture and palette: only on pods with a thermal mix.
    readonly property bool showThermalTools: cMain.podCapabilities.thermalMix === true
    readonly property bool pointerLive: PictureRules.pointerHandlersLive(videoPlaying, videoSteady,
                                                                         podControlsTools.quickMenuOpen,
                                                                         podControlDrawer.visible)
    readonly property bool wheelLive: PictureRules.wheelHandlerLive(videoPlaying, videoSteady, podControlDrawer.visible)

    // Counts changes of the controller's message, to tell a fresh link error
    // from an old one when the link drops.
    property int messageSerial: 0

    // The interface's languages (InterfaceLanguage), null where the program
    // gives none: then Chinese and English.
    property var languages: null
    readonly property var languageCodes: languages ? languages.languages : ["zh_CN", "en"]
    readonly property var languageNames: languages ? languages.names : ["中文", "English"]

    // The settings file's index in the language list; any index the list
    // does not have is English, as the file has always meant.
    function showLanguage() {
        var index = oldLanguageIndex
        Qt.uiLanguage = index >= 0 && index < languageCodes.length ? languageCodes[index] : "en"
    }
    onOldLanguageIndexChanged: showLanguage()

    header: TitleBar {
        id: titleBar
        objectName: "titleBar"
        height: 20
        onMoveRequested: mainWindow.startSystemMove()
        onCloseClicked: Qt.quit()
        onMinimizeClicked: mainWindow.showMinimized()
        onMaximizeClicked: mainWindow.showMaximized()
        onNormalClicked: mainWindow.showNormal()
    }

    // A link that dropped while nobody was asking for it: unless some part of
    // the interface has said something meanwhile (the drawer does when the
    // operator disconnects), the line shows why, in red.
    function reportLinkLost(textAtDrop, serialAtDrop) {
        if (cMain.isConnected || statusLine.text !== textAtDrop)
            return
        var reason = messageSerial !== serialAtDrop && cMain.message !== "" ? cMain.message
                                                                           : qsTr("吊舱连接已断开")
        statusLine.post(reason, "red")
    }

    function applyUrl(newUrl) {
        isManuallyUpdating = true
        rtspUrl = newUrl
        if (videoRenderer.playing) {
            statusLine.show(() => qsTr("URL已更新，重新连接中..."), "orange")
            videoRenderer.stop()
            reconnectTimer.start()
        } else {
            // Not playing (failed, retrying, or the same address applied
            // again): a fresh start at once, the retry count from zero.
            statusLine.post(() => qsTr("URL已更新"), "green")
            isManuallyUpdating = false
            videoRenderer.reconnect()
        }
    }

    function toggleDrawer() {
        podControlDrawer.visible = !podControlDrawer.visible
        if (podControlDrawer.visible)
            podControlDrawer.forceActiveFocus()
        else
            videoRenderer.forceActiveFocus()
    }

    Component.onCompleted: {
        settingsFile.read()
        showLanguage()
        videoRenderer.forceActiveFocus()
        videoRenderer.play()
    }

    SteeringKeys {
        id: steeringKeys
        cMain: mainWindow.cMain
        zoomspeed: mainWindow.zoomspeed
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

    // The gamepad coming and going, on the status line.
    Connections {
        target: mainWindow.gamepad
        enabled: mainWindow.gamepad !== null
        function onDeviceChanged() {
            if (mainWindow.gamepad.present)
                statusLine.post(() => qsTr("手柄已连接: %1").arg(mainWindow.gamepad.deviceName), "green")
            else
                statusLine.post(() => qsTr("手柄已断开"), "orange")
        }
    }

    Connections {
        target: videoRenderer
        function onErrorOccurred(error) { statusLine.post(() => qsTr("错误: %1").arg(error), "red") }
        function onConnectionLost() { statusLine.show(() => qsTr("连接丢失，重连中..."), "orange") }
        function onConnectionRestored() { statusLine.show(() => qsTr("连接恢复"), "green") }
        function onPlayingChanged() {
            statusLine.show(() => qsTr("状态: %1").arg(videoRenderer.status), videoRenderer.playing ? "green" : "gray")
        }
    }

    Connections {
        target: mainWindow.cMain
        function onMessageChanged() { mainWindow.messageSerial++ }
        function onConnectionChanged(connected) {
            if (!connected)
                Qt.callLater(mainWindow.reportLinkLost, statusLine.text, mainWindow.messageSerial)
        }
    }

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

            // The ground station's own recording mark, the health readout
            // (switched in the drawer) and the frozen-picture warning.
            LocalRecordMark {
                objectName: "localRecordMark"
                anchors.horizontalCenter: parent.horizontalCenter
                y: 30
                recorder: localRecorder
            }
            StreamHealthOverlay {
                objectName: "streamHealthOverlay"
                x: 8
                y: 90 // under the item's own status text
                visible: podControlDrawer.memory.showStreamHealth
                health: videoRenderer.health
            }
            PictureCrosshair {
                objectName: "pictureCrosshair"
                area: videoRenderer.paintedRect
                showCross: podControlDrawer.memory.showCrosshair && mainWindow.videoPlaying
                tracking: mainWindow.cMain.isTracking
            }
            FrozenWarning {
                objectName: "frozenWarning"
                anchors.centerIn: parent
                health: videoRenderer.health
            }

            Keys.onPressed: function (event) {
                if (!event.isAutoRepeat && steeringKeys.press(event.key))
                    event.accepted = true
            }
            Keys.onReleased: function (event) {
                if (!event.isAutoRepeat && steeringKeys.release(event.key))
                    event.accepted = true
            }
        }

        StreamRecorder {
            id: localRecorder
            video: videoRenderer
            controller: mainWindow.cMain
            folder: mainWindow.recordFolder
            language: mainWindow.oldLanguageIndex
        }

        StatusLine {
            id: statusLine
            objectName: "statusBar"
            Layout.fillWidth: true
            Layout.preferredHeight: 20
            videoStatus: videoRenderer.status
            videoPlaying: videoRenderer.playing
        }
    }

    PictureInput {
        id: pictureInput
        anchors.fill: parent
        anchors.margins: 1
        cMain: mainWindow.cMain
        pointerLive: mainWindow.pointerLive
        wheelLive: mainWindow.wheelLive
        zoomspeed: mainWindow.zoomspeed
        markerLayer: mainWindow.contentItem
        // The column and this item share their place; the video item is at
        // the column's top left.
        pictureArea: Qt.rect(videoRenderer.x + videoRenderer.paintedRect.x,
                             videoRenderer.y + videoRenderer.paintedRect.y,
                             videoRenderer.paintedRect.width, videoRenderer.paintedRect.height)
        onPictureTapped: videoRenderer.forceActiveFocus()
    }

    PodStateBar {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.margins: 10
        z: 1
        cMain: mainWindow.cMain
    }

    ConnectionBox {
        id: podSettings
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 5
        z: 1
        linkState: mainWindow.cMain.linkState
        nextReconnectAt: mainWindow.cMain.nextReconnectAt
        onSettingsClicked: mainWindow.toggleDrawer()
    }

    ToolStrip {
        id: podControlsTools
        anchors.right: parent.right
        anchors.rightMargin: 5
        anchors.verticalCenter: parent.verticalCenter
        z: 1
        cMain: mainWindow.cMain
        statusLine: statusLine
        showThermalTools: mainWindow.showThermalTools
        zoomspeed: mainWindow.zoomspeed
        recorder: localRecorder
        onMenuClosed: {
            if (!podControlDrawer.visible)
                videoRenderer.forceActiveFocus()
        }
    }

    FocusButtons {
        anchors.top: parent.top
        anchors.topMargin: 150
        anchors.left: parent.left
        anchors.leftMargin: 10
        z: 999
        cMain: mainWindow.cMain
    }

    TelemetryBox {
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 25
        anchors.horizontalCenter: parent.horizontalCenter
        visible: mainWindow.isPodInfoValuesShow
        cMain: mainWindow.cMain
    }

    PodControlDrawer {
        id: podControlDrawer
        objectName: "podControlDrawer"
        anchors.right: parent.right
        anchors.rightMargin: 5
        anchors.top: podSettings.bottom
        anchors.topMargin: 5
        anchors.bottom: podControlsTools.bottom
        z: 1
        cMain: mainWindow.cMain
        settingsFile: mainWindow.settingsFile
        statusLine: statusLine
        capabilities: mainWindow.cMain.podCapabilities
        languageNames: mainWindow.languageNames
        gamepad: mainWindow.gamepad
        onUrlChanged: function (newUrl) { mainWindow.applyUrl(newUrl) }
        onPageChanged: function (page) { console.debug("drawer page", page) }
        onTelemetryToggled: mainWindow.isPodInfoValuesShow = !mainWindow.isPodInfoValuesShow
        // The health readout's switch is kept in the settings file.
        Component.onCompleted: {
            if (mainWindow.deviceConfig) {
                memory.showStreamHealth = mainWindow.deviceConfig.healthOverlay
                memory.showCrosshair = mainWindow.deviceConfig.crosshair
            }
        }
        Connections {
            target: podControlDrawer.memory
            function onShowStreamHealthChanged() {
                if (mainWindow.deviceConfig)
                    mainWindow.deviceConfig.healthOverlay = podControlDrawer.memory.showStreamHealth
            }
            function onShowCrosshairChanged() {
                if (mainWindow.deviceConfig)
                    mainWindow.deviceConfig.crosshair = podControlDrawer.memory.showCrosshair
            }
        }
    }
}
