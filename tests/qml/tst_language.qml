import QtQuick
import QtTest

// A third language needs only its .ts file: the pseudo-translation ("xx",
// every text inside ⟦ ⟧, present only as a file) is the language list's
// third entry; chosen, the window and every drawer page show no text still
// in the source language, and going back to Chinese shows the Chinese texts
// again, at once.
TestCase {
    id: testCase
    name: "Language"
    when: windowShown

    property var main: null

    // Texts that are not the program's: the pod's own version text, and
    // each language's name in itself. The status line (the video item's
    // texts from C++) is checked like the rest.
    readonly property var notOurs: ["versionLabel"]
    readonly property var languageNames: ["中文", "English"]

    function init() {
        cMain.clear()
        cMain.versionno = "T-KV41-0102030405"
        cMain.connectionType = "TCP"
        cMain.isConnected = true
        cMain.isManualFocus = true
        verify(testSupport.writeFile("device_config.ini", "[RTSP]\nrtspIp=rtsp://127.0.0.1:1/live0\n"))
        var component = Qt.createComponent("../../qml/Main.qml")
        compare(component.status, Component.Ready, component.errorString())
        main = component.createObject(null, { cMain: cMain, deviceConfig: testSupport.newDeviceConfig(),
                                              languages: testSupport.languages() })
        verify(main !== null)
        main.isPodInfoValuesShow = true
        waitForRendering(main.contentItem)
    }

    function cleanup() {
        main.oldLanguageIndex = 0
        main.destroy()
        main = null
        wait(0)
        cMain.isConnected = false
        cMain.isManualFocus = false
        cMain.versionno = ""
        testSupport.removeFile("device_config.ini")
    }

    function hasHan(text) { return /[\u4e00-\u9fff]/.test(text) }

    // Visible texts with Chinese outside the pseudo-translation's marks.
    function untranslated(item) {
        var found = []
        if (!item || !item.visible || notOurs.indexOf(item.objectName) >= 0)
            return found
        if (item.hasOwnProperty("elide") && item.hasOwnProperty("text") && typeof item.text === "string") {
            var rest = item.text.replace(/⟦[^⟧]*⟧/g, "")
            if (hasHan(rest) && languageNames.indexOf(item.text) < 0)
                found.push(item.text)
        }
        for (var i = 0; i < item.children.length; ++i)
            found = found.concat(untranslated(item.children[i]))
        return found
    }

    function drawer() { return findChild(main, "podControlDrawer") }

    function test_everyPage_data() {
        var rows = [{ tag: "window", page: -1 }]
        for (var page = 0; page <= 6; ++page)
            rows.push({ tag: "page " + page, page: page })
        return rows
    }

    function test_everyPage(data) {
        if (data.page >= 0) {
            drawer().visible = true
            drawer().currentPage = data.page
        }
        main.oldLanguageIndex = 2
        wait(0)
        compare(Qt.uiLanguage, "xx")
        compare(untranslated(main.contentItem), [])
        testSupport.saveWindow(main.contentItem, "language-xx-" + data.tag.replace(" ", ""))
        // A Chinese text proves the check sees the page.
        main.oldLanguageIndex = 0
        wait(0)
        verify(untranslated(main.contentItem).length > 0, "no Chinese text back")
    }

    function test_languageList() {
        compare(main.languageNames, ["中文", "English", "⟦English⟧"])
        drawer().visible = true
        drawer().currentPage = 1
        wait(0)
        var list = findChild(main, "languageBox")
        compare(list.count, 3)
        compare(list.displayText, "中文")
    }

    function test_messageBox() {
        drawer().visible = true
        main.oldLanguageIndex = 2
        mouseClick(findChild(main, "kvnSetButton"))
        var message = findChild(main, "customDialogMessage")
        tryVerify(function () { return message.visible && message.text !== "" })
        verify(message.text.indexOf("⟦") === 0, message.text)
        verify(!hasHan(message.text), message.text)
    }

    // A text on the status line follows a switch while it is shown, and
    // back. The video is stopped first, so that its state does not write the line.
    function test_statusLineFollows() {
        findChild(main, "videoRenderer").stop()
        wait(50)
        drawer().visible = true
        drawer().currentPage = 0
        wait(0)
        mouseClick(findChild(main, "tcpConnectButton")) // connected: disconnects
        var line = findChild(main, "statusLine")
        compare(line.text, "TCP 连接已断开")
        main.oldLanguageIndex = 2
        wait(0)
        verify(line.text.indexOf("⟦") === 0, line.text)
        verify(!hasHan(line.text.replace(/⟦[^⟧]*⟧/g, "")), line.text)
        main.oldLanguageIndex = 0
        wait(0)
        compare(line.text, "TCP 连接已断开")
    }
}
