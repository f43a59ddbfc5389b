import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Drawer page 0: the pod's version, the stream address, the TCP and serial
// links and, for the network video encoder, its network settings. The
// fields start from the main window's last values each time the page is
// built; typed values reach device_config.ini only through the buttons.
// Status-line messages of this page are Chinese in both languages.
ColumnLayout {
    id: page
    spacing: 10

    // What the serial list offers when the machine has no serial port; the
    // list is refilled in the language of the moment each time it opens.
    readonly property string noPortText: drawer.tr("无可用端口", "No serial port")
    // The list holds real port names (it was opened and found some).
    property bool hasPorts: false
    // "TCP" or "Serial" while a connect started here awaits its outcome.
    property string pendingLink: ""

    function applyStreamUrl() {
        var url = rtspField.text.trim()
        if (url === drawer.hostWindow.rtspUrl)
            return
        if (url.length === 0) {
            drawer.postStatus("错误: 视频流地址为空", "red")
            return
        }
        if (!drawer.isValidStreamUrl(url)) {
            drawer.postStatus("错误: 视频流地址须以 rtsp:// 或 udp:// 开头: " + url, "red")
            return
        }
        drawer.writeSetting("RTSP", "rtspIp", url)
        drawer.urlChanged(url)
        statusText.text = "URL 已更新: " + url
    }

    // The address and port typed, or a message saying what is wrong.
    function tcpTarget() {
        var address = tcpIpField.text.trim()
        var portText = tcpPortField.text.trim()
        if (address.length === 0)
            return { error: "错误: 没有填写 TCP 地址" }
        if (!drawer.isValidHost(address))
            return { error: "错误: TCP 地址无效: " + address }
        if (portText.length === 0)
            return { error: "错误: 没有填写 TCP 端口" }
        var port = drawer.wholeNumberIn(portText, 1, 65535)
        if (isNaN(port))
            return { error: "错误: TCP 端口须为 1 到 65535 的整数: " + portText }
        return { address: address, port: port }
    }

    function toggleTcp() {
        var target = tcpTarget()
        var connectedByTcp = cMain.isConnected && cMain.connectionType === "TCP"
        if (target.error !== undefined && !connectedByTcp) {
            drawer.postStatus(target.error, "red")
            return
        }
        if (target.error === undefined) {
            if (target.address !== drawer.hostWindow.oldDeviceIp) {
                drawer.writeSetting("TCP", "deviceIp", target.address)
                drawer.hostWindow.oldDeviceIp = target.address
            }
            if (target.port !== drawer.hostWindow.oldDevicePort) {
                drawer.writeSetting("TCP", "devicePort", target.port)
                drawer.hostWindow.oldDevicePort = target.port
            }
        }
        if (connectedByTcp) {
            cMain.disconnect()
            drawer.postStatus("TCP 连接已断开", "orange")
            return
        }
        statusText.text = "正在连接 TCP: " + target.address + ":" + target.port
        statusText.color = "orange"
        pendingLink = "TCP"
        if (!cMain.connectTCP(target.address, target.port))
            connectFinished(false)
    }

    function refillPorts() {
        var names = cMain.getAvailablePorts()
        var entries = []
        for (var i = 0; names && i < names.length; ++i)
            entries.push(String(names[i]))
        hasPorts = entries.length > 0
        if (!hasPorts)
            entries = [noPortText]
        var previous = portslist.currentText
        portslist.model = entries
        var kept = entries.indexOf(previous)
        portslist.currentIndex = kept >= 0 ? kept : 0
    }

    function toggleSerial() {
        var baudText = baudField.text.trim()
        var baud = drawer.wholeNumberIn(baudText, 9600, 921600)
        var connectedBySerial = cMain.isConnected && cMain.connectionType === "Serial"
        var baudError = baudText.length === 0 ? "错误: 没有填写波特率"
                      : isNaN(baud) ? "错误: 波特率须为 9600 到 921600 的整数: " + baudText : ""
        if (baudError !== "" && !connectedBySerial) {
            drawer.postStatus(baudError, "red")
            return
        }
        if (baudError === "" && baud !== drawer.hostWindow.oldBaudRate) {
            drawer.writeSetting("COM", "baudRate", baud)
            drawer.hostWindow.oldBaudRate = baud
        }
        var portName = portslist.currentText
        if (portName === "" || !hasPorts) {
            drawer.postStatus("错误: 没有选择有效的串口", "red")
            return
        }
        if (connectedBySerial) {
            cMain.disconnect()
            drawer.postStatus("串口连接已断开", "orange")
            return
        }
        statusText.text = "正在连接串口: " + portName + " @" + baud
        statusText.color = "orange"
        pendingLink = "Serial"
        if (!cMain.connectSerial(portName, baud))
            connectFinished(false)
    }

    // The connects return at once; their outcome arrives here.
    function connectFinished(ok) {
        var link = pendingLink
        pendingLink = ""
        if (link === "TCP") {
            drawer.postStatus(ok ? "TCP 连接成功" : "TCP 连接失败", ok ? "green" : "red")
            if (ok)
                sendversiontimer.start()
        } else if (link === "Serial") {
            drawer.postStatus(ok ? "串口连接成功" : "串口连接失败", ok ? "green" : "red")
            if (ok) {
                cMain.setTime()
                cMain.queryVersion()
            }
        }
    }

    Connections {
        target: cMain
        function onConnectFinished(ok) { page.connectFinished(ok) }
    }

    // The version query after a TCP connect waits for the pod to settle; it
    // goes with the page if the page is left before.
    Timer {
        id: sendversiontimer
        objectName: "sendversiontimer"
        interval: 500
        repeat: false
        onTriggered: {
            cMain.setTime()
            cMain.queryVersion()
        }
    }

    Item { Layout.preferredHeight: 30 - page.spacing; Layout.fillWidth: true }

    Text {
        objectName: "versionLabel"
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        font.bold: true
        font.pixelSize: 12
        color: "white"
        text: cMain.isConnected ? cMain.versionno : ""
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 2
        DrawerLabel { text: "RTSP URL" }
        DrawerField {
            id: rtspField
            objectName: "rtspField"
            Layout.fillWidth: true
            text: drawer.hostWindow.rtspUrl
        }
        DrawerButton {
            objectName: "rtspApplyButton"
            Layout.preferredWidth: 80
            Layout.preferredHeight: 40
            text: drawer.tr("应用", "Set")
            onClicked: page.applyStreamUrl()
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 2
        DrawerLabel { text: "TCP IP" }
        DrawerField {
            id: tcpIpField
            objectName: "tcpIpField"
            Layout.preferredWidth: 120
            text: drawer.hostWindow.oldDeviceIp
        }
        DrawerLabel { labelWidth: 45; text: drawer.tr("端口", "Port") }
        DrawerField {
            id: tcpPortField
            objectName: "tcpPortField"
            Layout.preferredWidth: 60
            text: String(drawer.hostWindow.oldDevicePort)
            validator: IntValidator { bottom: 1; top: 65535 }
        }
        DrawerButton {
            objectName: "tcpConnectButton"
            Layout.preferredWidth: 80
            Layout.preferredHeight: 40
            text: cMain.isConnected && cMain.connectionType === "TCP" ? drawer.tr("断开", "DISC")
                                                                     : drawer.tr("连接", "Conn")
            onClicked: page.toggleTcp()
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 2
        DrawerLabel { text: "COM" }
        DrawerList {
            id: portslist
            objectName: "portslist"
            Layout.preferredWidth: 120
            Layout.preferredHeight: 20
            implicitHeight: 20
            // Filled from the controller each time the list opens.
            model: []
            labels: []
            displayText: currentText
            delegate: ItemDelegate {
                required property int index
                required property var modelData
                width: portslist.width
                height: 28
                text: modelData
                font.pixelSize: 12
                highlighted: portslist.highlightedIndex === index
            }
            popup.onAboutToShow: page.refillPorts()
        }
        DrawerLabel { labelWidth: 45; text: drawer.tr("波特率", "Baud") }
        DrawerField {
            id: baudField
            objectName: "baudField"
            Layout.preferredWidth: 60
            text: String(drawer.hostWindow.oldBaudRate)
            validator: IntValidator { bottom: 9600; top: 921600 }
        }
        DrawerButton {
            objectName: "serialConnectButton"
            Layout.preferredWidth: 80
            Layout.preferredHeight: 40
            text: cMain.isConnected && cMain.connectionType === "Serial" ? drawer.tr("断开", "DISC")
                                                                        : drawer.tr("连接", "Conn")
            onClicked: page.toggleSerial()
        }
    }

    Item { Layout.preferredHeight: 30 - page.spacing; Layout.fillWidth: true }

    DrawerKvnSection {
        objectName: "kvnSection"
        Layout.fillWidth: true
        visible: drawer.shown("kvnNetwork")
    }

    Item { Layout.fillHeight: true }
}
