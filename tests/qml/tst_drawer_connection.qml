import QtQuick
import QtTest

// Drawer page 0: the stream address, the TCP and serial buttons, the serial
// port list, the status messages and what reaches device_config.ini.
Item {
    id: root
    width: 470
    height: 650

    DrawerTestCase {
        name: "DrawerConnection"
        testRoot: root

        function status() { return findChild(host, "statusLine") }

        function test_buttonTexts_data() {
            return [
                { tag: "closed zh", connected: false, type: "TCP", language: 0, tcp: "连接", serial: "连接" },
                { tag: "tcp zh", connected: true, type: "TCP", language: 0, tcp: "断开", serial: "连接" },
                { tag: "serial zh", connected: true, type: "Serial", language: 0, tcp: "连接", serial: "断开" },
                { tag: "closed en", connected: false, type: "Serial", language: 1, tcp: "Conn", serial: "Conn" },
                { tag: "tcp en", connected: true, type: "TCP", language: 1, tcp: "DISC", serial: "Conn" },
                { tag: "serial en", connected: true, type: "Serial", language: 1, tcp: "Conn", serial: "DISC" },
                { tag: "any other index is English", connected: true, type: "TCP", language: 7, tcp: "DISC", serial: "Conn" }
            ]
        }
        function test_buttonTexts(data) {
            host.oldLanguageIndex = data.language
            cMain.connectionType = data.type
            cMain.isConnected = data.connected
            compare(control("tcpConnectButton").text, data.tcp)
            compare(control("serialConnectButton").text, data.serial)
            compare(control("rtspApplyButton").text, data.language === 0 ? "应用" : "Set")
        }

        function test_versionLabel() {
            cMain.versionno = "T-KV32-0102030405"
            compare(control("versionLabel").text, "")
            cMain.isConnected = true
            compare(control("versionLabel").text, "T-KV32-0102030405")
        }

        function test_tcpConnect() {
            compare(control("tcpIpField").text, "192.168.144.25")
            compare(control("tcpPortField").text, "2000")
            click("tcpConnectButton")
            compare(cMain.lastCall("connectTCP").args, ["192.168.144.25", 2000])
            compare(status().text, "TCP 连接成功")
            compare(String(status().color), String(Qt.color("green")))
            verify(host.statusTimer.running)
            compare(cMain.count("queryVersion"), 0, "the version query waits")
            tryVerify(function () { return cMain.count("queryVersion") === 1 }, 2000)
            var names = cMain.names()
            compare(names.slice(names.indexOf("setTime")), ["setTime", "queryVersion"])
            compare(settingsText(), "", "unchanged values are not written")
            verify(!testSupport.fileExists(configFile))
        }

        // The button says "connecting" at once; a second press ends the
        // attempt; the outcome signal (here late) sets the texts after it.
        function test_connectUnderWay_data() {
            return [
                { tag: "tcp succeeds", button: "tcpConnectButton", call: "connectTCP", cancel: false, ok: true,
                  says: "TCP 连接成功", after: "断开", type: "TCP" },
                { tag: "tcp fails", button: "tcpConnectButton", call: "connectTCP", cancel: false, ok: false,
                  says: "TCP 连接失败: 连接被拒绝", after: "连接", type: "TCP" },
                { tag: "tcp cancelled", button: "tcpConnectButton", call: "connectTCP", cancel: true,
                  says: "已取消 TCP 连接", after: "连接", type: "TCP" },
                { tag: "serial succeeds", button: "serialConnectButton", call: "connectSerial", cancel: false, ok: true,
                  says: "串口连接成功", after: "断开", type: "Serial" },
                { tag: "serial cancelled", button: "serialConnectButton", call: "connectSerial", cancel: true,
                  says: "已取消串口连接", after: "连接", type: "Serial" }
            ]
        }
        function test_connectUnderWay(data) {
            cMain.availablePorts = ["/dev/ttyUSB0"]
            if (data.type === "Serial")
                choose(control("portslist"), 0)
            cMain.connectAtOnce = false
            cMain.connectionType = data.type
            click(data.button)
            compare(cMain.count(data.call), 1)
            compare(control(data.button).text, "连接中…")
            if (data.cancel) {
                click(data.button)
                compare(cMain.count("disconnect"), 1)
                compare(cMain.count(data.call), 1, "the second press starts nothing")
                // A late failure of the cancelled attempt says nothing more.
                cMain.finishConnect(false, "")
            } else {
                cMain.finishConnect(data.ok, data.ok ? "" : "连接被拒绝")
            }
            compare(status().text, data.says)
            compare(control(data.button).text, data.after)
        }

        function test_tcpFailureStillWrites() {
            cMain.connectResult = false
            control("tcpIpField").text = "127.0.0.1"
            control("tcpPortField").text = "2001"
            click("tcpConnectButton")
            compare(status().text, "TCP 连接失败")
            compare(String(status().color), String(Qt.color("red")))
            compare(host.oldDeviceIp, "127.0.0.1")
            compare(host.oldDevicePort, 2001)
            settle()
            compare(testSupport.iniValue(configFile, "TCP/deviceIp"), "127.0.0.1")
            compare(Number(testSupport.iniValue(configFile, "TCP/devicePort")), 2001)
            wait(700)
            compare(cMain.count("queryVersion"), 0)
        }

        function test_portOnlyWritesPort() {
            control("tcpPortField").text = "2345"
            click("tcpConnectButton")
            settle()
            compare(Number(testSupport.iniValue(configFile, "TCP/devicePort")), 2345)
            compare(testSupport.iniValue(configFile, "TCP/deviceIp"), undefined)
            verify(testSupport.readFile(configFile).indexOf("deviceIp") < 0)
        }

        function test_tcpDisconnect() {
            connectPod("KV32")
            click("tcpConnectButton")
            compare(cMain.count("disconnect"), 1)
            compare(cMain.count("connectTCP"), 0)
            compare(status().text, "TCP 连接已断开")
            compare(String(status().color), String(Qt.color("orange")))
        }

        // A TCP press while the serial link is open asks for TCP at once.
        function test_tcpWhileSerial() {
            cMain.connectionType = "Serial"
            cMain.isConnected = true
            click("tcpConnectButton")
            compare(cMain.count("disconnect"), 0)
            compare(cMain.count("connectTCP"), 1)
        }

        function test_tcpBadInput_data() {
            return [
                { tag: "empty port", ip: "127.0.0.1", port: "", says: "错误: 没有填写 TCP 端口" },
                { tag: "letters in port", ip: "127.0.0.1", port: "20a", says: "错误: TCP 端口须为 1 到 65535 的整数: 20a" },
                { tag: "port 0", ip: "127.0.0.1", port: "0", says: "错误: TCP 端口须为 1 到 65535 的整数: 0" },
                { tag: "port 70000", ip: "127.0.0.1", port: "70000", says: "错误: TCP 端口须为 1 到 65535 的整数: 70000" },
                { tag: "empty address", ip: "  ", port: "2001", says: "错误: 没有填写 TCP 地址" },
                { tag: "part over 255", ip: "192.168.1.256", port: "2001", says: "错误: TCP 地址无效: 192.168.1.256" },
                { tag: "three parts", ip: "192.168.1", port: "2001", says: "错误: TCP 地址无效: 192.168.1" }
            ]
        }
        function test_tcpBadInput(data) {
            control("tcpIpField").text = data.ip
            control("tcpPortField").text = data.port
            click("tcpConnectButton")
            compare(cMain.count("connectTCP"), 0)
            compare(status().text, data.says)
            compare(String(status().color), String(Qt.color("red")))
            verify(host.statusTimer.running)
            compare(host.oldDeviceIp, "192.168.144.25")
            compare(host.oldDevicePort, 2000)
            compare(settingsText(), "")
        }

        // The DISC button disconnects even when a field holds nonsense, but
        // the nonsense is not kept.
        function test_tcpDisconnectWithBadPort() {
            connectPod("KV32")
            control("tcpPortField").text = ""
            click("tcpConnectButton")
            compare(cMain.count("disconnect"), 1)
            compare(status().text, "TCP 连接已断开")
            compare(host.oldDevicePort, 2000)
            compare(settingsText(), "")
        }

        function test_portFieldRefusesLetters() {
            var field = control("tcpPortField")
            field.text = ""
            mouseClick(field)
            keyClick(Qt.Key_2)
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_1)
            compare(field.text, "21")
            keyClick(Qt.Key_9)
            keyClick(Qt.Key_9)
            keyClick(Qt.Key_9)
            verify(Number(field.text) <= 65535, field.text)
        }

        function test_leavingPageCancelsVersionQuery() {
            click("tcpConnectButton")
            compare(cMain.count("connectTCP"), 1)
            showPage(1)
            wait(700)
            compare(cMain.count("setTime"), 0)
            compare(cMain.count("queryVersion"), 0)
        }

        function test_streamApply_data() {
            return [
                { tag: "same address restarts", url: "rtsp://192.168.144.25:554/live0", applied: true, written: false,
                  says: "URL 已更新: rtsp://192.168.144.25:554/live0" },
                { tag: "new rtsp", url: "rtsp://127.0.0.1:8554/test", applied: true, says: "URL 已更新: rtsp://127.0.0.1:8554/test" },
                { tag: "udp", url: "udp://127.0.0.1:5600", applied: true, says: "URL 已更新: udp://127.0.0.1:5600" },
                { tag: "empty", url: "", applied: false, says: "错误: 视频流地址为空" },
                { tag: "no scheme", url: "abc", applied: false, says: "错误: 视频流地址须以 rtsp:// 或 udp:// 开头: abc" },
                { tag: "blank inside", url: "rtsp://a b", applied: false, says: "错误: 视频流地址须以 rtsp:// 或 udp:// 开头: rtsp://a b" }
            ]
        }
        function test_streamApply(data) {
            control("rtspField").text = data.url
            click("rtspApplyButton")
            compare(status().text, data.says)
            compare(host.urlsApplied, data.applied ? [data.url] : [])
            settle()
            var written = data.applied && data.written !== false
            compare(testSupport.iniValue(configFile, "RTSP/rtspIp"), written ? data.url : undefined)
            if (!written)
                verify(!testSupport.fileExists(configFile))
            if (data.says.indexOf("错误") === 0)
                compare(String(status().color), String(Qt.color("red")))
        }

        function test_serialWithoutList() {
            click("serialConnectButton")
            compare(status().text, "错误: 没有选择有效的串口")
            compare(String(status().color), String(Qt.color("red")))
            compare(cMain.count("connectSerial"), 0)
        }

        function test_serialNoPorts_data() {
            return [{ tag: "zh", language: 0, entry: "无可用端口", says: "错误: 没有选择有效的串口" },
                    { tag: "en", language: 1, entry: "No serial port", says: "Error: no valid serial port chosen" }]
        }
        function test_serialNoPorts(data) {
            host.oldLanguageIndex = data.language
            var list = control("portslist")
            mouseClick(list, list.width - 5, list.height / 2)
            tryVerify(function () { return list.popup.opened })
            compare(list.count, 1)
            compare(list.currentText, data.entry)
            keyClick(Qt.Key_Escape)
            click("serialConnectButton")
            // Status messages follow the language too.
            compare(status().text, data.says)
            compare(cMain.count("connectSerial"), 0)
        }

        function test_portListRefilledOnEveryOpening() {
            var list = control("portslist")
            compare(list.count, 0, "empty when the page is built")
            compare(cMain.count("getAvailablePorts"), 0)
            cMain.availablePorts = ["/dev/ttyUSB0", "/dev/ttyS1"]
            choose(list, 1)
            compare(cMain.count("getAvailablePorts"), 1)
            compare(list.currentText, "/dev/ttyS1")
            cMain.availablePorts = ["/dev/ttyACM0", "/dev/ttyS1", "/dev/ttyUSB3"]
            choose(list, 2)
            compare(cMain.count("getAvailablePorts"), 2)
            compare(list.count, 3)
            compare(list.currentText, "/dev/ttyUSB3")
            cMain.availablePorts = []
            mouseClick(list, list.width - 5, list.height / 2)
            tryVerify(function () { return list.popup.opened })
            compare(cMain.count("getAvailablePorts"), 3)
            compare(list.count, 1)
            compare(list.currentText, "无可用端口")
            keyClick(Qt.Key_Escape)
        }

        // A port the system does not list (a pty, a symlink) can be typed;
        // it is kept when the list is opened again without it.
        function test_serialTypedPath() {
            cMain.availablePorts = ["/dev/ttyUSB0"]
            var list = control("portslist")
            var field = findChild(list, "portslistText")
            verify(field !== null)
            mouseClick(field)
            field.clear()
            field.insert(0, "/tmp/pty-a")
            compare(list.portName, "/tmp/pty-a")
            mouseClick(list, list.width - 5, list.height / 2)
            tryVerify(function () { return list.popup.opened })
            keyClick(Qt.Key_Escape)
            compare(list.portName, "/tmp/pty-a")
            cMain.clear()
            click("serialConnectButton")
            compare(cMain.lastCall("connectSerial").args[0], "/tmp/pty-a")
        }

        function test_serialConnect() {
            cMain.availablePorts = ["/dev/ttyUSB0"]
            choose(control("portslist"), 0)
            control("baudField").text = "9600"
            cMain.clear()
            click("serialConnectButton")
            compare(cMain.names(), ["connectSerial", "setTime", "queryVersion"])
            compare(cMain.lastCall("connectSerial").args, ["/dev/ttyUSB0", 9600])
            compare(status().text, "串口连接成功")
            compare(String(status().color), String(Qt.color("green")))
            compare(host.oldBaudRate, 9600)
            settle()
            compare(Number(testSupport.iniValue(configFile, "COM/baudRate")), 9600)
            verify(testSupport.readFile(configFile).indexOf("ttyUSB0") < 0, "the port name is not kept")
        }

        function test_serialFailureAndDisconnect() {
            cMain.availablePorts = ["/dev/ttyUSB0"]
            choose(control("portslist"), 0)
            cMain.connectResult = false
            click("serialConnectButton")
            compare(status().text, "串口连接失败")
            compare(String(status().color), String(Qt.color("red")))
            compare(cMain.count("setTime"), 0)
            cMain.connectionType = "Serial"
            cMain.isConnected = true
            click("serialConnectButton")
            compare(cMain.count("disconnect"), 1)
            compare(status().text, "串口连接已断开")
            compare(String(status().color), String(Qt.color("orange")))
            compare(settingsText(), "", "an unchanged baud rate is not written")
        }

        // After a rebuild the list is empty again, so even disconnecting
        // asks for a port first.
        function test_serialDisconnectAfterRebuild() {
            cMain.connectionType = "Serial"
            cMain.isConnected = true
            showPage(1)
            showPage(0)
            click("serialConnectButton")
            compare(cMain.count("disconnect"), 0)
            compare(status().text, "错误: 没有选择有效的串口")
        }

        function test_serialBadBaud_data() {
            return [
                { tag: "empty", baud: "", says: "错误: 没有填写波特率" },
                { tag: "too low", baud: "1200", says: "错误: 波特率须为 9600 到 921600 的整数: 1200" },
                { tag: "too high", baud: "1000000", says: "错误: 波特率须为 9600 到 921600 的整数: 1000000" },
                { tag: "letters", baud: "96k", says: "错误: 波特率须为 9600 到 921600 的整数: 96k" }
            ]
        }
        function test_serialBadBaud(data) {
            cMain.availablePorts = ["/dev/ttyUSB0"]
            choose(control("portslist"), 0)
            control("baudField").text = data.baud
            click("serialConnectButton")
            compare(cMain.count("connectSerial"), 0)
            compare(status().text, data.says)
            compare(String(status().color), String(Qt.color("red")))
            compare(host.oldBaudRate, 115200)
            compare(settingsText(), "")
        }
    }
}
