import QtQuick
import QtTest
import QtQuick.Window

// Pictures of every reachable drawer page in both languages, for a person
// to look at (testSupport.screenshotDir); run on both renderers.
Item {
    id: root
    width: 470
    height: 650

TestCase {
    name: "DrawerScreens"
    when: windowShown

    property var host: null

    function init() {
        cMain.clear()
        cMain.isConnected = true
        cMain.connectionType = "TCP"
        cMain.kvnIPAddress = "192.168.144.108"
        cMain.kvnGateWay = "192.168.144.1"
        cMain.kvnBitRateIndex = 3
        cMain.kvnResolutionIndex = 0
        cMain.kvnEncodeTypeIndex = 1
        var c = Qt.createComponent("DrawerHost.qml")
        compare(c.status, Component.Ready, c.errorString())
        host = c.createObject(root)
    }
    function cleanup() {
        host.destroy()
        host = null
        cMain.isConnected = false
        cMain.versionno = ""
        testSupport.removeFile("device_config.ini")
    }

    function test_pages_data() {
        var rows = []
        var shots = [[0, "KV41"], [1, "KVN"], [2, "KV41"], [2, "KV02"], [2, "KVN"], [3, "KV32"], [4, "KV41"], [5, "KV41"], [6, "KV41"]]
        for (var language = 0; language < 2; ++language) {
            for (var i = 0; i < shots.length; ++i)
                rows.push({ tag: (language ? "en" : "zh") + "-page" + shots[i][0] + "-" + shots[i][1],
                            language: language, page: shots[i][0], model: shots[i][1] })
        }
        return rows
    }

    function test_pages(data) {
        cMain.versionno = "T-" + data.model + "-0102030405"
        host.oldLanguageIndex = data.language
        host.drawer.currentPage = data.page
        waitForRendering(host)
        wait(300)
        var renderer = GraphicsInfo.api === GraphicsInfo.Software ? "software" : "default"
        var path = testSupport.saveWindow(host, "drawer-" + renderer + "-" + data.tag)
        verify(path !== "", "screenshot saved")
        compare(cutTexts(host.drawer), [], "texts that do not fit their box")
    }

    // Visible texts wider than their box, or elided; a person still looks
    // at the pictures for what this cannot see.
    function cutTexts(item) {
        var found = []
        if (!item.visible)
            return found
        if (item.hasOwnProperty("contentWidth") && item.hasOwnProperty("elide")
                && item.hasOwnProperty("truncated") && item.text !== undefined && item.text !== "") {
            if (item.truncated || item.contentWidth > item.width + 1 || item.contentHeight > item.height + 1)
                found.push(item.text + " (" + item.contentWidth.toFixed(0) + "x" + item.contentHeight.toFixed(0)
                           + " in " + item.width.toFixed(0) + "x" + item.height.toFixed(0) + ")")
        }
        for (var i = 0; i < item.children.length; ++i)
            found = found.concat(cutTexts(item.children[i]))
        return found
    }

    // The message dialog with its longest text, and an open list.
    function test_popups_data() {
        return [{ tag: "zh", language: 0 }, { tag: "en", language: 1 }]
    }
    function test_popups(data) {
        cMain.versionno = "T-KVN-0102030405"
        host.oldLanguageIndex = data.language
        host.drawer.currentPage = 0
        wait(0)
        var renderer = GraphicsInfo.api === GraphicsInfo.Software ? "software" : "default"
        host.drawer.customDialog.show(data.language === 0
            ? "请输入或选择正确的IP地址，网关，码率，分辨率和编码方式"
            : "Please input or choose correct IP,GateWay,BitRate,Resolution and EncodeType")
        tryVerify(function () { return host.drawer.customDialog.opened })
        wait(300)
        verify(testSupport.saveWindow(host, "drawer-" + renderer + "-" + data.tag + "-dialog") !== "")
        host.drawer.customDialog.close()
        tryVerify(function () { return !host.drawer.customDialog.visible })
        var list = findChild(host.drawer, "kvnBitRateList")
        mouseClick(list)
        tryVerify(function () { return list.popup.opened })
        wait(300)
        verify(testSupport.saveWindow(host, "drawer-" + renderer + "-" + data.tag + "-list") !== "")
        keyClick(Qt.Key_Escape)
    }
}
}
