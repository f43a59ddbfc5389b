import QtQuick
import "RecordRules.js" as RecordRules

// The tool strip at the right edge of the picture: photo, record, the
// ground station's own record and snapshot, the thermal picture-in-picture
// and palette menus (for pods with a thermal mix), zoom, centring and work
// mode. Without a link every pod action does nothing at all; the local ones
// work without a link. Each action that does something says so on the
// status line.
Rectangle {
    id: strip
    objectName: "podControlsTools"

    required property var cMain
    required property StatusLine statusLine
    required property bool showThermalTools
    required property int zoomspeed
    // The ground station's own recorder (StreamRecorder).
    required property var recorder
    // The local record toggle's state: the pod is not asked.
    property bool showRecordStatus: false
    readonly property bool quickMenuOpen: zoomMenu.visible || centerMenu.visible || modeMenu.visible

    // A menu closed; the picture may take the keys back.
    signal menuClosed()

    // The strip's actions; without a link each of them does nothing at all.
    function takePhoto() {
        if (!strip.cMain.isConnected)
            return
        strip.cMain.takePhoto()
        strip.statusLine.post(() => qsTr("拍照功能已触发"), "orange")
    }

    function toggleRecord() {
        if (!strip.cMain.isConnected)
            return
        if (!strip.showRecordStatus) {
            strip.cMain.startRecord()
            strip.statusLine.post(() => qsTr("开始录像"), "orange")
        } else {
            strip.cMain.stopRecord()
            strip.statusLine.post(() => qsTr("停止录像"), "orange")
        }
        strip.showRecordStatus = !strip.showRecordStatus
    }

    function toggleLocalRecord() {
        strip.recorder.toggle()
        if (strip.recorder.recording)
            strip.statusLine.post(() => qsTr("开始本地录像"), "orange")
        else
            strip.statusLine.post(() => qsTr("停止本地录像"), "orange")
    }

    function takeLocalSnapshot() {
        if (!strip.recorder.snapshot())
            strip.statusLine.post(() => qsTr("没有可保存的画面"), "red")
    }

    Connections {
        target: strip.recorder
        function onSnapshotSaved(path) {
            strip.statusLine.post(() => qsTr("本地快照已保存: %1").arg(path.split("/").pop()), "green")
        }
        function onSnapshotFailed(failure, detail) {
            strip.statusLine.post(() => qsTr("本地快照失败：%1").arg(RecordRules.reasonText(failure)), "red")
        }
        function onFailureChanged() {
            if (strip.recorder.failure !== 0)
                strip.statusLine.post(() => qsTr("本地录像已停止：%1").arg(RecordRules.reasonText(strip.recorder.failure)), "red")
        }
    }

    // One menu entry: the call, its message in the colour shown, the menu closed.
    // The pod's zoom factor ("2.5x", "30x"); before the pod reports one,
    // its zoom step; "X–" while it has reported neither.
    function zoomLabel(factor, step) {
        if (factor > 0)
            return (factor < 10 ? factor.toFixed(1) : Math.round(factor)) + "x"
        return step > 0 ? "X" + Math.round(step) : "X–"
    }

    function menuAction(menu, call, message) {
        if (!strip.cMain.isConnected)
            return
        call()
        strip.statusLine.post(message)
        menu.close()
    }

    function zoomPress(zoomIn) {
        if (!strip.cMain.isConnected)
            return
        if (zoomIn)
            strip.cMain.zoomIn(strip.zoomspeed)
        else
            strip.cMain.zoomOut(strip.zoomspeed)
    }

    function linkedCall(call) {
        if (strip.cMain.isConnected)
            call()
    }

    width: 60
    height: toolColumn.buttonHeights + 8 * 9
    color: "#2C2C2C"
    radius: 8

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
    }

    Column {
        id: toolColumn
        anchors.fill: parent
        anchors.margins: 4
        spacing: 8
        readonly property int buttonHeights: photoButton.height + recordButton.height
                                             + localRecordButton.height + localSnapshotButton.height + hzhButton.height
                                             + wcButton.height + zoomButton.height + centerButton.height
                                             + modeButton.height

        StripButton {
            id: photoButton
            objectName: "tool_photo"
            iconSource: "qrc:/src/image/photo.png"
            onClicked: strip.takePhoto()
        }
        StripButton {
            id: recordButton
            objectName: "tool_record"
            iconSource: strip.showRecordStatus ? "qrc:/src/image/pause-solid.svg"
                                               : "qrc:/src/image/record.png"
            onClicked: strip.toggleRecord()
        }
        LocalStripButton {
            id: localRecordButton
            objectName: "tool_localRecord"
            kind: "record"
            active: strip.recorder.recording
            onClicked: strip.toggleLocalRecord()
        }
        LocalStripButton {
            id: localSnapshotButton
            objectName: "tool_localSnapshot"
            kind: "snapshot"
            onClicked: strip.takeLocalSnapshot()
        }
        StripButton {
            id: hzhButton
            objectName: "tool_hzh"
            shown: strip.showThermalTools
            iconSource: "qrc:/src/image/hzh.png"
            onClicked: hzhMenu.openBeside(hzhButton)
            QuickMenu {
                id: hzhMenu
                objectName: "hzhMenu"
                onClosed: strip.menuClosed()
                height: 170
                MenuEntry {
                    objectName: "hzhMenu_0"
                    iconSource: "qrc:/src/image/hzh0.png"
                    onClicked: strip.menuAction(hzhMenu, function () { strip.cMain.setHZH(0) }, qsTr("可见光嵌入热成像"))
                }
                MenuEntry {
                    objectName: "hzhMenu_1"
                    iconSource: "qrc:/src/image/hzh1.png"
                    onClicked: strip.menuAction(hzhMenu, function () { strip.cMain.setHZH(1) }, qsTr("热成像嵌入可见光"))
                }
                MenuEntry {
                    objectName: "hzhMenu_2"
                    iconSource: "qrc:/src/image/hzh2.png"
                    onClicked: strip.menuAction(hzhMenu, function () { strip.cMain.setHZH(2) }, qsTr("可见光"))
                }
                MenuEntry {
                    objectName: "hzhMenu_3"
                    iconSource: "qrc:/src/image/hzh3.png"
                    onClicked: strip.menuAction(hzhMenu, function () { strip.cMain.setHZH(3) }, qsTr("热成像"))
                }
            }
        }
        StripButton {
            id: wcButton
            objectName: "tool_wc"
            shown: strip.showThermalTools
            iconSource: "qrc:/src/image/wc.png"
            onClicked: wcMenu.openBeside(wcButton)
            QuickMenu {
                id: wcMenu
                objectName: "wcMenu"
                onClosed: strip.menuClosed()
                height: 130
                MenuEntry {
                    objectName: "wcMenu_0"
                    iconSource: "qrc:/src/image/wc0.png"
                    onClicked: strip.menuAction(wcMenu, function () { strip.cMain.setWC(0) }, qsTr("白热"))
                }
                MenuEntry {
                    objectName: "wcMenu_1"
                    iconSource: "qrc:/src/image/wc1.png"
                    onClicked: strip.menuAction(wcMenu, function () { strip.cMain.setWC(1) }, qsTr("黑热"))
                }
                MenuEntry {
                    objectName: "wcMenu_2"
                    iconSource: "qrc:/src/image/wc2.png"
                    onClicked: strip.menuAction(wcMenu, function () { strip.cMain.setWC(2) }, qsTr("彩热"))
                }
            }
        }
        StripButton {
            id: zoomButton
            objectName: "tool_zoom"
            iconSource: "qrc:/src/image/zoom_bg.png"
            onClicked: zoomMenu.openBeside(zoomButton)
            Text {
                objectName: "zoomText"
                anchors.centerIn: parent
                width: parent.width - 6
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 16
                font.bold: true
                // Shrinks to the badge rather than overflow it.
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 8
                color: "#FFFFFF"
                text: strip.zoomLabel(strip.cMain.zoom, strip.cMain.zoomint)
            }
            QuickMenu {
                id: zoomMenu
                objectName: "zoomMenu"
                onClosed: strip.menuClosed()
                height: 85
                MenuEntry {
                    objectName: "zoomMenu_in"
                    iconSource: "qrc:/src/image/zoom_in.png"
                    onPressed: strip.zoomPress(true)
                    onReleased: strip.linkedCall(function () { strip.cMain.zoomStop() })
                }
                MenuEntry {
                    objectName: "zoomMenu_out"
                    iconSource: "qrc:/src/image/zoom_out.png"
                    onPressed: strip.zoomPress(false)
                    onReleased: strip.linkedCall(function () { strip.cMain.zoomStop() })
                }
            }
        }
        StripButton {
            id: centerButton
            objectName: "tool_center"
            iconSource: "qrc:/src/image/one_click_center.png"
            onClicked: centerMenu.openBeside(centerButton)
            QuickMenu {
                id: centerMenu
                objectName: "centerMenu"
                onClosed: strip.menuClosed()
                height: 85
                MenuEntry {
                    objectName: "centerMenu_0"
                    iconSource: "qrc:/src/image/one_click_center.png"
                    onClicked: strip.menuAction(centerMenu, function () { strip.cMain.oneKeyCenter() }, qsTr("一键回中"))
                }
                MenuEntry {
                    objectName: "centerMenu_1"
                    iconSource: "qrc:/src/image/one_click_down.png"
                    onClicked: strip.menuAction(centerMenu, function () { strip.cMain.oneKeyDown() }, qsTr("一键向下"))
                }
            }
        }
        StripButton {
            id: modeButton
            objectName: "tool_mode"
            iconSource: "qrc:/src/image/mode_button.png"
            onClicked: modeMenu.openBeside(modeButton)
            QuickMenu {
                id: modeMenu
                objectName: "modeMenu"
                onClosed: strip.menuClosed()
                height: 130
                MenuEntry {
                    objectName: "modeMenu_0"
                    iconSource: "qrc:/src/image/heading_follow.png"
                    onClicked: strip.menuAction(modeMenu, function () { strip.cMain.modeYawFollow() }, qsTr("航向跟随模式"))
                }
                MenuEntry {
                    objectName: "modeMenu_1"
                    iconSource: "qrc:/src/image/heading_lock.png"
                    onClicked: strip.menuAction(modeMenu, function () { strip.cMain.modeYawLock() }, qsTr("航向锁定模式"))
                }
                MenuEntry {
                    objectName: "modeMenu_2"
                    iconSource: "qrc:/src/image/fpv_mode.png"
                    onClicked: strip.menuAction(modeMenu, function () { strip.cMain.modeFPV() }, qsTr("FPV模式"))
                }
            }
        }
    }
}
