import QtQuick
import QtQuick.Controls
import Qt.labs.settings
import "../../qml"

// A stand-in main window for the drawer tests: the members the drawer finds
// by name (the window as `mainWindow`, its values, the status line with its
// two-second timer and the four groups of device_config.ini) and the drawer
// itself, shown. The settings groups declare no properties, so nothing is
// written unless the drawer writes it.
Rectangle {
    id: mainWindow
    width: 470
    height: 650
    color: "#303030"

    property string rtspUrl: "rtsp://192.168.144.25:554/live0"
    property string oldDeviceIp: "192.168.144.25"
    property int oldDevicePort: 2000
    property int oldBaudRate: 115200
    property int oldLanguageIndex: 0
    property bool isPodInfoValuesShow: false

    property alias drawer: podControlDrawer
    property alias statusLine: statusText
    property alias statusTimer: errorTimer
    property var urlsApplied: []

    Settings { id: rtspSettings; fileName: "device_config.ini"; category: "RTSP" }
    Settings { id: tcpSettings; fileName: "device_config.ini"; category: "TCP" }
    Settings { id: comSettings; fileName: "device_config.ini"; category: "COM" }
    Settings { id: generalSettings; fileName: "device_config.ini"; category: "General" }

    Timer {
        id: errorTimer
        interval: 2000
        repeat: false
        onTriggered: {
            statusText.text = "播放中"
            statusText.color = "green"
        }
    }

    PodControlDrawer {
        id: podControlDrawer
        objectName: "podControlDrawer"
        x: 10
        y: 5
        height: parent.height - 40
        visible: true
        onUrlChanged: function (newUrl) {
            mainWindow.urlsApplied = mainWindow.urlsApplied.concat([newUrl])
            mainWindow.rtspUrl = newUrl
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 20
        color: "#f0f0f0"
        radius: 2
        Text {
            id: statusText
            objectName: "statusText"
            anchors.fill: parent
            anchors.margins: 3
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: 10
            text: "播放中"
            color: "green"
        }
    }
}
