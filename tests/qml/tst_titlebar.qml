import QtQuick
import QtTest
import "../../qml"

// The documents load in a real window and see the controller double.
TestCase {
    name: "Documents"
    when: windowShown

    function test_controllerDoubleRecords() {
        cMain.clear()
        cMain.moveUp(4)
        compare(cMain.count("moveUp"), 1)
        compare(cMain.lastCall("moveUp").args, [4])
    }

    function test_titleBarLoads() {
        var c = Qt.createComponent("../../qml/TitleBar.qml")
        compare(c.status, Component.Ready, c.errorString())
        var bar = c.createObject(this)
        verify(bar !== null)
        bar.destroy()
    }
}
