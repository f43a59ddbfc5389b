import QtQuick
import QtTest
import "../../qml"

// The firmware page against the controller double: the online update's
// 5-second delay and its end at 101, the serial update's start, the reset
// buttons, the progress bars, the chosen file's path and the message lines.
Item {
    width: 640
    height: 520

    // The page is made in a visible item: a TestCase itself is hidden.
    Rectangle {
        id: stage
        anchors.fill: parent
        color: "#303030" // the drawer's dark ground, for the pictures
        DrawerDialog { id: testDialog; parent: stage }
    }

TestCase {
    id: testCase
    name: "FirmwareUpdatePage"
    when: windowShown

    // The controller double the tests publish.
    readonly property var controller: cMain

    Component {
        id: pageComponent
        FirmwareUpdatePage {
            width: 600; height: 500; cMain: testCase.controller; dialog: testDialog
            memory: DrawerMemory {}
            settingsFile: SettingsFile { deviceConfig: testSupport.newDeviceConfig() }
        }
    }
    // What the drawer keeps across page changes.
    Component {
        id: memoryComponent
        DrawerMemory {}
    }

    property var page: null

    function init() {
        Qt.uiLanguage = "zh_CN"
        testDialog.close()
        cMain.clear()
        cMain.isConnected = false
        cMain.upgradeProgress = 0
        cMain.upgradeRunning = ""
        cMain.upgradeKind = ""
        cMain.upgradeMessage = ""
        cMain.message = ""
        cMain.refuseUpdate = false
        verify(testSupport.removeFile("device_config.ini"))
        cMain.availablePorts = ["/dev/ttyUSB0", "/dev/ttyUSB1"]
        page = createTemporaryObject(pageComponent, stage)
        verify(page !== null)
        waitForRendering(page)
    }

    function child(name) {
        var item = findChild(page, name)
        verify(item !== null, name)
        return item
    }
    function fill(barName) { return findChild(child(barName), "fill").width }

    // The update button asks first; the confirm button starts it. Returns
    // when it was confirmed.
    function startOnline() {
        mouseClick(child("updateButton"))
        tryVerify(function () { return testDialog.opened })
        mouseClick(findChild(testDialog.contentItem, "customDialogButton"))
        var confirmed = Date.now()
        tryVerify(function () { return !testDialog.visible })
        return confirmed
    }

    function choosePort() {
        var list = child("updateportslist")
        list.popup.open()
        list.popup.close()
        return list.displayText
    }

    // The question says the link will close; nothing happens without the
    // confirm button.
    function test_onlineAsksFirst() {
        cMain.isConnected = true
        mouseClick(child("updateButton"))
        tryVerify(function () { return testDialog.opened })
        verify(findChild(testDialog.contentItem, "customDialogMessage").text.indexOf("关闭与吊舱的连接") >= 0)
        testSupport.saveWindow(page, "firmwarepage-online-question")
        mouseClick(findChild(testDialog.contentItem, "customDialogCancel"))
        tryVerify(function () { return !testDialog.visible })
        wait(5300)
        compare(cMain.count("closeLinkForUpdate"), 0)
        compare(cMain.count("beginUpdate"), 0)
    }

    function test_onlineStartsOnceFiveSecondsAfterTheFirstPress() {
        cMain.isConnected = true
        var confirmed = startOnline()
        compare(cMain.count("closeLinkForUpdate"), 1)
        compare(findChild(page, "upgradeDelayTimer").interval, 5000)
        wait(2000)
        startOnline()
        verify(child("updateButton").enabled)
        wait(4800 - (Date.now() - confirmed))
        compare(cMain.count("beginUpdate"), 0)
        tryVerify(function () { return cMain.count("beginUpdate") === 1 }, 1000)
        verify(!child("updateButton").enabled)
        compare(page.updateType, 1)
        wait(2500)
        compare(cMain.count("beginUpdate"), 1)
    }

    function test_onlineProgressAndEnd() {
        page.memory.updateType = 1
        cMain.upgradeProgress = 50
        var barWidth = child("onlineBar").width
        fuzzyCompare(fill("onlineBar"), barWidth / 2, 1)
        compare(fill("serialBar"), 0)
        cMain.upgradeProgress = 101
        compare(fill("onlineBar"), barWidth)
        wait(1200)
        compare(cMain.count("completeUpdate"), 0) // 101 is the last chunk queued, not the end
        cMain.upgradeFinished("online", true)
        wait(700)
        compare(cMain.count("completeUpdate"), 0)
        tryVerify(function () { return cMain.count("completeUpdate") === 1 }, 1000)
        verify(child("updateButton").enabled)
    }

    // The success line outlasts the completion, the controller's blank
    // message and a rebuild of the page; the reset clears it.
    function test_onlineSuccessStaysUntilTheReset() {
        var host = memoryComponent.createObject(testCase)
        page.memory = host
        startOnline()
        tryVerify(function () { return cMain.count("beginUpdate") === 1 }, 6000)
        cMain.message = "发送固件 9-9"
        cMain.upgradeFinished("online", true)
        compare(child("onlineMessageLine").text, "升级完成")
        tryVerify(function () { return cMain.count("completeUpdate") === 1 }, 1500)
        cMain.message = " "
        compare(child("onlineMessageLine").text, "升级完成")
        Qt.uiLanguage = "en"
        compare(child("onlineMessageLine").text, "Update complete")
        Qt.uiLanguage = "zh_CN"
        page.destroy()
        page = createTemporaryObject(pageComponent, stage, { memory: host })
        waitForRendering(page)
        compare(child("onlineMessageLine").text, "升级完成")
        testSupport.saveWindow(page, "firmwarepage-online-complete")
        mouseClick(child("completeButton"))
        compare(child("onlineMessageLine").text, "")
        host.destroy()
    }

    function test_onlineResetAtAnyTime() {
        startOnline()
        mouseClick(child("completeButton"))
        compare(cMain.count("completeUpdate"), 1)
        verify(child("updateButton").enabled)
    }

    function test_leavingThePageDropsTheWait() {
        startOnline()
        page.destroy()
        wait(5400)
        compare(cMain.count("beginUpdate"), 0)
    }

    function test_serialStart() {
        child("pathField").text = "/tmp/fw.bin"
        compare(choosePort(), "/dev/ttyUSB0")
        mouseClick(child("comupdateButton"))
        compare(cMain.count("updateFirmwareByCom"), 1)
        compare(cMain.lastCall("updateFirmwareByCom").args, ["/dev/ttyUSB0", 115200, "/tmp/fw.bin"])
        compare(page.updateType, 2)
        verify(!child("comupdateButton").enabled)
        cMain.upgradeProgress = 30
        fuzzyCompare(fill("serialBar"), child("serialBar").width * 0.3, 1)
        compare(fill("onlineBar"), 0)
        cMain.upgradeProgress = 100
        verify(!child("comupdateButton").enabled)
        cMain.upgradeFinished("serial", true)
        verify(child("comupdateButton").enabled)
        compare(fill("serialBar"), child("serialBar").width)
    }

    function test_serialNeedsPortBaudAndPath_data() {
        return [
            { tag: "no path", path: "", baud: "115200", port: true },
            { tag: "no baud", path: "/tmp/fw.bin", baud: "", port: true },
            { tag: "no port chosen", path: "/tmp/fw.bin", baud: "115200", port: false },
        ]
    }
    function test_serialNeedsPortBaudAndPath(data) {
        child("pathField").text = data.path
        child("baudField").text = data.baud
        if (data.port)
            choosePort()
        mouseClick(child("comupdateButton"))
        compare(cMain.count("updateFirmwareByCom"), 0)
        verify(child("comupdateButton").enabled)
        compare(page.updateType, 0)
    }

    // The no-port entry is no port name; a typed path is one.
    function test_serialPortEntryOrTypedPath() {
        cMain.availablePorts = []
        compare(choosePort(), "无可用端口")
        child("pathField").text = "/tmp/fw.bin"
        child("baudField").text = "9600"
        mouseClick(child("comupdateButton"))
        compare(cMain.count("updateFirmwareByCom"), 0)
        var field = findChild(child("updateportslist"), "updateportslistText")
        mouseClick(field)
        field.clear()
        field.insert(0, "/tmp/pty-b")
        mouseClick(child("comupdateButton"))
        compare(cMain.lastCall("updateFirmwareByCom").args, ["/tmp/pty-b", 9600, "/tmp/fw.bin"])
    }

    function test_baudFieldTakesOnlyTheRange() {
        var field = child("baudField")
        field.text = ""
        field.forceActiveFocus()
        keyClick("1")
        keyClick("2")
        compare(field.acceptableInput, false)
        field.text = "921600"
        compare(field.acceptableInput, true)
        field.text = "1000000"
        compare(field.acceptableInput, false)
    }

    function test_serialResetDoesNotStopAnything() {
        child("pathField").text = "/tmp/fw.bin"
        choosePort()
        mouseClick(child("comupdateButton"))
        cMain.clear()
        mouseClick(child("comResetButton"))
        verify(child("comupdateButton").enabled)
        compare(page.updateType, 2)
        compare(cMain.calls.length, 0)
    }

    function test_serialFailureWaitsForTheReset() {
        child("pathField").text = "/tmp/fw.bin"
        choosePort()
        mouseClick(child("comupdateButton"))
        cMain.upgradeFinished("serial", false)
        verify(!child("comupdateButton").enabled)
        mouseClick(child("comResetButton"))
        verify(child("comupdateButton").enabled)
    }

    function test_chosenFileGoesThroughTheControllersRule() {
        compare(page.fileUrlToPath("file:///C:/fw.bin"), "path of file:///C:/fw.bin")
        compare(cMain.lastCall("firmwarePathFromUrl").args, ["file:///C:/fw.bin"])
    }

    // The page's own file chooser: opens at the typed file's folder, lists
    // it, takes a click and Open; its folder model goes when it closes.
    function test_fileChooserPicksAFile() {
        verify(testSupport.writeFile("chooser fw#1.bin", "x"))
        child("pathField").text = testSupport.filePath("chooser fw#1.bin")
        mouseClick(child("openButton"))
        var dialog = child("fileDialog")
        tryVerify(function () { return dialog.opened })
        var list = child("chooserList")
        var entry = null
        tryVerify(function () { entry = findChild(list.item, "entry chooser fw#1.bin"); return entry !== null })
        waitForRendering(page)
        testSupport.saveWindow(page, "firmwarepage-chooser")
        mouseClick(entry)
        mouseClick(child("chooserOpen"))
        tryVerify(function () { return !dialog.visible })
        verify(child("pathField").text.startsWith("path of file:///"))
        // as the folder model gives it: the real rule reads it as ".../chooser fw#1.bin"
        verify(child("pathField").text.endsWith("/chooser fw%231.bin"), child("pathField").text)
        compare(list.item, null)
        testSupport.removeFile("chooser fw#1.bin")
    }

    function test_barFill_data() {
        return [
            { tag: "half", progress: 50, fraction: 0.5 },
            { tag: "over 100", progress: 130, fraction: 1 },
            { tag: "negative", progress: -5, fraction: 0 },
            { tag: "not a number", progress: NaN, fraction: 0 },
        ]
    }
    function test_barFill(data) {
        compare(page.fillWidth(data.progress, 200), 200 * data.fraction)
    }

    function test_messageLineUnderTheSectionThatRuns() {
        child("pathField").text = "/tmp/fw.bin"
        choosePort()
        mouseClick(child("comupdateButton"))
        cMain.message = "Transfer Abort: Timeout: waiting for 'NEWBOOT'"
        compare(child("serialMessageLine").text, "Transfer Abort: Timeout: waiting for 'NEWBOOT'")
        compare(child("onlineMessageLine").text, "")
        testSupport.saveWindow(page, "firmwarepage-serial-message")

        startOnline()
        wait(5200)
        compare(child("serialMessageLine").text, "Transfer Abort: Timeout: waiting for 'NEWBOOT'")
        cMain.message = "升级成功"
        compare(child("onlineMessageLine").text, "升级成功")
    }

    // A refused start runs nothing: its button is back at once, and the
    // reason is shown in full over as many lines as it takes.
    function test_refusalShownInFullAndButtonBack_data() {
        return [
            { tag: "online", button: "updateButton", line: "onlineMessageLine",
              text: "错误：未找到目标设备，请检查设备是否连接；已尝试的端口 /dev/serial/by-id/usb-0000-if00-port0 无应答" },
            { tag: "serial", button: "comupdateButton", line: "serialMessageLine",
              text: "Transfer Abort: the file /tmp/a/very/long/folder/name/firmware-image-v2.3.4.bin is not an image for this bootloader" },
        ]
    }
    function test_refusalShownInFullAndButtonBack(data) {
        page.width = 390
        cMain.refuseUpdate = true
        if (data.tag === "online") {
            startOnline()
            tryVerify(function () { return cMain.count("beginUpdate") === 1 }, 6000)
        } else {
            child("pathField").text = "/tmp/fw.bin"
            choosePort()
            mouseClick(child("comupdateButton"))
            compare(cMain.count("updateFirmwareByCom"), 1)
        }
        cMain.message = data.text
        verify(child(data.button).enabled)
        var line = child(data.line)
        compare(line.text, data.text)
        verify(line.lineCount > 1, line.lineCount)
        compare(line.truncated, false)
        // the layout gives it the room it needs
        tryVerify(function () { return Math.abs(line.height - line.contentHeight) < 1 }, 1000,
                  line.height + " for " + line.contentHeight)
        waitForRendering(page)
        testSupport.saveWindow(page, "firmwarepage-refused-" + data.tag)
    }

    // The server's fields: a valid, changed value is written alone, at once;
    // anything else leaves the file as it was.
    function test_serverFieldsWriteValidChanges_data() {
        return [
            { tag: "address and port", address: "127.0.0.1", port: "7010", written: "127.0.0.1", writtenPort: 7010 },
            { tag: "host name", address: "upgrade.local", port: "7003", written: "upgrade.local", writtenPort: undefined },
            { tag: "padded address", address: " 10.0.0.2 ", port: "7003", written: "10.0.0.2", writtenPort: undefined },
            { tag: "octet past 255", address: "127.0.0.256", port: "7003", written: undefined, writtenPort: undefined },
            { tag: "blank address", address: "", port: "7003", written: undefined, writtenPort: undefined },
            { tag: "bad host", address: "up grade;x", port: "7003", written: undefined, writtenPort: undefined },
            { tag: "port zero", address: "", port: "0", written: undefined, writtenPort: undefined },
            { tag: "port too big", address: "", port: "70000", written: undefined, writtenPort: undefined },
        ]
    }
    function test_serverFieldsWriteValidChanges(data) {
        compare(child("serverPortField").text, "7003")
        var address = child("serverAddressField")
        address.text = data.address
        address.editingFinished()
        var port = child("serverPortField")
        port.text = data.port
        port.editingFinished()
        compare(testSupport.iniValue("device_config.ini", "Update/serverAddress"), data.written)
        var written = testSupport.iniValue("device_config.ini", "Update/serverPort")
        compare(written === undefined ? undefined : Number(written), data.writtenPort)
    }

    function test_serverFieldsShowTheFile() {
        verify(testSupport.writeFile("device_config.ini", "[Update]\nserverAddress=127.0.0.9\nserverPort=7100\n"))
        page.destroy()
        page = createTemporaryObject(pageComponent, stage)
        compare(child("serverAddressField").text, "127.0.0.9")
        compare(child("serverPortField").text, "7100")
    }

    function test_updateTypeSurvivesARebuild() {
        var host = memoryComponent.createObject(testCase)
        page.memory = host
        child("pathField").text = "/tmp/fw.bin"
        choosePort()
        mouseClick(child("comupdateButton"))
        compare(host.updateType, 2)
        page.destroy()
        page = createTemporaryObject(pageComponent, stage, { memory: host })
        waitForRendering(page)
        compare(page.updateType, 2)
        cMain.upgradeProgress = 60
        fuzzyCompare(fill("serialBar"), child("serialBar").width * 0.6, 1)
        host.destroy()
    }

    // Leaving the page and coming back while an update runs: the button
    // stays off and the line keeps the update's last text.
    function test_rebuiltPageShowsTheRunningUpdate_data() {
        return [
            { tag: "online", kind: "online", button: "updateButton", line: "onlineMessageLine", other: "serialMessageLine" },
            { tag: "serial", kind: "serial", button: "comupdateButton", line: "serialMessageLine", other: "onlineMessageLine" },
        ]
    }
    function test_rebuiltPageShowsTheRunningUpdate(data) {
        page.destroy()
        cMain.upgradeRunning = data.kind
        cMain.upgradeKind = data.kind
        cMain.upgradeMessage = "串口 ttyACM0 发送固件 3-9"
        page = createTemporaryObject(pageComponent, stage)
        waitForRendering(page)
        verify(!child(data.button).enabled)
        compare(child(data.line).text, "串口 ttyACM0 发送固件 3-9")
        compare(child(data.other).text, "")
    }

    // The drawer leaves its pages about 390 pixels: nothing may reach past them.
    function test_fitsTheDrawer() {
        page.width = 390
        waitForRendering(page)
        var names = ["serverAddressField", "serverPortField", "onlineBar", "serialBar", "updateButton", "completeButton", "pathField", "openButton",
                     "updateportslist", "baudField", "comupdateButton", "comResetButton"]
        for (var i = 0; i < names.length; ++i) {
            var item = child(names[i])
            var right = item.mapToItem(page, item.width, 0).x
            verify(right <= 390, names[i] + " ends at " + right)
        }
    }

    function test_englishTexts() {
        Qt.uiLanguage = "en"
        compare(child("updateButton").text, "Update")
        compare(child("comResetButton").text, "Reset")
        cMain.upgradeProgress = 40
        page.memory.updateType = 2
        testSupport.saveWindow(page, "firmwarepage-english")
        Qt.uiLanguage = "zh_CN"
    }
}
}
