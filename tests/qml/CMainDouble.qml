import QtQuick

// A stand-in for the controller in interface tests: every property of the
// real one (settable by the test), every signal, and every invokable, which
// records its name and arguments in `calls` instead of talking to a pod.
// A test resets it with clear() and reads what the interface asked for with
// callsTo(name), lastCall(name) or count(name).
QtObject {
    id: root

    property var calls: []
    // What the connect calls and getAvailablePorts() answer.
    property bool connectResult: true
    property var availablePorts: []

    function record(name, args) {
        var entry = { name: name, args: Array.prototype.slice.call(args) }
        calls = calls.concat([entry])
    }
    function clear() { calls = [] }
    function callsTo(name) { return calls.filter(function (c) { return c.name === name }) }
    function count(name) { return callsTo(name).length }
    function lastCall(name) {
        var list = callsTo(name)
        return list.length ? list[list.length - 1] : null
    }
    function names() { return calls.map(function (c) { return c.name }) }

    property bool isConnected: false
    // The link's state as LinkSession numbers it (0 Disconnected ... 5 Lost).
    // A test sets linkStateOverride for the states isConnected cannot say.
    property int linkStateOverride: -1
    readonly property int linkState: linkStateOverride >= 0 ? linkStateOverride : isConnected ? 3 : 0
    readonly property bool podAnswering: linkState === 3
    readonly property bool connecting: linkState === 1
    property date nextReconnectAt: new Date(NaN)
    property int reconnectDelayMs: 0
    property bool telemetryStale: false
    property int telemetryAge: -1
    // False: a connect stays under way until the test calls finishConnect().
    property bool connectAtOnce: true
    function finishConnect(ok, reason) { linkStateOverride = -1; isConnected = ok; connectFinished(ok, reason) }
    function startConnect() {
        if (connectAtOnce)
            connectFinished(connectResult, "")
        else
            linkStateOverride = 1
        return true
    }
    property string message: ""
    property string connectionType: ""
    property real yaw: 0
    property real pitch: 0
    property real roll: 0
    property bool recording: false
    property string workMode: ""
    property real zoom: 0
    property real zoomint: 0
    property bool tracking: false
    property real targetLatitude: 0
    property real targetLongitude: 0
    property int targetAltitude: 0
    property real laserdistance: 0
    property real planeLatitude: 0
    property real planeLongitude: 0
    property int planeAltitude: 0
    property real planeYaw: 0
    property bool isEE0A: false
    property string versionno: ""
    // As the controller works them out: the model from the version text
    // while the link is open, and its row of the real capability table.
    readonly property string podModel: {
        var fields = isConnected ? versionno.split("-") : []
        return fields.length >= 3 ? fields[1].toUpperCase() : ""
    }
    readonly property var podCapabilities: testSupport.capabilitiesOf(podModel)
    property bool isTracking: false
    property bool isManualFocus: false
    property int moveSpeed: 0
    property int upgradeProgress: 0
    property string upgradeRunning: ""
    property string upgradeKind: ""
    property string upgradeMessage: ""
    property string kvnIPAddress: ""
    property string kvnGateWay: ""
    property int kvnBitRateIndex: 0
    property int kvnResolutionIndex: 0
    property int kvnEncodeTypeIndex: 0
    property int sbusPitchIndex: 0
    property int sbusYawIndex: 0
    property int sbusKjgIndex: 0
    property int sbusManualFocusIndex: 0
    property int sbusDownIndex: 0
    property int sbusHomeIndex: 0
    property int sbusPhotoIndex: 0
    property int sbusTargetIndex: 0
    property int sbusHzhWcIndex: 0
    property int sbusRcxZoomIndex: 0
    property int sbusLaserDistanceIndex: 0
    property int sbusLaserLightIndex: 0
    property int sbusOsdIndex: 0

    signal connectionChanged(bool connected)
    signal connectFinished(bool ok, string reason)
    signal sbusDataError(string error)
    signal attitudeChanged()
    signal statusChanged()
    signal targetChanged()
    signal planeChanged()
    signal versionChanged()
    signal upgradeReportChanged()
    signal upgradeFinished(string kind, bool success)

    // Notify signals shared by several properties, as the real controller has.
    onIsConnectedChanged: connectionChanged(isConnected)
    onYawChanged: attitudeChanged()
    onPitchChanged: attitudeChanged()
    onRollChanged: attitudeChanged()
    onRecordingChanged: statusChanged()
    onWorkModeChanged: statusChanged()
    onVersionnoChanged: versionChanged()
    onUpgradeKindChanged: upgradeReportChanged()
    onUpgradeMessageChanged: upgradeReportChanged()

    function setConnectionType(type) { record("setConnectionType", arguments); connectionType = type }
    // The attempt starts and, unless connectAtOnce is false, ends at once
    // with connectResult.
    function connectSerial(portName, baudRate) { record("connectSerial", arguments); return startConnect() }
    function connectTCP(address, port) { record("connectTCP", arguments); return startConnect() }
    function disconnect() { record("disconnect", arguments); if (linkState === 1) linkStateOverride = -1 }
    function getAvailablePorts() { record("getAvailablePorts", arguments); return availablePorts }
    function resetConnection() { record("resetConnection", arguments) }
    function stopMove() { record("stopMove", arguments) }
    function moveUp(speed) { record("moveUp", arguments) }
    function moveDown(speed) { record("moveDown", arguments) }
    function moveLeft(speed) { record("moveLeft", arguments) }
    function moveRight(speed) { record("moveRight", arguments) }
    function moveLeftUp(xspeed, yspeed) { record("moveLeftUp", arguments) }
    function moveLeftDown(xspeed, yspeed) { record("moveLeftDown", arguments) }
    function moveRightUp(xspeed, yspeed) { record("moveRightUp", arguments) }
    function moveRightDown(xspeed, yspeed) { record("moveRightDown", arguments) }
    function zoomIn(speed) { record("zoomIn", arguments) }
    function zoomOut(speed) { record("zoomOut", arguments) }
    function zoomStop() { record("zoomStop", arguments) }
    function pointmoveto(x, y) { record("pointmoveto", arguments) }
    function pointtrack(x, y) { record("pointtrack", arguments) }
    function pointtrackstop() { record("pointtrackstop", arguments) }
    function targetCheckOpen() { record("targetCheckOpen", arguments) }
    function targetCheckClose() { record("targetCheckClose", arguments) }
    function takePhoto() { record("takePhoto", arguments) }
    function startRecord() { record("startRecord", arguments) }
    function stopRecord() { record("stopRecord", arguments) }
    function modeYawFollow() { record("modeYawFollow", arguments) }
    function modeYawLock() { record("modeYawLock", arguments) }
    function oneKeyDown() { record("oneKeyDown", arguments) }
    function oneKeyCenter() { record("oneKeyCenter", arguments) }
    function yawCenterOnly() { record("yawCenterOnly", arguments) }
    function pitchDownOnly() { record("pitchDownOnly", arguments) }
    function modeFPV() { record("modeFPV", arguments) }
    function modeUpward() { record("modeUpward", arguments) }
    function modeDownward() { record("modeDownward", arguments) }
    function setHZH(type) { record("setHZH", arguments) }
    function setWC(type) { record("setWC", arguments) }
    function continuousDistanceOpen() { record("continuousDistanceOpen", arguments) }
    function continuousDistanceClose() { record("continuousDistanceClose", arguments) }
    function setRcxZoomTo(value) { record("setRcxZoomTo", arguments) }
    function osdOpen() { record("osdOpen", arguments) }
    function osdClose() { record("osdClose", arguments) }
    function trackAutoZoomOpen() { record("trackAutoZoomOpen", arguments) }
    function trackAutoZoomClose() { record("trackAutoZoomClose", arguments) }
    function laserLightOpen() { record("laserLightOpen", arguments) }
    function laserLightClose() { record("laserLightClose", arguments) }
    function electronicZoomOpen() { record("electronicZoomOpen", arguments) }
    function electronicZoomClose() { record("electronicZoomClose", arguments) }
    function clearFrogOpen() { record("clearFrogOpen", arguments) }
    function clearFrogClose() { record("clearFrogClose", arguments) }
    function manualFocusOpen() { record("manualFocusOpen", arguments) }
    function manualFocusClose() { record("manualFocusClose", arguments) }
    function manualFocusNear() { record("manualFocusNear", arguments) }
    function manualFocusFar() { record("manualFocusFar", arguments) }
    function manualFocusStop() { record("manualFocusStop", arguments) }
    function querySbusData() { record("querySbusData", arguments) }
    function queryVersion() { record("queryVersion", arguments) }
    function setKjgZoomTo(value) { record("setKjgZoomTo", arguments) }
    function setFrequency(value) { record("setFrequency", arguments) }
    function setProtocl(type) { record("setProtocl", arguments) }
    function rtspRecovery() { record("rtspRecovery", arguments) }
    function queryKVN() { record("queryKVN", arguments) }
    function gimbalSetOn() { record("gimbalSetOn", arguments) }
    function gimbalSetOff() { record("gimbalSetOff", arguments) }
    function gimbalSetReboot() { record("gimbalSetReboot", arguments) }
    function setFrameSize(index) { record("setFrameSize", arguments) }
    function adjust_left(size) { record("adjust_left", arguments) }
    function adjust_right(size) { record("adjust_right", arguments) }
    function adjust_up(size) { record("adjust_up", arguments) }
    function adjust_down(size) { record("adjust_down", arguments) }
    function setSbus(sbus_channels) { record("setSbus", arguments) }
    function setTime() { record("setTime", arguments) }
    function gimbalSetToPitchYaw(pitch, yaw) { record("gimbalSetToPitchYaw", arguments) }
    function setKVN(kvn_channels) { record("setKVN", arguments) }
    function getMapData() { record("getMapData", arguments); return ({}) }
    // An update starts unless refuseUpdate is set (then nothing runs).
    property bool refuseUpdate: false
    function updateFirmwareByCom(portname, baud, filepath) {
        record("updateFirmwareByCom", arguments)
        if (!refuseUpdate)
            upgradeRunning = "serial"
    }
    // The online firmware update.
    function beginUpdate() {
        record("beginUpdate", arguments)
        if (!refuseUpdate)
            upgradeRunning = "online"
    }
    function completeUpdate() { record("completeUpdate", arguments) }
    function closeLinkForUpdate() { record("closeLinkForUpdate", arguments) }
    // The real controller's rule is tested in C++; here the page's call is seen.
    function firmwarePathFromUrl(url) { record("firmwarePathFromUrl", arguments); return "path of " + url }
}
