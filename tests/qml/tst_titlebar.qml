import QtQuick
import QtTest
import "../../qml"

// The title bar on its own: its buttons' emitted, isMaxed, and the surface
// that asks the window to move (counted in `moves`).
Item {
    id: host
    width: 600
    height: 100

TestCase {
    id: testCase
    name: "TitleBar"
    when: windowShown

    property var bar: null
    property var emitted: []
    property int moves: 0

    function init() {
        var c = Qt.createComponent("../../qml/TitleBar.qml")
        compare(c.status, Component.Ready, c.errorString())
        bar = c.createObject(host, { width: 600 })
        verify(bar !== null)
        emitted = []
        bar.closeClicked.connect(function () { emitted.push("close") })
        bar.minimizeClicked.connect(function () { emitted.push("minimize") })
        bar.maximizeClicked.connect(function () { emitted.push("maximize") })
        bar.normalClicked.connect(function () { emitted.push("normal") })
        moves = 0
        bar.moveRequested.connect(function () { testCase.moves++ })
        waitForItemPolished(bar)
    }

    function cleanup() {
        bar.destroy()
        bar = null
    }

    function test_controllerDoubleRecords() {
        cMain.clear()
        cMain.moveUp(4)
        compare(cMain.count("moveUp"), 1)
        compare(cMain.lastCall("moveUp").args, [4])
    }

    function test_maximiseTwiceMaximisesThenRestores() {
        compare(bar.height, 20)
        verify(!bar.isMaxed)
        mouseClick(findChild(bar, "maximizeButton"))
        verify(bar.isMaxed)
        mouseClick(findChild(bar, "maximizeButton"))
        verify(!bar.isMaxed)
        compare(emitted, ["maximize", "normal"])
    }

    function test_minimiseKeepsIsMaxed() {
        mouseClick(findChild(bar, "maximizeButton"))
        mouseClick(findChild(bar, "minimizeButton"))
        verify(bar.isMaxed)
        mouseClick(findChild(bar, "closeButton"))
        compare(emitted, ["maximize", "minimize", "close"])
    }

    function test_buttonsSitAtTheRightEdge() {
        var close = findChild(bar, "closeButton")
        var right = close.mapToItem(bar, close.width, 0).x
        compare(right, bar.width - 15)
        var title = findChild(bar, "titleImage")
        compare(title.mapToItem(bar, 0, 0).x, 5)
    }

    function test_dragSurfaceLeavesTheButtonCorner() {
        mousePress(bar, 100, 10)
        mouseRelease(bar, 100, 10)
        compare(testCase.moves, 1)
        // The rightmost 90 pixels, outside the buttons (the margin right of
        // the close button, the gap between two buttons): no move.
        var close = findChild(bar, "closeButton")
        var gapX = close.mapToItem(bar, 0, 0).x - 2
        var points = [bar.width - 5, gapX]
        for (var i = 0; i < points.length; ++i) {
            mousePress(bar, points[i], 10)
            mouseRelease(bar, points[i], 10)
        }
        compare(testCase.moves, 1)
        compare(emitted, [])
        // A double click has no action of its own.
        mouseDoubleClickSequence(bar, 100, 10)
        compare(emitted, [])
    }

    function test_hoverColoursAButton() {
        var close = findChild(bar, "closeButton")
        mouseMove(close, close.width / 2, close.height / 2)
        tryCompare(close, "color", Qt.color("#E81123"))
        mouseMove(bar, 100, 10)
        tryCompare(close, "color", Qt.color("transparent"))
    }
}
}
