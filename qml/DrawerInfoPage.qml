import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import VideoRenderer
import PodLink
import "DrawerRules.js" as Rules

// Drawer page 0: the pod's version, the stream address, the TCP and serial
// links and, for the network video encoder, its network settings. The
// fields start from the main window's last values each time the page is
// built; typed values reach device_config.ini only through the buttons.
ColumnLayout {
    id: page
    spacing: 10

    required property var cMain
    required property SettingsFile settingsFile
    required property StatusLine statusLine
    required property DrawerDialog dialog
    // What the pod model offers (cMain.podCapabilities).
    required property var capabilities

    // A new stream address the operator applied.
    signal urlChanged(string newUrl)

    // What the serial list offers when the machine has no serial port; the
    // list is refilled in the language of the moment each time it opens.
    readonly property string noPortText: qsTr("无可用端口")
    // "TCP" or "Serial" while a connect started here awaits its outcome.
    property string pendingLink: ""

    function applyStreamUrl() {
        var url = rtspField.text.trim()
        if (url.length === 0) {
            page.statusLine.post(() => qsTr("错误: 视频流地址为空"), "red")
            return
        }
        if (!StreamAddress.isValid(url)) {
            page.statusLine.post(() => qsTr("错误: 视频流地址须以 rtsp:// 或 udp:// 开头: %1").arg(url), "red")
            return
        }
        // The same address applied again restarts the video at once.
        if (url !== page.settingsFile.rtspUrl)
            page.settingsFile.write("RTSP", "rtspIp", url)
        page.urlChanged(url)
        page.statusLine.show(() => qsTr("URL 已更新: %1").arg(url))
    }

    // The address and port typed, or a message saying what is wrong.
    function tcpTarget() {
        var address = tcpIpField.text.trim()
        var portText = tcpPortField.text.trim()
        if (address.length === 0)
            return { error: qsTr("错误: 没有填写 TCP 地址") }
        if (!Rules.isValidHost(address))
            return { error: qsTr("错误: TCP 地址无效: %1").arg(address) }
        if (portText.length === 0)
            return { error: qsTr("错误: 没有填写 TCP 端口") }
        var port = Rules.wholeNumberIn(portText, 1, 65535)
        if (isNaN(port))
            return { error: qsTr("错误: TCP 端口须为 1 到 65535 的整数: %1").arg(portText) }
        return { address: address, port: port }
    }

    // The link of `type` is open, or lost and being retried: its button ends it.
    function linkHeld(type) {
        return page.cMain.connectionType === type
               && (page.cMain.isConnected || page.cMain.linkState === LinkSession.Lost)
    }

    // The button's text: the attempt under way, the link held, or neither.
    function buttonText(type) {
        return pendingLink === type ? qsTr("连接中…") : linkHeld(type) ? qsTr("断开") : qsTr("连接")
    }

    // A second press while an attempt started here is under way ends it.
    function cancelPending() {
        var link = pendingLink
        pendingLink = ""
        page.cMain.disconnect()
        page.statusLine.post(() => link === "TCP" ? qsTr("已取消 TCP 连接") : qsTr("已取消串口连接"), "orange")
    }

    function toggleTcp() {
        if (pendingLink !== "")
            return cancelPending()
        var target = tcpTarget()
        var connectedByTcp = linkHeld("TCP")
        if (target.error !== undefined && !connectedByTcp) {
            page.statusLine.post(target.error, "red")
            return
        }
        if (target.error === undefined) {
            if (target.address !== page.settingsFile.oldDeviceIp) {
                page.settingsFile.write("TCP", "deviceIp", target.address)
                page.settingsFile.oldDeviceIp = target.address
            }
            if (target.port !== page.settingsFile.oldDevicePort) {
                page.settingsFile.write("TCP", "devicePort", target.port)
                page.settingsFile.oldDevicePort = target.port
            }
        }
        if (connectedByTcp) {
            page.cMain.disconnect()
            page.statusLine.post(() => qsTr("TCP 连接已断开"), "orange")
            return
        }
        page.statusLine.show(() => qsTr("正在连接 TCP: %1:%2").arg(target.address).arg(target.port), "orange")
        pendingLink = "TCP"
        if (!page.cMain.connectTCP(target.address, target.port))
            page.connectFinished(false)
    }

    function refillPorts() {
        var names = page.cMain.getAvailablePorts()
        var entries = []
        for (var i = 0; names && i < names.length; ++i)
            entries.push(String(names[i]))
        portslist.refill(entries)
    }

    function toggleSerial() {
        if (pendingLink !== "")
            return cancelPending()
        var baudText = baudField.text.trim()
        var baud = Rules.wholeNumberIn(baudText, 9600, 921600)
        var connectedBySerial = linkHeld("Serial")
        var baudError = baudText.length === 0 ? qsTr("错误: 没有填写波特率")
                      : isNaN(baud) ? qsTr("错误: 波特率须为 9600 到 921600 的整数: %1").arg(baudText) : ""
        if (baudError !== "" && !connectedBySerial) {
            page.statusLine.post(baudError, "red")
            return
        }
        if (baudError === "" && baud !== page.settingsFile.oldBaudRate) {
            page.settingsFile.write("COM", "baudRate", baud)
            page.settingsFile.oldBaudRate = baud
        }
        var portName = portslist.portName
        if (portName === "") {
            page.statusLine.post(() => qsTr("错误: 没有选择有效的串口"), "red")
            return
        }
        if (connectedBySerial) {
            page.cMain.disconnect()
            page.statusLine.post(() => qsTr("串口连接已断开"), "orange")
            return
        }
        page.statusLine.show(() => qsTr("正在连接串口: %1 @%2").arg(portName).arg(baud), "orange")
        pendingLink = "Serial"
        if (!page.cMain.connectSerial(portName, baud))
            page.connectFinished(false)
    }

    // The connects return at once; their outcome arrives here.
    function connectFinished(ok, reason) {
        var link = pendingLink
        pendingLink = ""
        var why = !ok && reason ? ": " + reason : ""
        if (link === "TCP") {
            page.statusLine.post(() => ok ? qsTr("TCP 连接成功") : qsTr("TCP 连接失败") + why, ok ? "green" : "red")
            if (ok)
                sendversiontimer.start()
        } else if (link === "Serial") {
            page.statusLine.post(() => ok ? qsTr("串口连接成功") : qsTr("串口连接失败") + why, ok ? "green" : "red")
            if (ok) {
                page.cMain.setTime()
                page.cMain.queryVersion()
            }
        }
    }

    Connections {
        target: page.cMain
        function onConnectFinished(ok, reason) { page.connectFinished(ok, reason) }
    }

    // The version query after a TCP connect waits for the pod to settle; it
    // goes with the page if the page is left before.
    Timer {
        id: sendversiontimer
        objectName: "sendversiontimer"
        interval: 500
        repeat: false
        onTriggered: {
            page.cMain.setTime()
            page.cMain.queryVersion()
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
        text: page.cMain.isConnected ? page.cMain.versionno : ""
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 2
        DrawerLabel { text: qsTr("RTSP URL") }
        DrawerField {
            id: rtspField
            objectName: "rtspField"
            Layout.fillWidth: true
            text: page.settingsFile.rtspUrl
        }
        DrawerButton {
            objectName: "rtspApplyButton"
            Layout.preferredWidth: 80
            Layout.preferredHeight: 40
            text: qsTr("应用")
            onClicked: page.applyStreamUrl()
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 2
        DrawerLabel { text: qsTr("TCP IP") }
        DrawerField {
            id: tcpIpField
            objectName: "tcpIpField"
            Layout.preferredWidth: 120
            text: page.settingsFile.oldDeviceIp
        }
        DrawerLabel { labelWidth: 45; text: qsTr("端口") }
        DrawerField {
            id: tcpPortField
            objectName: "tcpPortField"
            Layout.preferredWidth: 60
            text: String(page.settingsFile.oldDevicePort)
            validator: IntValidator { bottom: 1; top: 65535 }
        }
        DrawerButton {
            objectName: "tcpConnectButton"
            Layout.preferredWidth: 80
            Layout.preferredHeight: 40
            text: page.buttonText("TCP")
            onClicked: page.toggleTcp()
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 2
        DrawerLabel { text: qsTr("COM") }
        PortList {
            id: portslist
            objectName: "portslist"
            Layout.preferredWidth: 120
            Layout.preferredHeight: 20
            implicitHeight: 20
            noPortText: page.noPortText
            // Filled from the controller each time the list opens.
            popup.onAboutToShow: page.refillPorts()
        }
        DrawerLabel { labelWidth: 45; text: qsTr("波特率") }
        DrawerField {
            id: baudField
            objectName: "baudField"
            Layout.preferredWidth: 60
            text: String(page.settingsFile.oldBaudRate)
            validator: IntValidator { bottom: 9600; top: 921600 }
        }
        DrawerButton {
            objectName: "serialConnectButton"
            Layout.preferredWidth: 80
            Layout.preferredHeight: 40
            text: page.buttonText("Serial")
            onClicked: page.toggleSerial()
        }
    }

    Item { Layout.preferredHeight: 30 - page.spacing; Layout.fillWidth: true }

    DrawerKvnSection {
        objectName: "kvnSection"
        cMain: page.cMain
        dialog: page.dialog
        Layout.fillWidth: true
        visible: page.capabilities.kvnNetwork
    }

    Item { Layout.fillHeight: true }
}
