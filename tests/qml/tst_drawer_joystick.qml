import QtQuick
import QtTest

// Drawer page 4 against the gamepad double: reached from the tool column,
// the device or "no gamepad", live bars and pressed marks, and every choice
// handed to the gamepad (which keeps it).
Item {
    id: root
    width: 470
    height: 650

    DrawerTestCase {
        name: "DrawerJoystick"
        testRoot: root

        function init() {
            testGamepad.reset()
            resetController()
            verify(testSupport.removeFile(configFile))
            host = createHost()
            click("pageButton4")
            compare(drawer.currentPage, drawer.pageJoyStickSettings)
        }

        function row(name) { return control(name) }
        function inRow(rowName, name) {
            var found = findChild(row(rowName), name)
            verify(found !== null, name + " in " + rowName)
            return found
        }

        // Scrolls the page so `item` is in view, as an operator would.
        function reveal(item) {
            var page = pageItem()
            var at = item.mapToItem(page.contentItem, 0, 0)
            page.contentY = Math.max(0, Math.min(at.y, page.contentHeight - page.height))
            wait(0)
        }

        function test_device() {
            compare(control("gamepadName").text, "未检测到手柄")
            host.oldLanguageIndex = 1
            compare(control("gamepadName").text, "No gamepad")
            testGamepad.deviceName = "Wireless Controller"
            testGamepad.present = true
            compare(control("gamepadName").text, "Wireless Controller")
        }

        // Bars fill from the centre, right for positive values.
        function test_bars_data() {
            return [
                { tag: "full left", value: -1, x: 0, width: 30, shaped: 15 },
                { tag: "half right", value: 0.5, x: 30, width: 15, shaped: 7.5 },
                { tag: "rest", value: 0, x: 30, width: 0, shaped: 0 },
                { tag: "beyond full", value: 2, x: 30, width: 30, shaped: 30 }
            ]
        }
        function test_bars(data) {
            testGamepad.present = true
            var raw = [0, 0, 0, 0, 0]
            raw[3] = data.value
            testGamepad.rawAxes = raw
            testGamepad.shapedAxes = raw.map(function (v) { return v / 2 })
            var fill = findChild(inRow("axisRow3", "raw"), "fill")
            compare(fill.x, data.x)
            compare(fill.width, data.width)
            compare(findChild(inRow("axisRow3", "shaped"), "fill").width, data.shaped)
            compare(findChild(inRow("axisRow0", "raw"), "fill").width, 0, "other axes at rest")
        }

        function test_pressedMarks() {
            var down = [false, false, true, false, false, false, false, false, false, true]
            testGamepad.buttons = down
            for (var b = 0; b < 10; ++b)
                compare(Qt.colorEqual(inRow("buttonRow" + b, "pressed").color, "#4CAF50"), down[b], "button " + (b + 1))
        }

        // The lists and boxes show the layout in use, in both languages.
        function test_showsTheLayout() {
            compare(inRow("axisRow0", "function").displayText, "偏航角")
            compare(inRow("axisRow2", "function").displayText, "未指定")
            compare(inRow("axisRow3", "invert").checked, true)
            compare(inRow("axisRow1", "invert").checked, false)
            compare(inRow("buttonRow0", "function").displayText, "拍照")
            compare(inRow("buttonRow4", "function").displayText, "变倍-（按住）")
            compare(inRow("buttonRow0", "function").count, 16)
            host.oldLanguageIndex = 1
            compare(inRow("axisRow1", "function").displayText, "Pitch")
            compare(inRow("buttonRow9", "function").displayText, "Speed up")
            compare(inRow("axisRow4", "invert").text, "U Opp")
            compare(findChild(row("deadZoneRow"), "slider").value, 10)
            compare(findChild(row("expoRow"), "slider").value, 30)
        }

        function test_choices_data() {
            return [
                { tag: "axis Z on focus", row: "axisRow2", index: 4, call: "setAxisFunction", args: [2, 4] },
                { tag: "button 10 on point tracking", row: "buttonRow9", index: 5, call: "setButtonFunction", args: [9, 5] },
                { tag: "button 1 on nothing", row: "buttonRow0", index: 0, call: "setButtonFunction", args: [0, 0] }
            ]
        }
        function test_choices(data) {
            reveal(row(data.row))
            choose(inRow(data.row, "function"), data.index)
            var calls = testGamepad.callsTo(data.call)
            compare(calls.length, 1)
            compare(calls[0].args, data.args)
            compare(inRow(data.row, "function").currentIndex, data.index)
        }

        function test_invertBox() {
            mouseClick(inRow("axisRow1", "invert"))
            compare(testGamepad.callsTo("setAxisInvert").length, 1)
            compare(testGamepad.callsTo("setAxisInvert")[0].args, [1, true])
            mouseClick(inRow("axisRow3", "invert"))
            compare(testGamepad.callsTo("setAxisInvert")[1].args, [3, false])
        }

        // The dead-zone is handed over once, when the slider is let go.
        function test_deadZoneOnRelease() {
            testGamepad.clear()
            var slider = findChild(row("deadZoneRow"), "slider")
            mousePress(slider, slider.width - 5, slider.height / 2)
            mouseMove(slider, slider.width * 0.6, slider.height / 2)
            compare(testGamepad.callsTo("deadZone").length, 0, "nothing while dragging")
            mouseRelease(slider, slider.width * 0.6, slider.height / 2)
            compare(testGamepad.callsTo("deadZone").length, 1)
            verify(testGamepad.deadZone > 10 && testGamepad.deadZone < 50, String(testGamepad.deadZone))
        }

        // Without a gamepad (a window the program gave none) the page still stands.
        function test_withoutAGamepad() {
            drawer.gamepad = null
            drawer.currentPage = drawer.pageInfo
            click("pageButton4")
            compare(control("gamepadName").text, "未检测到手柄")
            compare(inRow("axisRow0", "function").displayText, "偏航角")
        }
    }
}
