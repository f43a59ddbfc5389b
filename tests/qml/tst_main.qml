import QtQuick
import QtTest
import VideoRenderer
import "../../qml/PictureRules.js" as PictureRules

// The main window's rules and handlers against the controller double. The
// window is created per test with a stream on loopback (the file's, or one
// given for the run), so the video item tries 127.0.0.1 only; the settings
// file is read through a real DeviceConfig; handler liveness that depends on the
// picture is driven through the window's videoPlaying/videoState.
TestCase {
    id: testCase
    name: "MainWindow"
    when: windowShown

    property var main: null

    function createMain(ini) {
        if (ini === undefined)
            verify(testSupport.removeFile("device_config.ini"))
        else
            verify(testSupport.writeFile("device_config.ini", ini))
        var component = Qt.createComponent("../../qml/Main.qml")
        compare(component.status, Component.Ready, component.errorString())
        // The video plays the file's stream only when it is on loopback;
        // otherwise (the defaults name the pod's address) a loopback one.
        var override = /rtspIp=\S*127\.0\.0\.1/.test(ini || "") ? "" : "rtsp://127.0.0.1:554/live0"
        var window = component.createObject(null, { cMain: cMain, deviceConfig: testSupport.newDeviceConfig(),
                                                    streamOverride: override })
        verify(window !== null)
        main = window
        window.requestActivate()
        tryVerify(function () { return window.active }, 3000, "the window never became active")
        return window
    }

    function child(name) {
        var found = findChild(main, name)
        verify(found !== null, "no " + name)
        return found
    }

    // A window whose picture plays, so the pointer handlers are live.
    function playingMain() {
        var w = createMain("[RTSP]\nrtspIp=rtsp://127.0.0.1:1/live0\n")
        w.videoPlaying = true
        w.videoState = VideoRenderer.Playing
        return w
    }

    function init() {
        cMain.clear()
        cMain.isConnected = false
        cMain.versionno = ""
        cMain.isTracking = false
        cMain.isManualFocus = false
        cMain.moveSpeed = 128
        cMain.zoomint = 0
        cMain.message = ""
        cMain.linkStateOverride = -1
        cMain.nextReconnectAt = new Date(NaN)
        cMain.telemetryStale = false
        cMain.telemetryAge = -1
        Qt.uiLanguage = "zh_CN"
    }

    function cleanup() {
        if (main !== null) {
            main.destroy()
            main = null
            wait(0)
        }
    }

    // ------------------------------------------------------------ pure rules

    function test_getDirection_data() {
        // Each border angle, and a hair before it.
        var rows = [
            [0, "right"], [22.49, "right"], [22.5, "rightdown"], [67.49, "rightdown"], [67.5, "down"],
            [112.49, "down"], [112.5, "leftdown"], [157.49, "leftdown"], [157.5, "left"], [180, "left"],
            [-180, "left"], [-157.51, "left"], [-157.5, "leftup"], [-112.51, "leftup"], [-112.5, "up"],
            [-67.51, "up"], [-67.5, "rightup"], [-22.51, "rightup"], [-22.5, "right"]
        ]
        return rows.map(function (r) { return { tag: String(r[0]), angle: r[0], word: r[1] } })
    }

    function test_getDirection(data) {
        var w = createMain("")
        // A border angle belongs to the sector above it; nudged up by a hair
        // so rounding in cos/sin cannot push it below.
        var a = data.angle
        var rad = (a === 180 || a === -180 ? a : a + 1e-9) * Math.PI / 180
        var dx = 1000 * Math.cos(rad), dy = 1000 * Math.sin(rad)
        if (a === -180)
            dy = -0
        compare(PictureRules.getDirection(dx, dy), data.word)
    }

    function test_dragSpeeds_data() {
        return [
            { tag: "(-30,-40)", tx: -30, ty: -40, word: "leftup", x: 96, y: 128, call: "moveLeftUp" },
            { tag: "(40,-30)", tx: 40, ty: -30, word: "rightup", x: 128, y: 96, call: "moveRightUp" },
            { tag: "(25,70) whole part", tx: 25, ty: 70, word: "down", x: 45, y: 128, call: "moveDown" },
            { tag: "(-50,50)", tx: -50, ty: 50, word: "leftdown", x: 128, y: 128, call: "moveLeftDown" }
        ]
    }

    function test_dragSpeeds(data) {
        var w = createMain("")
        var s = PictureRules.dragSpeeds(data.tx, data.ty, 128)
        compare(s.x, data.x)
        compare(s.y, data.y)
        compare(PictureRules.getDirection(data.tx, data.ty), data.word)
        // Sent as the drag sends it, with the speeds of that moment.
        cMain.isConnected = true
        child("pictureInput").xspeed = s.x
        child("pictureInput").yspeed = s.y
        child("pictureInput").sendPtzCommand(data.word)
        compare(cMain.count(data.call), 1)
        if (data.call === "moveDown")
            compare(cMain.lastCall(data.call).args, [128])
        else
            compare(cMain.lastCall(data.call).args, [data.x, data.y])
    }

    function test_picturePoint_data() {
        var area = { x: 100, y: 20, width: 800, height: 600 }
        return [
            { tag: "top-left", x: 100, y: 20, area: area, p: { x: 0, y: 0 } },
            { tag: "bottom-right", x: 900, y: 620, area: area, p: { x: 255, y: 255 } },
            { tag: "centre", x: 500, y: 320, area: area, p: { x: 128, y: 128 } },
            { tag: "left bar", x: 99, y: 300, area: area, p: null },
            { tag: "below the picture", x: 500, y: 621, area: area, p: null },
            { tag: "no picture area", x: 0, y: 0, area: { x: 0, y: 0, width: 0, height: 0 }, p: null }
        ]
    }

    function test_picturePoint(data) {
        compare(PictureRules.picturePoint(data.x, data.y, data.area), data.p)
    }

    // The video item's state decides, never its status text; the window's
    // own menus and the drawer take the pointer.
    function test_handlersLive_data() {
        return [
            { tag: "playing", playing: true, state: VideoRenderer.Playing, menu: false, drawer: false, pointer: true, wheel: true },
            { tag: "stopped", playing: false, state: VideoRenderer.Stopped, menu: false, drawer: false, pointer: false, wheel: false },
            { tag: "reconnecting", playing: true, state: VideoRenderer.Reconnecting, menu: false, drawer: false, pointer: false, wheel: false },
            { tag: "retrying slowly", playing: true, state: VideoRenderer.RetryingSlowly, menu: false, drawer: false, pointer: false, wheel: false },
            { tag: "connecting", playing: false, state: VideoRenderer.Connecting, menu: false, drawer: false, pointer: false, wheel: false },
            { tag: "menu open", playing: true, state: VideoRenderer.Playing, menu: true, drawer: false, pointer: false, wheel: true },
            { tag: "drawer shown", playing: true, state: VideoRenderer.Playing, menu: false, drawer: true, pointer: false, wheel: false }
        ]
    }

    function test_handlersLive(data) {
        var w = createMain("")
        w.videoPlaying = data.playing
        w.videoState = data.state
        findChild(w, "podControlDrawer").visible = data.drawer
        if (data.menu)
            openMenu("tool_zoom", "zoomMenu_in")
        compare(w.pointerLive, data.pointer)
        compare(w.wheelLive, data.wheel)
    }

    // ------------------------------------------------------------ model gate

    function test_modelGate_data() {
        return [
            { tag: "no version", connected: true, version: "", shown: false },
            { tag: "KV32", connected: true, version: "T-KV32-01-02-03-04-05", shown: false },
            { tag: "KV25", connected: true, version: "T-kv25-01-02-03-04-05", shown: false },
            { tag: "KVN", connected: true, version: "F-KVN-01-02-03-04-05", shown: false },
            { tag: "KV41", connected: true, version: "T-KV41-01-02-03-04-05", shown: true },
            { tag: "KV31", connected: true, version: "C-KV31-01-02-03-04-05", shown: true },
            { tag: "unlisted", connected: true, version: "T-KX99-01-02-03-04-05", shown: true },
            { tag: "two fields", connected: true, version: "T-KV41", shown: false },
            { tag: "not connected", connected: false, version: "T-KV41-01-02-03-04-05", shown: false }
        ]
    }

    function test_modelGate(data) {
        var w = createMain("")
        cMain.versionno = data.version
        cMain.isConnected = data.connected
        compare(child("tool_hzh").visible, data.shown)
        compare(child("tool_wc").visible, data.shown)
        compare(child("podControlsTools").height, data.shown ? 432 : 352)
        var always = ["tool_photo", "tool_record", "tool_zoom", "tool_center", "tool_mode"]
        for (var i = 0; i < always.length; ++i)
            verify(child(always[i]).visible, always[i])
        if (data.tag === "KV41" || data.tag === "KV32")
            testSupport.saveWindow(w.contentItem, "main-strip-" + data.tag)
    }

    // ------------------------------------------------------- connection box

    // Each link state in its colour and words, in both languages; a loss
    // names the next automatic attempt's time.
    function test_connectionBox_data() {
        var at = new Date(2027, 0, 2, 1, 30, 5)
        var red = "#ff5252", amber = "#ffb300", green = "#3ddc5a"
        return [
            { tag: "closed zh", state: 0, en: false, says: "未连接", colour: red },
            { tag: "closed en", state: 0, en: true, says: "Disconnected", colour: red },
            { tag: "connecting zh", state: 1, en: false, says: "连接中…", colour: amber },
            { tag: "waiting zh", state: 2, en: false, says: "等待吊舱应答", colour: amber },
            { tag: "waiting en", state: 2, en: true, says: "Waiting for pod", colour: amber },
            { tag: "answering zh", state: 3, en: false, says: "已连接", colour: green },
            { tag: "answering en", state: 3, en: true, says: "Connected", colour: green },
            { tag: "silent zh", state: 4, en: false, says: "吊舱无响应", colour: amber },
            { tag: "silent en", state: 4, en: true, says: "Pod not responding", colour: amber },
            { tag: "lost zh", state: 5, en: false, at: at, says: "连接已断开，01:30:05 重连", colour: red },
            { tag: "lost en", state: 5, en: true, at: at, says: "Link lost, retry at 01:30:05", colour: red }
        ]
    }
    function test_connectionBox(data) {
        var w = createMain("[RTSP]\nrtspIp=rtsp://127.0.0.1:1/live0\n")
        cMain.nextReconnectAt = data.at !== undefined ? data.at : new Date(NaN)
        cMain.linkStateOverride = data.state
        Qt.uiLanguage = data.en ? "en" : "zh_CN"
        var label = child("connectionLabel")
        compare(label.text, data.says)
        compare(String(label.color), String(Qt.color(data.colour)))
        // A solid backing: the picture does not show through.
        verify(child("podSettings").color.a > 0.9)
        waitForRendering(w.contentItem)
        testSupport.saveWindow(child("podSettings"), "connection-" + data.tag.replace(" ", "-"))
    }

    function test_staleTelemetry_data() {
        return [
            { tag: "fresh", stale: false, age: 0, en: false, grey: false },
            { tag: "stale zh", stale: true, age: 3, en: false, grey: true, says: "3 秒前" },
            { tag: "stale en", stale: true, age: 3, en: true, grey: true, says: "3 s ago" },
            { tag: "never", stale: true, age: -1, en: true, grey: true, says: "no telemetry" }
        ]
    }
    function test_staleTelemetry(data) {
        var w = createMain("[RTSP]\nrtspIp=rtsp://127.0.0.1:1/live0\n")
        w.isPodInfoValuesShow = true
        Qt.uiLanguage = data.en ? "en" : "zh_CN"
        cMain.yaw = 12.5
        cMain.telemetryAge = data.age
        cMain.telemetryStale = data.stale
        var age = child("podInfo_age")
        compare(age.visible, data.grey)
        if (data.grey)
            compare(age.text, data.says)
        compare(String(child("podInfo_yaw").color), String(Qt.color(data.grey ? "#777777" : "white")))
        waitForRendering(w.contentItem)
        testSupport.saveWindow(child("podInfoBox"), "telemetry-" + data.tag.replace(" ", "-"))
        cMain.yaw = 0
    }

    // ----------------------------------------------------------- status line

    function test_statusRevertsTwoSecondsAfterTheFirstOfABurst() {
        var w = createMain("")
        var line = child("statusLine")
        // The promised two seconds, as the line's own timer holds them.
        compare(child("statusBar").revertTimer.interval, 2000)
        child("statusBar").post("第一", "red")
        wait(1500)
        child("statusBar").post("第二", "orange")
        compare(line.text, "第二")
        // A second start() did not restart the timer: 2 s after the first.
        tryVerify(function () { return line.text === child("videoRenderer").status }, 1000)
        compare(String(line.color), String(Qt.color(child("videoRenderer").playing ? "green" : "gray")))
        // A snapshot: the line no longer follows the video's status text.
        var snapshot = line.text
        var video = child("videoRenderer")
        tryVerify(function () { return video.status !== snapshot }, 8000, "the video's status never changed")
        verify(line.text !== video.status, line.text)
    }

    function test_messageKeepsColourWhenNoneGiven() {
        var w = createMain("")
        var line = child("statusLine")
        child("statusBar").post("a", "red")
        child("statusBar").post("b")
        compare(line.text, "b")
        compare(String(line.color), String(Qt.color("red")))
    }

    // A link that drops by itself shows why; one the operator closed shows
    // what the drawer says instead.
    function test_lostLinkIsShown_data() {
        return [
            { tag: "with the link's error", error: "串口连接丢失: 设备已断开", after: "", shown: "串口连接丢失: 设备已断开", colour: "red" },
            { tag: "without an error", error: "", after: "", shown: "吊舱连接已断开", colour: "red" },
            { tag: "operator disconnect", error: "", after: "TCP 连接已断开", shown: "TCP 连接已断开", colour: "orange" }
        ]
    }

    function test_lostLinkIsShown(data) {
        var w = createMain("")
        var line = child("statusLine")
        cMain.message = "旧的错误"
        cMain.isConnected = true
        wait(0)
        cMain.isConnected = false
        if (data.error !== "")
            cMain.message = data.error
        if (data.after !== "")
            child("statusBar").post(data.after, "orange")
        tryCompare(line, "text", data.shown, 500)
        compare(String(line.color), String(Qt.color(data.colour)))
        tryVerify(function () { return line.text === child("videoRenderer").status }, 3000)
    }

    // ---------------------------------------------------------------- wheel

    function test_wheelBurstSendsOneStop() {
        var w = playingMain()
        var video = child("videoRenderer")
        for (var i = 0; i < 3; ++i) {
            mouseWheel(video, 100, 100, 0, 120)
            wait(50)
        }
        compare(cMain.count("zoomIn"), 3)
        compare(cMain.lastCall("zoomIn").args, [4])
        compare(cMain.count("zoomStop"), 0)
        wait(60)
        compare(cMain.count("zoomStop"), 0)
        tryVerify(function () { return cMain.count("zoomStop") === 1 }, 300)
        wait(300)
        compare(cMain.count("zoomStop"), 1)
        mouseWheel(video, 100, 100, 0, -120)
        compare(cMain.count("zoomOut"), 1)
        // With a modifier the wheel is not ours.
        mouseWheel(video, 100, 100, 0, 120, Qt.NoButton, Qt.ControlModifier)
        compare(cMain.count("zoomIn"), 3)
    }

    // ------------------------------------------------------------ held keys

    // A release and a press of the same key within the gap are auto-repeat:
    // one move and one stop; a press after the gap is a new move.
    function test_keyHeldIsOneMove_data() {
        return [
            { tag: "W repeat as release and press", key: Qt.Key_W, gap: 10, move: "moveUp", stop: "stopMove", moves: 1 },
            { tag: "E repeat as release and press", key: Qt.Key_E, gap: 10, move: "zoomIn", stop: "zoomStop", moves: 1 },
            { tag: "W pressed again after the gap", key: Qt.Key_W, gap: 150, move: "moveUp", stop: "stopMove", moves: 2 }
        ]
    }
    function test_keyHeldIsOneMove(data) {
        var w = playingMain()
        var video = child("videoRenderer")
        video.forceActiveFocus()
        compare(findChild(w, "keyReleaseTimer").interval, 50)
        cMain.clear()
        keyPress(data.key)
        keyRelease(data.key)
        wait(data.gap)
        keyPress(data.key)
        compare(cMain.count(data.move), data.moves)
        compare(cMain.count(data.stop), data.moves - 1)
        keyRelease(data.key)
        compare(cMain.count(data.stop), data.moves - 1, "the stop waits out the gap")
        tryVerify(function () { return cMain.count(data.stop) === data.moves }, 500)
        compare(cMain.count(data.move), data.moves)
    }

    // Another key's press ends a release still waiting at once.
    function test_otherKeyEndsTheWait() {
        var w = playingMain()
        child("videoRenderer").forceActiveFocus()
        cMain.clear()
        keyPress(Qt.Key_W)
        keyRelease(Qt.Key_W)
        keyPress(Qt.Key_A)
        compare(cMain.names(), ["moveUp", "stopMove", "moveLeft"])
        keyRelease(Qt.Key_A)
        tryVerify(function () { return cMain.count("stopMove") === 2 }, 500)
    }

    // ------------------------------------------------------- clicks and drags

    // Clicks count on the painted picture only, scaled to it: its corners
    // are 0 and 255, the bars beside or above it send nothing. Two window
    // sizes, a wide and a narrow picture (the area as the video item would
    // fit it: centred, aspect kept).
    function test_clickScalesToThePicture_data() {
        var rows = []
        var sizes = [[1080, 720], [1500, 800]]
        var aspects = [[16, 9], [4, 3]]
        var points = [
            { tag: "top-left", fx: 0, fy: 0, call: true, x: 0, y: 0 },
            { tag: "bottom-right", fx: 1, fy: 1, call: true, x: 255, y: 255 },
            { tag: "centre tracking", fx: 0.5, fy: 0.5, call: true, x: 128, y: 128, tracking: true },
            { tag: "bar", bar: true, call: false }
        ]
        for (var i = 0; i < sizes.length; ++i)
            for (var j = 0; j < aspects.length; ++j)
                for (var k = 0; k < points.length; ++k) {
                    var row = Object.assign({}, points[k])
                    row.tag = sizes[i].join("x") + " " + aspects[j].join(":") + " " + points[k].tag
                    row.size = sizes[i]
                    row.aspect = aspects[j][0] / aspects[j][1]
                    rows.push(row)
                }
        return rows
    }

    function test_clickScalesToThePicture(data) {
        var w = playingMain()
        w.width = data.size[0]
        w.height = data.size[1]
        waitForRendering(w.contentItem)
        cMain.isConnected = true
        cMain.isTracking = data.tracking === true
        var video = child("videoRenderer")
        var input = child("pictureInput")
        var area = Qt.rect(0, 0, video.width, video.height)
        if (video.width / video.height > data.aspect) {
            area.width = video.height * data.aspect
            area.x = (video.width - area.width) / 2
        } else {
            area.height = video.width / data.aspect
            area.y = (video.height - area.height) / 2
        }
        input.pictureArea = area
        var x, y
        if (data.bar) {
            // Halfway into the bar beside (or above) the picture.
            x = area.x > 0 ? area.x / 2 : area.width / 2
            y = area.y > 0 ? area.y / 2 : area.height / 2
        } else {
            x = area.x + Math.min(Math.max(data.fx * area.width, 1), area.width - 1)
            y = area.y + Math.min(Math.max(data.fy * area.height, 1), area.height - 1)
        }
        mouseClick(input, x, y)
        var call = data.tracking ? "pointtrack" : "pointmoveto"
        if (!data.call) {
            compare(cMain.count("pointmoveto") + cMain.count("pointtrack"), 0, cMain.names())
            return
        }
        compare(cMain.count(call), 1, cMain.names())
        compare(cMain.lastCall(call).args, [data.x, data.y])
    }

    function test_crosshairAndTrackingMark_data() {
        return [
            { tag: "cross, not tracking zh", cross: true, tracking: false, en: false },
            { tag: "no cross, tracking en", cross: false, tracking: true, en: true, says: "Point tracking: a click tracks" },
            { tag: "cross, tracking zh", cross: true, tracking: true, en: false, says: "指点跟踪：点击即跟踪" }
        ]
    }
    function test_crosshairAndTrackingMark(data) {
        var w = playingMain()
        Qt.uiLanguage = data.en ? "en" : "zh_CN"
        cMain.isTracking = data.tracking
        child("podControlDrawer").memory.showCrosshair = data.cross
        var cross = child("pictureCrosshair")
        var video = child("videoRenderer")
        // Centred on the picture the video item paints.
        compare(cross.x + cross.width / 2, video.paintedRect.x + video.paintedRect.width / 2)
        compare(cross.y + cross.height / 2, video.paintedRect.y + video.paintedRect.height / 2)
        compare(cross.children.length - 2, data.cross ? 2 : 0, "the two strokes")
        var mark = child("trackingMark")
        compare(mark.visible, data.tracking)
        if (data.tracking)
            compare(mark.children[0].text, data.says)
        waitForRendering(w.contentItem)
        testSupport.saveWindow(w.contentItem, "crosshair-" + data.tag.replace(/[ ,]+/g, "-"))
    }

    function test_rightClickStopsTrackingOnly() {
        var w = createMain("")
        var column = child("contentColumn")
        mouseClick(column, 200, 200, Qt.RightButton)
        compare(cMain.count("pointtrackstop"), 0)
        cMain.isTracking = true
        mouseClick(column, 200, 200, Qt.RightButton)
        compare(cMain.count("pointtrackstop"), 1)
    }

    // The strip and the connection box keep left presses from the picture;
    // right clicks and the wheel over them reach it.
    function test_overlaysPassOnlyRightClicksAndTheWheel() {
        var w = playingMain()
        cMain.isConnected = true
        cMain.isTracking = true
        var overlays = [child("podControlsTools"), child("podSettings")]
        for (var i = 0; i < overlays.length; ++i) {
            var o = overlays[i]
            mouseClick(o, o.width / 2, o.height - 3)
            mousePress(o, 5, o.height - 3)
            for (var step = 1; step <= 10; ++step)
                mouseMove(o, 5 - 6 * step, o.height - 3, -1, Qt.LeftButton)
            mouseRelease(o, 5 - 60, o.height - 3)
            compare(cMain.count("pointtrack") + cMain.count("pointmoveto") + cMain.count("moveLeft"), 0, cMain.names() + " on " + o.objectName)
            mouseClick(o, o.width / 2, o.height - 3, Qt.RightButton)
            compare(cMain.count("pointtrackstop"), i + 1)
            mouseWheel(o, o.width / 2, o.height - 3, 0, 120)
            compare(cMain.count("zoomIn"), i + 1)
        }
    }

    function test_clickWithoutLinkSendsNothing() {
        var w = playingMain()
        mouseClick(child("contentColumn"), 100, 100)
        compare(cMain.count("pointmoveto"), 0)
    }

    // In ten equal whole-pixel steps, so every point lies on the line.
    function drag(item, fromX, fromY, dx, dy) {
        mousePress(item, fromX, fromY)
        var steps = 10
        for (var i = 1; i <= steps; ++i)
            mouseMove(item, fromX + dx * i / steps, fromY + dy * i / steps, -1, Qt.LeftButton)
        mouseRelease(item, fromX + dx, fromY + dy)
    }

    function test_dragSendsItsSectors() {
        var w = playingMain()
        cMain.isConnected = true
        var column = child("contentColumn")
        drag(column, 400, 300, -30, -40)
        compare(cMain.names().filter(function (n) { return n !== "stopMove" }), ["moveLeftUp"])
        compare(cMain.lastCall("moveLeftUp").args, [96, 128])
        compare(cMain.count("stopMove"), 1)
        compare(cMain.count("pointmoveto"), 0)

        cMain.clear()
        drag(column, 400, 300, 40, -30)
        compare(cMain.lastCall("moveRightUp").args, [128, 96])
        compare(cMain.count("stopMove"), 1)
    }

    function test_dragInsideTheSquareSendsOnlyStop() {
        var w = playingMain()
        cMain.isConnected = true
        var column = child("contentColumn")
        mousePress(column, 400, 300)
        // Past the drag threshold in total, never more than 10 in an axis.
        var path = [[4, 4], [8, 8], [10, 10], [-10, 10], [-10, -10], [10, -10]]
        for (var i = 0; i < path.length; ++i)
            mouseMove(column, 400 + path[i][0], 300 + path[i][1], -1, Qt.LeftButton)
        mouseRelease(column, 410, 290)
        compare(cMain.names().filter(function (n) { return n !== "stopMove" && n !== "pointmoveto" }), [])
        verify(cMain.count("stopMove") <= 1)
    }

    function test_drawerOrMenuBlocksThePicture() {
        var w = playingMain()
        cMain.isConnected = true
        var column = child("contentColumn")
        var video = child("videoRenderer")

        mouseClick(child("podSettingsButton"))
        verify(child("podControlDrawer").visible)
        mouseClick(column, 100, 100)
        mouseWheel(video, 100, 100, 0, 120)
        drag(column, 300, 300, 60, 0)
        compare(cMain.names(), [])
        mouseClick(child("podSettingsButton"))
        verify(!child("podControlDrawer").visible)
        verify(video.activeFocus)

        // The zoom menu: clicks and drags on the picture are off, the wheel is not.
        mouseClick(child("tool_zoom"))
        tryVerify(function () { return child("zoomMenu_in").visible })
        verify(!w.pointerLive)
        verify(w.wheelLive)
        mouseWheel(video, 100, 100, 0, 120)
        compare(cMain.count("zoomIn"), 1)

        keyClick(Qt.Key_Escape)
        tryVerify(function () { return !child("zoomMenu_in").visible })
        verify(w.pointerLive)

        // The picture-in-picture and palette menus leave the picture live.
        cMain.versionno = "T-KV41-01-02-03-04-05"
        openMenu("tool_wc", "wcMenu_0")
        verify(w.pointerLive)
        keyClick(Qt.Key_Escape)
    }

    // ------------------------------------------------------------ tool strip

    function openMenu(button, entry) {
        // A button that has just appeared is placed at the next polish.
        waitForItemPolished(child(button).parent)
        mouseClick(child(button))
        tryVerify(function () { return child(entry).visible && child(entry).opacity === 1 }, 2000)
    }

    function test_stripWithoutLinkDoesNothing() {
        var w = createMain("")
        var line = child("statusLine")
        var before = line.text
        mouseClick(child("tool_photo"))
        mouseClick(child("tool_record"))
        compare(cMain.names(), [])
        compare(line.text, before)
        compare(w.showRecordStatus, false)
        openMenu("tool_mode", "modeMenu_0")
        mouseClick(child("modeMenu_0"))
        compare(cMain.names(), [])
        verify(child("modeMenu_0").visible)
    }

    function test_stripMenuItems_data() {
        return [
            { tag: "hzh 0", button: "tool_hzh", entry: "hzhMenu_0", call: "setHZH", args: [0], text: "可见光嵌入热成像" },
            { tag: "hzh 3", button: "tool_hzh", entry: "hzhMenu_3", call: "setHZH", args: [3], text: "热成像" },
            { tag: "wc 1", button: "tool_wc", entry: "wcMenu_1", call: "setWC", args: [1], text: "黑热" },
            { tag: "wc 2", button: "tool_wc", entry: "wcMenu_2", call: "setWC", args: [2], text: "彩热" },
            { tag: "centre", button: "tool_center", entry: "centerMenu_0", call: "oneKeyCenter", args: [], text: "一键回中" },
            { tag: "down", button: "tool_center", entry: "centerMenu_1", call: "oneKeyDown", args: [], text: "一键向下" },
            { tag: "follow", button: "tool_mode", entry: "modeMenu_0", call: "modeYawFollow", args: [], text: "航向跟随模式" },
            { tag: "lock", button: "tool_mode", entry: "modeMenu_1", call: "modeYawLock", args: [], text: "航向锁定模式" },
            { tag: "fpv", button: "tool_mode", entry: "modeMenu_2", call: "modeFPV", args: [], text: "FPV模式" }
        ]
    }

    function test_stripMenuItems(data) {
        var w = playingMain()
        cMain.versionno = "T-KV41-01-02-03-04-05"
        cMain.isConnected = true
        var line = child("statusLine")
        child("statusBar").post("x", "blue")
        openMenu(data.button, data.entry)
        mouseClick(child(data.entry))
        compare(cMain.count(data.call), 1)
        compare(cMain.lastCall(data.call).args, data.args)
        // The entry's click does not reach the picture under it.
        compare(cMain.names(), [data.call])
        compare(line.text, data.text)
        // The colour is left as it was.
        compare(String(line.color), String(Qt.color("blue")))
        tryVerify(function () { return !child(data.entry).visible })
    }

    function test_photoAndRecord() {
        var w = createMain("")
        cMain.isConnected = true
        var line = child("statusLine")
        mouseClick(child("tool_photo"))
        compare(cMain.count("takePhoto"), 1)
        compare(line.text, "拍照功能已触发")
        compare(String(line.color), String(Qt.color("orange")))

        var record = child("tool_record")
        mouseClick(record)
        compare(cMain.names().slice(-1), ["startRecord"])
        compare(line.text, "开始录像")
        verify(w.showRecordStatus)
        // The pause icon is an SVG: it needs the SVG image plugin.
        compare(String(record.iconSource), "qrc:/src/image/pause-solid.svg")
        tryCompare(record, "iconStatus", Image.Ready)
        mouseClick(record)
        compare(cMain.names().slice(-1), ["stopRecord"])
        compare(line.text, "停止录像")
        verify(!w.showRecordStatus)
        compare(String(record.iconSource), "qrc:/src/image/record.png")
    }

    function test_zoomMenuPressAndRelease() {
        var w = createMain("")
        cMain.isConnected = true
        openMenu("tool_zoom", "zoomMenu_in")
        var zin = child("zoomMenu_in")
        mousePress(zin)
        compare(cMain.names(), ["zoomIn"])
        compare(cMain.lastCall("zoomIn").args, [4])
        mouseRelease(zin)
        compare(cMain.names(), ["zoomIn", "zoomStop"])
        // It stays open for the next press.
        verify(zin.visible)
        var zout = child("zoomMenu_out")
        mousePress(zout)
        mouseRelease(zout)
        compare(cMain.names(), ["zoomIn", "zoomStop", "zoomOut", "zoomStop"])
        keyClick(Qt.Key_Escape)
    }

    function test_zoomText_data() {
        return [
            { tag: "nothing yet", zoom: 0, step: 0, text: "X–" },
            { tag: "step only", zoom: 0, step: 2.6, text: "X3" },
            { tag: "factor 2.5", zoom: 2.5, step: 3, text: "2.5x" },
            { tag: "factor 30", zoom: 30, step: 29, text: "30x" },
            { tag: "factor 120", zoom: 120, step: 29, text: "120x" }
        ]
    }

    function test_zoomText(data) {
        var w = createMain("")
        cMain.zoom = data.zoom
        cMain.zoomint = data.step
        var badge = child("zoomText")
        compare(badge.text, data.text)
        // Never wider than the strip's button.
        verify(badge.contentWidth <= child("tool_zoom").width, badge.contentWidth)
        cMain.zoom = 0
    }

    // The pod's own state at the top left: REC with its time from the pod's
    // flag, the work mode in the interface's language, the range when valid.
    function test_podState_data() {
        return [
            { tag: "recording zh", recording: true, mode: "Lock", range: 523.4, en: false,
              rec: "● REC 00:0", modeText: "锁定", rangeText: "测距 523.4 m" },
            { tag: "idle en", recording: false, mode: "Follow", range: 0, en: true, modeText: "Follow" },
            { tag: "down en", recording: true, mode: "Down", range: 12, en: true,
              rec: "● REC 00:0", modeText: "Down", rangeText: "Range 12.0 m" }
        ]
    }
    function test_podState(data) {
        var w = createMain("[RTSP]\nrtspIp=rtsp://127.0.0.1:1/live0\n")
        Qt.uiLanguage = data.en ? "en" : "zh_CN"
        cMain.isConnected = true
        cMain.workMode = data.mode
        cMain.laserdistance = data.range
        cMain.recording = data.recording
        var rec = child("podRecText")
        compare(rec.parent.visible, data.recording)
        if (data.recording) {
            verify(rec.text.indexOf(data.rec) === 0, rec.text)
            compare(findChild(w, "podRecordTimer").interval, 1000)
            tryVerify(function () { return /00:0[1-9]$/.test(rec.text) }, 3000, rec.text)
        }
        compare(child("podModeText").text, data.modeText)
        compare(child("podRangeText").parent.visible, data.range > 0)
        if (data.range > 0)
            compare(child("podRangeText").text, data.rangeText)
        testSupport.saveWindow(w.contentItem, "podstate-" + data.tag.replace(" ", "-"))
        cMain.recording = false
        cMain.workMode = ""
        cMain.laserdistance = 0
    }

    function test_speedValueBesideItsSlider() {
        var w = createMain("")
        cMain.moveSpeed = 77
        var drawer = child("podControlDrawer")
        drawer.visible = true
        drawer.currentPage = 1
        tryVerify(function () { return findChild(w, "speedValue") !== null })
        compare(findChild(w, "speedValue").text, "77")
    }

    function test_manualFocusBox() {
        var w = createMain("")
        var box = child("manualfocusbuttons")
        verify(!box.visible)
        cMain.isManualFocus = true
        verify(box.visible)
        cMain.isConnected = true
        var near = child("focusNearButton")
        mousePress(near)
        mouseRelease(near)
        var far = child("focusFarButton")
        mousePress(far)
        mouseRelease(far)
        compare(cMain.names(), ["manualFocusNear", "manualFocusStop", "manualFocusFar", "manualFocusStop"])
        verify(child("videoRenderer").activeFocus)
    }

    function test_telemetryBox() {
        var w = createMain("")
        var box = child("podInfoBox")
        verify(!box.visible)
        w.isPodInfoValuesShow = true
        verify(box.visible)
        cMain.targetAltitude = 120
        cMain.targetLatitude = 22.5
        cMain.targetLongitude = 113.25
        cMain.yaw = -12.34
        compare(child("podInfo_alt").text, "120.0")
        compare(child("podInfo_lat").text, "22.500000")
        compare(child("podInfo_lon").text, "113.250000")
        compare(child("podInfo_yaw").text, "-12.3")
    }

    // ----------------------------------------------------- language, drawer

    function test_languageSwitchesAtOnce() {
        var w = createMain("")
        var label = child("connectionLabel")
        compare(label.text, "未连接")
        w.oldLanguageIndex = 1
        compare(label.text, "Disconnected")
        cMain.isConnected = true
        compare(label.text, "Connected")
        w.oldLanguageIndex = 7
        compare(label.text, "Connected")
        w.oldLanguageIndex = 0
        compare(label.text, "已连接")
        // The English label stays inside its box.
        w.oldLanguageIndex = 1
        cMain.isConnected = false
        var box = child("podSettings")
        verify(label.mapToItem(box, 0, 0).x >= 4, "label starts at " + label.mapToItem(box, 0, 0).x)
    }

    function test_drawerToggleMovesTheFocus() {
        var w = createMain("")
        var drawer = child("podControlDrawer")
        var video = child("videoRenderer")
        verify(!drawer.visible)
        verify(video.activeFocus)
        mouseClick(child("podSettingsButton"))
        verify(drawer.visible)
        verify(!video.activeFocus)
        mouseClick(child("podSettingsButton"))
        verify(!drawer.visible)
        verify(video.activeFocus)
    }

    // The gamepad holds still while the drawer is open, and its device
    // coming and going is shown.
    function test_gamepad() {
        testGamepad.reset()
        testSupport.removeFile("device_config.ini")
        var component = Qt.createComponent("../../qml/Main.qml")
        main = component.createObject(null, { cMain: cMain, gamepad: testGamepad, deviceConfig: testSupport.newDeviceConfig(),
                                              streamOverride: "rtsp://127.0.0.1:554/live0" })
        verify(main !== null)
        verify(!testGamepad.drawerOpen)
        mouseClick(child("podSettingsButton"))
        verify(testGamepad.drawerOpen)
        mouseClick(child("podSettingsButton"))
        verify(!testGamepad.drawerOpen)
        testGamepad.deviceName = "Pad"
        testGamepad.present = true
        compare(child("statusLine").text, "手柄已连接: Pad")
        testGamepad.present = false
        compare(child("statusLine").text, "手柄已断开")
    }

    function test_newUrlWhileNotPlaying() {
        var w = createMain("")
        var line = child("statusLine")
        w.applyUrl("rtsp://127.0.0.1:2/other")
        compare(w.rtspUrl, "rtsp://127.0.0.1:2/other")
        compare(child("videoRenderer").source, "rtsp://127.0.0.1:2/other")
        compare(line.text, "URL已更新")
        compare(String(line.color), String(Qt.color("green")))
        verify(!w.isManuallyUpdating)
    }

    // -------------------------------------------------------------- settings

    function test_absentFileGivesDefaultsAndStaysAbsent() {
        var w = createMain()
        compare(w.rtspUrl, "rtsp://127.0.0.1:554/live0")
        compare(w.oldDeviceIp, "192.168.1.10")
        compare(w.oldDevicePort, 2000)
        compare(w.oldBaudRate, 115200)
        compare(w.oldLanguageIndex, 0)
        wait(100)
        verify(!testSupport.fileExists("device_config.ini"))
        w.destroy()
        main = null
        wait(50)
        verify(!testSupport.fileExists("device_config.ini"))
    }

    function test_settingsRead_data() {
        return [
            { tag: "valid", ini: "[RTSP]\nrtspIp=udp://127.0.0.1:5600\n[TCP]\ndeviceIp=127.0.0.2\ndevicePort=2345\n[COM]\nbaudRate=9600\n[%General]\nlanguageIndex=1\n",
              url: "udp://127.0.0.1:5600", ip: "127.0.0.2", port: 2345, baud: 9600, language: 1 },
            { tag: "garbage", ini: "[RTSP]\nrtspIp=\n[TCP]\ndeviceIp=\ndevicePort=abc\n[COM]\nbaudRate=0\n[General]\nlanguageIndex=x\n",
              url: "rtsp://127.0.0.1:554/live0", ip: "192.168.1.10", port: 2000, baud: 115200, language: 0 },
            { tag: "hand-written General", ini: "[General]\nlanguageIndex=1\n",
              url: "rtsp://127.0.0.1:554/live0", ip: "192.168.1.10", port: 2000, baud: 115200, language: 1 },
            { tag: "out of range", ini: "[TCP]\ndevicePort=70000\n[COM]\nbaudRate=2000000\n[General]\nlanguageIndex=3\n",
              url: "rtsp://127.0.0.1:554/live0", ip: "192.168.1.10", port: 2000, baud: 115200, language: 3 },
            { tag: "lists and fractions", ini: "[TCP]\ndeviceIp=1, 2\ndevicePort=20.5\n[COM]\nbaudRate=-9600\n",
              url: "rtsp://127.0.0.1:554/live0", ip: "192.168.1.10", port: 2000, baud: 115200, language: 0 },
            { tag: "not an ini file", ini: "\u0000\u0001garbage ]]] [[[ =\n=\n[",
              url: "rtsp://127.0.0.1:554/live0", ip: "192.168.1.10", port: 2000, baud: 115200, language: 0 }
        ]
    }

    function test_settingsRead(data) {
        var w = createMain(data.ini)
        compare(w.rtspUrl, data.url)
        compare(w.oldDeviceIp, data.ip)
        compare(w.oldDevicePort, data.port)
        compare(w.oldBaudRate, data.baud)
        compare(w.oldLanguageIndex, data.language)
        // Nothing is mended in the file: it is left as it was.
        w.destroy()
        main = null
        wait(50)
        compare(testSupport.readFile("device_config.ini"), data.ini)
    }
}
