import QtQuick

// A stand-in for the gamepad in interface tests: the real one's properties
// (set by the test as a device would), and its invokables, which record
// their name and arguments in `calls` and change the layout as it would.
QtObject {
    property var calls: []
    function record(name, args) {
        calls = calls.concat([{ name: name, args: Array.prototype.slice.call(args) }])
    }
    function clear() { calls = [] }
    function callsTo(name) { return calls.filter(function (c) { return c.name === name }) }
    function reset() {
        clear()
        present = false
        deviceName = ""
        rawAxes = [0, 0, 0, 0, 0]
        shapedAxes = [0, 0, 0, 0, 0]
        buttons = [false, false, false, false, false, false, false, false, false, false]
        axisFunctions = [1, 2, 0, 3, 3]
        axisInverts = [false, false, false, true, false]
        buttonFunctions = [1, 2, 3, 4, 8, 7, 12, 13, 15, 14]
        deadZone = 10
        expo = 30
        drawerOpen = false
    }

    signal deviceChanged()
    property bool present: false
    property string deviceName: ""
    onPresentChanged: deviceChanged()
    property var rawAxes: [0, 0, 0, 0, 0]
    property var shapedAxes: [0, 0, 0, 0, 0]
    property var buttons: [false, false, false, false, false, false, false, false, false, false]
    property var axisFunctions: [1, 2, 0, 3, 3]
    property var axisInverts: [false, false, false, true, false]
    property var buttonFunctions: [1, 2, 3, 4, 8, 7, 12, 13, 15, 14]
    property int deadZone: 10
    property int expo: 30
    property bool drawerOpen: false
    property bool windowActive: true

    onDeadZoneChanged: record("deadZone", [deadZone])
    onExpoChanged: record("expo", [expo])

    function setAxisFunction(axis, f) {
        record("setAxisFunction", arguments)
        var list = axisFunctions.slice(); list[axis] = f; axisFunctions = list
    }
    function setAxisInvert(axis, on) {
        record("setAxisInvert", arguments)
        var list = axisInverts.slice(); list[axis] = on; axisInverts = list
    }
    function setButtonFunction(button, f) {
        record("setButtonFunction", arguments)
        var list = buttonFunctions.slice(); list[button] = f; buttonFunctions = list
    }
}
