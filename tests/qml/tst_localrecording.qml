import QtQuick
import QtTest
import "../../qml"

// The local recording mark and the frozen-picture warning against doubles
// of the recorder and the health readout: what they show and when.
Item {
    id: host
    width: 640
    height: 360

    QtObject {
        id: recorderDouble
        property bool recording: false
        property double elapsedMs: 0
        property double bytes: 0
        property int failure: 0
    }
    QtObject {
        id: healthDouble
        property bool frozen: false
        property int frozenSeconds: 0
    }

TestCase {
    id: testCase
    name: "LocalRecording"
    when: windowShown

    property var mark: null
    property var warning: null

    function init() {
        recorderDouble.recording = false
        recorderDouble.failure = 0
        recorderDouble.elapsedMs = 0
        recorderDouble.bytes = 0
        healthDouble.frozen = false
        healthDouble.frozenSeconds = 0
        var c = Qt.createComponent("../../qml/LocalRecordMark.qml")
        compare(c.status, Component.Ready, c.errorString())
        mark = c.createObject(host, { recorder: recorderDouble })
        var w = Qt.createComponent("../../qml/FrozenWarning.qml")
        compare(w.status, Component.Ready, w.errorString())
        warning = w.createObject(host, { health: healthDouble })
    }

    function cleanup() {
        mark.destroy()
        warning.destroy()
    }

    function test_texts_data() {
        return [
            { tag: "start", ms: 0, bytes: 0, text: "本地录像  00:00:00  0 KB" },
            { tag: "a minute", ms: 61999, bytes: 512 * 1024, text: "本地录像  00:01:01  512 KB" },
            { tag: "hours, megabytes", ms: 3723000, bytes: 157286400, text: "本地录像  01:02:03  150.0 MB" },
            { tag: "gigabytes", ms: 36000000, bytes: 3 * 1024 * 1024 * 1024, text: "本地录像  10:00:00  3.00 GB" }
        ]
    }

    function test_texts(data) {
        verify(!mark.visible)
        recorderDouble.recording = true
        recorderDouble.elapsedMs = data.ms
        recorderDouble.bytes = data.bytes
        verify(mark.visible)
        compare(findChild(mark, "localRecordText").text, data.text)
        verify(!findChild(mark, "localRecordFailure").visible)
    }

    function test_failureStaysUntilClicked_data() {
        return [
            { tag: "disk full", failure: 1, text: "本地录像已停止：磁盘已满" },
            { tag: "size limit", failure: 2, text: "本地录像已停止：文件超出大小限制" },
            { tag: "folder", failure: 3, text: "本地录像已停止：文件夹无法写入" },
            { tag: "other", failure: 4, text: "本地录像已停止：写入失败" }
        ]
    }

    function test_failureStaysUntilClicked(data) {
        recorderDouble.recording = true
        recorderDouble.recording = false
        recorderDouble.failure = data.failure
        var failed = findChild(mark, "localRecordFailure")
        verify(mark.visible && failed.visible)
        compare(failed.text, data.text)
        compare(String(failed.color), "#ff5252")
        mouseClick(mark)
        verify(!mark.visible)
        // The next recording hides it; a new failure shows again.
        recorderDouble.failure = 0
        recorderDouble.recording = true
        verify(mark.visible && !failed.visible)
        recorderDouble.recording = false
        recorderDouble.failure = data.failure
        verify(failed.visible)
    }

    function test_frozenWarning() {
        verify(!warning.visible)
        healthDouble.frozenSeconds = 1
        healthDouble.frozen = true
        verify(warning.visible)
        compare(findChild(warning, "frozenText").text, "画面已冻结 1 秒")
        healthDouble.frozenSeconds = 4
        compare(findChild(warning, "frozenText").text, "画面已冻结 4 秒")
        healthDouble.frozen = false
        verify(!warning.visible)
    }
}
}
