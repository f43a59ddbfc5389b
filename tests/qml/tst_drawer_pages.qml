import QtQuick
import QtTest
import "../../qml/DrawerRules.js" as Rules

// Drawer pages 1 to 3 and the frame: what each control sends, when it needs
// the link, the language list, page rebuilds and the message dialog.
Item {
    id: root
    width: 470
    height: 650

    DrawerTestCase {
        name: "DrawerPages"
        testRoot: root

        SignalSpy { id: pageSpy; signalName: "pageChanged" }

        // --- frame ---------------------------------------------------------

        function test_toolColumn() {
            pageSpy.target = drawer
            pageSpy.clear()
            var shown = [0, 1, 2, 4, 6]
            for (var page = 0; page <= 6; ++page)
                compare(control("pageButton" + page).visible, shown.indexOf(page) >= 0, "button " + page)
            click("pageButton6")
            compare(drawer.currentPage, 6)
            verify(pageItem() !== null, "the firmware page is built")
            click("pageButton2")
            click("pageButton2")
            compare(pageSpy.count, 2, "one signal per change")
            compare(pageSpy.signalArguments[1][0], 2)
            compare(String(control("pageButton2").color), String(Qt.color("#4CAF50")))
            compare(Qt.colorEqual(control("pageButton0").color, "transparent"), true)
        }

        // A rebuilt page loses what it held; the drawer's properties stay.
        function test_rebuildLosesPageState() {
            connectPod("KV41")
            control("tcpIpField").text = "10.1.1.1"
            cMain.availablePorts = ["/dev/ttyUSB0"]
            choose(control("portslist"), 0)
            showPage(2)
            var osd = control("osdSwitch")
            mouseClick(osd)
            compare(drawer.memory.isOSDShow, false)
            compare(cMain.count("osdClose"), 1)
            showPage(1)
            choose(control("protocolList"), 1)
            control("pitchField").text = "12"
            showPage(0)
            compare(control("tcpIpField").text, "192.168.144.25", "the field shows the stored address again")
            compare(control("portslist").count, 0, "the port list is empty again")
            showPage(2)
            compare(control("osdSwitch").checked, false)
            showPage(1)
            compare(control("protocolList").currentIndex, 1)
            compare(control("pitchField").text, "")
            drawer.visible = false
            var kept = pageItem()
            drawer.visible = true
            verify(pageItem() === kept, "hiding and showing does not rebuild")
        }

        function test_closedSignal() {
            var spy = createTemporaryObject(signalSpyComponent, root, { target: drawer, signalName: "closed" })
            drawer.visible = false
            compare(spy.count, 1)
            drawer.visible = true
            compare(spy.count, 1)
        }
        Component { id: signalSpyComponent; SignalSpy {} }

        function test_customDialog() {
            var dialog = drawer.customDialog
            dialog.show("测试消息")
            tryVerify(function () { return dialog.opened })
            compare(control("customDialogMessage").text, "测试消息")
            compare(dialog.width, 300)
            compare(dialog.height, 160)
            mouseClick(control("customDialogButton"))
            tryVerify(function () { return !dialog.visible })
            dialog.show()
            tryVerify(function () { return dialog.opened })
            compare(control("customDialogMessage").text, "")
            keyClick(Qt.Key_Escape)
            tryVerify(function () { return !dialog.visible })
            dialog.show("x")
            tryVerify(function () { return dialog.opened })
            mouseClick(drawer, 5, 5)
            tryVerify(function () { return !dialog.visible }, 2000, "a press outside closes it")
        }

        // --- page 1 -------------------------------------------------------

        function test_goTo_data() {
            return [
                { tag: "KV31", model: "KV31", pitch: "200", yaw: "-190", sent: [-120, 160] },
                { tag: "empty", model: "KV32", pitch: "", yaw: "", sent: [0, 0] },
                { tag: "KVN", model: "KVN", pitch: "0", yaw: "150", sent: [0, 144] },
                { tag: "outside the yaw table", model: "KV32", pitch: "0", yaw: "150", sent: [0, 150] }
            ]
        }
        function test_goTo(data) {
            connectPod(data.model)
            showPage(1)
            control("pitchField").text = data.pitch
            control("yawField").text = data.yaw
            click("goToButton")
            compare(cMain.lastCall("gimbalSetToPitchYaw").args, data.sent)
            compare(control("pitchField").text, String(data.sent[0]))
            compare(control("yawField").text, String(data.sent[1]))
        }

        function test_linkNeededOnPage1() {
            showPage(1)
            control("pitchField").text = "10"
            click("goToButton")
            click("rebootButton")
            compare(cMain.names(), [])
            compare(control("pitchField").text, "10")
            click("infoToggleButton")
            compare(host.isPodInfoValuesShow, true, "the telemetry toggle needs no link")
            click("infoToggleButton")
            compare(host.isPodInfoValuesShow, false)
            connectPod("KV32")
            click("rebootButton")
            tryVerify(function () { return drawer.customDialog.opened })
            compare(cMain.count("gimbalSetReboot"), 0, "asked first")
            mouseClick(control("customDialogCancel"))
            tryVerify(function () { return !drawer.customDialog.visible })
            compare(cMain.count("gimbalSetReboot"), 0)
            click("rebootButton")
            tryVerify(function () { return drawer.customDialog.opened })
            verify(control("customDialogMessage").text.indexOf("云台将重启") === 0)
            mouseClick(control("customDialogButton"))
            compare(cMain.count("gimbalSetReboot"), 1)
        }

        function test_modeButtons_data() {
            return [
                { tag: "upright zh", button: "uprightModeButton", call: "modeUpward", language: 0,
                  says: "切换为正置模式，重启后生效，注意吊舱安装方向" },
                { tag: "inverted en", button: "invertedModeButton", call: "modeDownward", language: 1,
                  says: "Switching to inverted mode requires a restart to take effect. \nPlease note the pod installation orientation." }
            ]
        }
        function test_modeButtons(data) {
            host.oldLanguageIndex = data.language
            connectPod("KVN")
            showPage(1)
            click(data.button)
            tryVerify(function () { return drawer.customDialog.opened })
            compare(control("customDialogMessage").text, data.says)
            compare(cMain.count(data.call), 0, "asked first")
            mouseClick(control("customDialogButton"))
            compare(cMain.count(data.call), 1)
        }

        function test_speedSlider() {
            cMain.moveSpeed = 40
            showPage(1)
            var slider = control("speedSlider")
            compare(slider.value, 40)
            mouseClick(slider, slider.width * 0.9, slider.height / 2)
            compare(cMain.moveSpeed, 40, "without a link nothing is stored")
            connectPod("KV32")
            mouseClick(slider, slider.leftPadding + slider.availableWidth / 2, slider.height / 2)
            verify(Math.abs(cMain.moveSpeed - 128) <= 2, "stored on release: " + cMain.moveSpeed)
        }

        // The lists send only a changed selection, and only with the link.
        function test_protocolList() {
            showPage(1)
            var list = control("protocolList")
            compare(list.currentIndex, -1)
            choose(list, 1)
            compare(cMain.count("setProtocl"), 0, "not sent without a link")
            compare(drawer.memory.protocolIndex, -1, "nor remembered")
            connectPod("KV32")
            choose(list, 1)
            compare(cMain.count("setProtocl"), 0, "the same selection is no change")
            choose(list, 0)
            compare(cMain.lastCall("setProtocl").args, [0])
            choose(list, 1)
            compare(cMain.lastCall("setProtocl").args, [1])
            choose(list, 1)
            compare(cMain.count("setProtocl"), 2)
            compare(drawer.memory.protocolIndex, 1)
            showPage(0)
            showPage(1)
            compare(control("protocolList").currentIndex, 1)
            compare(cMain.count("setProtocl"), 2, "a rebuild sends nothing")
        }

        function test_frequencyList() {
            connectPod("KV32")
            showPage(1)
            choose(control("frequencyList"), 9)
            compare(cMain.lastCall("setFrequency").args, [10])
            compare(drawer.memory.frequencyIndex, 9)
            choose(control("frequencyList"), 0)
            compare(cMain.lastCall("setFrequency").args, [1])
        }

        function test_languageSwitch() {
            connectPod("KV32")
            showPage(1)
            var box = control("languageBox")
            compare(box.currentIndex, 0)
            compare(control("rebootButton").text, "云台重启")
            choose(box, 1)
            compare(host.oldLanguageIndex, 1)
            compare(control("rebootButton").text, "Reboot", "at once, on the page shown")
            compare(control("infoToggleButton").text, "Information")
            settle()
            compare(Number(testSupport.iniValue(configFile, "General/languageIndex")), 1)
            compare(cMain.names(), [], "the language needs no link and sends nothing")
            showPage(0)
            compare(control("tcpConnectButton").text, "DISC")
            showPage(1)
            choose(control("languageBox"), 0)
            compare(host.oldLanguageIndex, 0)
            settle()
            compare(Number(testSupport.iniValue(configFile, "General/languageIndex")), 0)
        }

        function test_languageOutOfRange() {
            host.oldLanguageIndex = 5
            showPage(1)
            compare(control("languageBox").currentIndex, -1)
            compare(control("rebootButton").text, "Reboot")
            compare(settingsText(), "")
        }

        // --- page 2 ---------------------------------------------------------

        function test_switches_data() {
            return [
                { tag: "OSD off", name: "osdSwitch", property: "isOSDShow", calls: ["osdClose"] },
                { tag: "detection off", name: "targetCheckSwitch", property: "isTargetCheck", calls: ["targetCheckClose"] },
                { tag: "track auto zoom on", name: "trackAutoZoomSwitch", property: "isTrackAutoZoom", calls: ["trackAutoZoomOpen"] },
                { tag: "continuous LRF on", name: "continuousDistanceSwitch", property: "isContinuousDistance", calls: ["continuousDistanceOpen"] },
                { tag: "electronic zoom on", name: "electronicZoomSwitch", property: "isElectronicZoom", calls: ["electronicZoomOpen"] }
            ]
        }
        function test_switches(data) {
            connectPod("KV41")
            showPage(2)
            var before = drawer.memory[data.property]
            click(data.name)
            compare(drawer.memory[data.property], !before)
            compare(cMain.names(), data.calls)
            click(data.name)
            compare(drawer.memory[data.property], before)
            compare(cMain.count(data.calls[0]), 1)
        }

        function test_switchesOfKV32() {
            connectPod("KV32")
            showPage(2)
            click("clearFrogSwitch")
            click("laserLightSwitch")
            compare(cMain.names(), ["clearFrogOpen", "laserLightOpen"])
            compare([drawer.memory.isClearFrog, drawer.memory.isLaserLight], [true, true])
        }

        function test_switchWithoutLink() {
            showPage(2)
            var osd = control("osdSwitch")
            click("osdSwitch")
            compare(osd.checked, false, "the switch shows its new position")
            compare(drawer.memory.isOSDShow, true, "the remembered state stays")
            click("pointTrackSwitch")
            compare(cMain.isTracking, false)
            compare(cMain.names(), [])
        }

        function test_controllerSwitches() {
            connectPod("KV32")
            showPage(2)
            click("manualFocusSwitch")
            compare(cMain.isManualFocus, true)
            compare(cMain.names(), ["manualFocusClose"])
            click("manualFocusSwitch")
            compare(cMain.isManualFocus, false)
            compare(cMain.lastCall("manualFocusOpen") !== null, true)
            cMain.clear()
            click("pointTrackSwitch")
            compare(cMain.isTracking, true)
            compare(cMain.names(), [])
            click("pointTrackSwitch")
            compare(cMain.isTracking, false)
            compare(cMain.names(), ["pointtrackstop"])
            cMain.isTracking = true
            compare(control("pointTrackSwitch").checked, true, "the switch follows the controller")
        }

        function test_frameSize() {
            connectPod("KV32")
            showPage(2)
            var list = control("frameSizeList")
            compare(list.displayText, "")
            choose(list, 0)
            compare(cMain.lastCall("setFrameSize").args, [0])
            compare(list.displayText, "自动")
            host.oldLanguageIndex = 1
            compare(list.displayText, "Auto", "relabelled without losing the selection")
            compare(list.currentIndex, 0)
            choose(list, 5)
            compare(cMain.lastCall("setFrameSize").args, [5])
            compare(drawer.memory.frameSizeIndex, 5)
        }

        function test_visibleZoom_data() {
            return [
                { tag: "typed 12 of ten", model: "", typed: "12", index: 9, shows: "10" },
                { tag: "typed 7", model: "KV32", typed: "7", index: 6, shows: "7" },
                { tag: "KV31 typed 176", model: "KV31", typed: "176", index: 175, shows: "176" },
                { tag: "KV41 typed 30", model: "KV41", typed: "30", index: 19, shows: "20" },
                { tag: "nothing typed", model: "KV25", typed: "", index: 29, shows: "30" }
            ]
        }
        function test_visibleZoom(data) {
            if (data.model !== "")
                connectPod(data.model)
            showPage(2)
            var list = control("kjgZoomList")
            compare(list.count, testSupport.capabilitiesOf(data.model).visibleZoomMax)
            list.editText = data.typed
            click("kjgZoomButton")
            compare(cMain.lastCall("setKjgZoomTo").args, [data.index])
            compare(list.editText, data.shows)
            compare(list.currentIndex, data.index)
            compare(drawer.memory.kjgZoomToIndex, data.index)
            showPage(0)
            showPage(2)
            compare(control("kjgZoomList").currentIndex, data.index, "remembered over a rebuild")
        }

        function test_visibleZoomListFollowsModel() {
            showPage(2)
            var list = control("kjgZoomList")
            list.editText = "4"
            click("kjgZoomButton")
            compare(list.count, 10)
            connectPod("KV31")
            compare(list.count, 176)
            compare(list.currentIndex, 3, "the remembered zoom stays selected")
            compare(list.editText, "4")
        }

        function test_visibleZoomTyped() {
            showPage(2)
            var list = control("kjgZoomList")
            mouseClick(list.contentItem)
            keyClick(Qt.Key_1)
            keyClick(Qt.Key_2)
            click("kjgZoomButton")
            compare(cMain.lastCall("setKjgZoomTo").args, [9])
            compare(list.editText, "10")
        }

        function test_thermalZoom() {
            connectPod("KV41")
            showPage(2)
            click("rcxZoomButton")
            compare(cMain.count("setRcxZoomTo"), 0, "no selection sends nothing")
            compare(String(findChild(host, "statusLine").color), String(Qt.color("red")))
            choose(control("rcxZoomList"), 2)
            compare(cMain.count("setRcxZoomTo"), 0, "choosing alone sends nothing")
            click("rcxZoomButton")
            compare(cMain.lastCall("setRcxZoomTo").args, [2])
            compare(drawer.memory.rcxZoomToIndex, 2)
            cMain.isConnected = false
            connectPod("KV31")
            click("rcxZoomButton")
            compare(cMain.count("setRcxZoomTo"), 2)
        }

        // --- page 0, network encoder ------------------------------------------

        function test_kvnFollowsPodUntilEdited() {
            connectPod("KVN")
            cMain.kvnIPAddress = "192.168.144.108"
            compare(control("kvnIpField").text, "192.168.144.108")
            control("kvnGatewayField").forceActiveFocus()
            keyClick(Qt.Key_1)
            cMain.kvnIPAddress = "192.168.144.109"
            cMain.kvnGateWay = "10.0.0.1"
            compare(control("kvnIpField").text, "192.168.144.109")
            compare(control("kvnGatewayField").text, "1", "an edited field keeps the operator's text")
        }

        function test_kvnSet_data() {
            return [
                { tag: "codes 4 2 2", ip: "192.168.001.010", gateway: "192.168.1.1", lists: [3, 1, 1],
                  sent: [192, 168, 1, 10, 4, 2, 2, 192, 168, 1, 1] },
                { tag: "blanks trimmed", ip: " 10.0.0.2 ", gateway: "10.0.0.1 ", lists: [0, 0, 0],
                  sent: [10, 0, 0, 2, 1, 1, 1, 10, 0, 0, 1] },
                { tag: "part over 255", ip: "10.0.0.256", gateway: "10.0.0.1", lists: [0, 0, 0], sent: null },
                { tag: "no bit rate", ip: "10.0.0.2", gateway: "10.0.0.1", lists: [-1, 0, 0], sent: null }
            ]
        }
        function test_kvnSet(data) {
            connectPod("KV41")
            cMain.kvnBitRateIndex = data.lists[0]
            cMain.kvnResolutionIndex = data.lists[1]
            cMain.kvnEncodeTypeIndex = data.lists[2]
            control("kvnIpField").text = data.ip
            control("kvnGatewayField").text = data.gateway
            click("kvnSetButton")
            tryVerify(function () { return drawer.customDialog.opened })
            if (data.sent === null) {
                compare(cMain.count("setKVN"), 0)
                compare(control("customDialogMessage").text, "请输入或选择正确的IP地址，网关，码率，分辨率和编码方式")
            } else {
                compare(cMain.count("setKVN"), 0, "asked first")
                compare(control("customDialogMessage").text,
                        "视频编码器将改用新的网络设置 (IP " + data.ip.trim() + ")，重启后生效；之后须用新地址连接。确定？")
                mouseClick(control("customDialogButton"))
                compare(cMain.lastCall("setKVN").args, [data.sent])
            }
            drawer.customDialog.close()
        }

        function test_kvnChosenByOperator() {
            connectPod("KVN")
            cMain.kvnIPAddress = "10.0.0.2"
            cMain.kvnGateWay = "10.0.0.1"
            choose(control("kvnBitRateList"), 3)
            choose(control("kvnResolutionList"), 1)
            choose(control("kvnEncodeList"), 1)
            cMain.kvnBitRateIndex = 0
            click("kvnSetButton")
            tryVerify(function () { return drawer.customDialog.opened })
            mouseClick(control("customDialogButton"))
            compare(cMain.lastCall("setKVN").args, [[10, 0, 0, 2, 4, 2, 2, 10, 0, 0, 1]])
            tryVerify(function () { return !drawer.customDialog.visible })
            click("kvnQueryButton")
            compare(cMain.count("queryKVN"), 1)
        }

        // --- page 3, SBUS -------------------------------------------------------

        function test_sbus() {
            cMain.sbusPitchIndex = 3
            cMain.sbusOsdIndex = 16
            showPage(3)
            compare(control("sbusList0").displayText, "3")
            compare(control("sbusList12").displayText, "16")
            click("sbusSetButton")
            compare(cMain.count("setSbus"), 0, "setting needs the link")
            click("sbusQueryButton")
            compare(cMain.count("querySbusData"), 1, "querying does not")
            connectPod("KV32")
            click("sbusSetButton")
            var expected = [3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]
            compare(cMain.lastCall("setSbus").args, [expected])
            choose(control("sbusList0"), 0)
            choose(control("sbusList12"), 0)
            click("sbusSetButton")
            var zeros = []
            for (var i = 0; i < 24; ++i)
                zeros.push(0)
            compare(cMain.lastCall("setSbus").args, [zeros])
        }

        // Nothing but the four listed moments writes device_config.ini.
        function test_nothingElseWrites() {
            connectPod("KV41")
            for (var page = 0; page <= 6; ++page)
                showPage(page)
            showPage(2)
            click("osdSwitch")
            click("kjgZoomButton")
            showPage(1)
            choose(control("protocolList"), 1)
            click("goToButton")
            drawer.visible = false
            drawer.visible = true
            host.destroy()
            host = null
            wait(50)
            verify(!testSupport.fileExists(configFile))
            host = createHost()
        }
    }
}
