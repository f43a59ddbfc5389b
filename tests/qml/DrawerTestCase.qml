import QtQuick
import QtTest

// What the drawer tests share: a fresh DrawerHost (main-window stand-in with
// the drawer shown) on `testRoot` for every test, the controller double set
// back to a closed link, no device_config.ini, and helpers that drive the
// drawer the way an operator does (clicks on buttons and list entries).
TestCase {
    id: testCase
    when: windowShown

    // The visible item the host is placed on (a TestCase is not drawn).
    property Item testRoot: null
    property var host: null
    readonly property var drawer: host ? host.drawer : null
    readonly property string configFile: "device_config.ini"

    function resetController() {
        cMain.clear()
        cMain.isConnected = false
        cMain.connectionType = ""
        cMain.versionno = ""
        cMain.connectResult = true
        cMain.connectAtOnce = true
        cMain.linkStateOverride = -1
        cMain.telemetryStale = false
        cMain.telemetryAge = -1
        cMain.availablePorts = []
        cMain.moveSpeed = 0
        cMain.isTracking = false
        cMain.isManualFocus = false
        cMain.kvnIPAddress = ""
        cMain.kvnGateWay = ""
        cMain.kvnBitRateIndex = -1
        cMain.kvnResolutionIndex = -1
        cMain.kvnEncodeTypeIndex = -1
        var sbus = ["sbusPitchIndex", "sbusYawIndex", "sbusKjgIndex", "sbusManualFocusIndex",
                    "sbusDownIndex", "sbusHomeIndex", "sbusPhotoIndex", "sbusTargetIndex",
                    "sbusHzhWcIndex", "sbusRcxZoomIndex", "sbusLaserDistanceIndex",
                    "sbusLaserLightIndex", "sbusOsdIndex"]
        for (var i = 0; i < sbus.length; ++i)
            cMain[sbus[i]] = 0
    }

    function init() {
        resetController()
        verify(testSupport.removeFile(configFile))
        host = createHost()
    }

    function cleanup() {
        if (host)
            host.destroy()
        host = null
        wait(0)
        resetController()
        testSupport.removeFile(configFile)
    }

    function createHost(properties) {
        var component = Qt.createComponent("DrawerHost.qml")
        compare(component.status, Component.Ready, component.errorString())
        var made = component.createObject(testRoot, properties || {})
        verify(made !== null)
        waitForRendering(made)
        return made
    }

    // A pod of `model` on an open TCP link ("" for a link without a version).
    function connectPod(model) {
        cMain.connectionType = "TCP"
        cMain.isConnected = true
        cMain.versionno = model === "" ? "" : "T-" + model + "-0102030405"
    }

    function showPage(page) {
        drawer.currentPage = page
        wait(0)
        verify(pageItem() !== null)
        return pageItem()
    }

    function pageItem() { return findChild(drawer, "pageLoader").item }

    function control(name) {
        var found = findChild(drawer, name)
        verify(found !== null, "no control " + name)
        return found
    }

    function click(name) {
        var item = control(name)
        verify(item.visible, name + " is hidden")
        mouseClick(item)
    }

    // Opens a list and clicks its entry `index`, as an operator does.
    // (On the arrow: a list the operator can type into takes a click on
    // its text as the start of typing.)
    function choose(list, index) {
        mouseClick(list, list.width - 5, list.height / 2)
        tryVerify(function () { return list.popup.opened }, 2000, "the list opens")
        var view = list.popup.contentItem
        view.positionViewAtIndex(index, ListView.Contain)
        wait(0)
        var entry = view.itemAtIndex(index)
        verify(entry !== null, "entry " + index)
        mouseClick(entry)
        tryVerify(function () { return !list.popup.visible }, 2000, "the list closes")
    }

    // Lets device_config.ini reach the disk before it is looked at.
    function settle() { wait(50) }

    function settingsText() {
        settle()
        return testSupport.fileExists(configFile) ? testSupport.readFile(configFile) : ""
    }
}
