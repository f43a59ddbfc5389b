import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Qt.labs.settings
import VideoRenderer

// The first, plain main window: the live video with its status line, a
// connect button for the pod's TCP link, W/S/A/D steering, Q/E zoom and a
// one-line telemetry readout.
ApplicationWindow {
    id: mainWindow
    width: 1080
    height: 720
    visible: true
    color: "black"
    title: qsTr("TAVIKControl")

    property string rtspUrl: ""
    property string oldDeviceIp: ""
    property int oldDevicePort: 2000
    property int zoomspeed: 4

    Settings {
        id: rtspSettings
        fileName: "device_config.ini"
        category: "RTSP"
        property string rtspIp: "rtsp://192.168.1.10:554/live0"
    }
    Settings {
        id: tcpSettings
        fileName: "device_config.ini"
        category: "TCP"
        property string deviceIp: "192.168.1.10"
        property int devicePort: 2000
    }

    ColumnLayout {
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

            Keys.onPressed: function(event) {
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
            Keys.onReleased: function(event) {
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
                objectName: "statusText"
                anchors.fill: parent
                anchors.margins: 3
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: 10
                text: videoRenderer.status
            }
        }
    }

    Rectangle {
        id: podSettings
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 5
        width: 260
        height: 40
        radius: 4
        color: "#80000000"
        z: 1

        RowLayout {
            anchors.fill: parent
            anchors.margins: 6
            spacing: 8
            Text {
                objectName: "connectionLabel"
                color: "green"
                font.pixelSize: 12
                text: cMain.isConnected ? "已连接" : "未连接"
            }
            Text {
                Layout.fillWidth: true
                color: "white"
                font.pixelSize: 12
                elide: Text.ElideRight
                text: mainWindow.oldDeviceIp + ":" + mainWindow.oldDevicePort
            }
            Button {
                objectName: "connectButton"
                Layout.preferredHeight: 28
                text: cMain.isConnected ? "断开" : "连接"
                focusPolicy: Qt.NoFocus
                onClicked: {
                    if (cMain.isConnected) {
                        cMain.disconnect()
                    } else if (cMain.connectTCP(mainWindow.oldDeviceIp, mainWindow.oldDevicePort)) {
                        cMain.queryVersion()
                    }
                }
            }
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 30
        anchors.horizontalCenter: parent.horizontalCenter
        width: telemetry.implicitWidth + 20
        height: 28
        radius: 4
        color: "#80000000"
        visible: cMain.isConnected
        Text {
            id: telemetry
            objectName: "telemetry"
            anchors.centerIn: parent
            color: "white"
            font.pixelSize: 13
            text: "航向 " + cMain.yaw.toFixed(1) + "°  俯仰 " + cMain.pitch.toFixed(1)
                  + "°  变倍 " + cMain.zoom.toFixed(1) + "x  " + cMain.workMode
                  + (cMain.versionno.length > 0 ? "  " + cMain.versionno : "")
        }
    }

    PodControlDrawer { id: podControlDrawer }
    TitleBar { id: titleBar }

    Component.onCompleted: {
        rtspUrl = rtspSettings.rtspIp
        oldDeviceIp = tcpSettings.deviceIp
        oldDevicePort = tcpSettings.devicePort
        videoRenderer.forceActiveFocus()
        videoRenderer.play()
    }
}
