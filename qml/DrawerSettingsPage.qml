import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Drawer page 2: the camera functions, each a switch or a list, offered by
// pod model. Every switch needs the link; without it a switch shows its new
// position but sends nothing and the remembered state stays. The zoom
// buttons send in any state.
GridLayout {
    id: page
    columns: 2
    columnSpacing: 4
    rowSpacing: 6

    // A label and a switch; `sent(on)` runs only while the link is open.
    component SwitchCell: RowLayout {
        id: cell
        property alias label: cellLabel.text
        property alias checked: toggle.checked
        property string switchName: ""
        signal sent(bool on)
        spacing: 2
        DrawerLabel { id: cellLabel; labelWidth: 100 }
        DrawerSwitch {
            id: toggle
            objectName: cell.switchName
            onToggled: {
                if (cMain.isConnected)
                    cell.sent(checked)
            }
        }
    }

    function zoomVisibleTo() {
        var entries = kjgZoomList.model
        var index = drawer.zoomIndexFor(kjgZoomList.editText, entries)
        kjgZoomList.currentIndex = index
        kjgZoomList.editText = entries[index]
        cMain.setKjgZoomTo(index)
        drawer.kjgZoomToIndex = index
    }

    function zoomThermalTo() {
        var index = rcxZoomList.currentIndex
        if (index < 0) {
            drawer.postStatus(drawer.tr("错误: 没有选择热成像倍数", "Error: no thermal zoom chosen"), "red")
            return
        }
        cMain.setRcxZoomTo(index)
        drawer.rcxZoomToIndex = index
    }

    Item { Layout.preferredWidth: 100; Layout.preferredHeight: 30 }
    Item { Layout.preferredWidth: 100; Layout.preferredHeight: 30 }

    SwitchCell {
        switchName: "pointTrackSwitch"
        label: drawer.tr("指点跟踪", "PointTrack")
        checked: cMain.isTracking
        onSent: function (on) {
            cMain.isTracking = on
            if (!on)
                cMain.pointtrackstop()
        }
    }
    SwitchCell {
        switchName: "manualFocusSwitch"
        visible: drawer.shown("manualFocus")
        label: drawer.tr("手动对焦", "ManualFocus")
        checked: cMain.isManualFocus
        // The pod takes "close" as the start of manual focus.
        onSent: function (on) {
            cMain.isManualFocus = on
            if (on)
                cMain.manualFocusClose()
            else
                cMain.manualFocusOpen()
        }
    }
    SwitchCell {
        switchName: "osdSwitch"
        label: "OSD"
        checked: drawer.isOSDShow
        onSent: function (on) {
            drawer.isOSDShow = on
            on ? cMain.osdOpen() : cMain.osdClose()
        }
    }
    SwitchCell {
        switchName: "targetCheckSwitch"
        visible: drawer.shown("targetCheck")
        label: drawer.tr("目标检测", "Detection")
        checked: drawer.isTargetCheck
        onSent: function (on) {
            drawer.isTargetCheck = on
            on ? cMain.targetCheckOpen() : cMain.targetCheckClose()
        }
    }
    SwitchCell {
        switchName: "trackAutoZoomSwitch"
        visible: drawer.shown("trackAutoZoom")
        label: drawer.tr("跟踪自动变倍", "TrackAutoZoom")
        checked: drawer.isTrackAutoZoom
        onSent: function (on) {
            drawer.isTrackAutoZoom = on
            on ? cMain.trackAutoZoomOpen() : cMain.trackAutoZoomClose()
        }
    }
    SwitchCell {
        switchName: "continuousDistanceSwitch"
        visible: drawer.shown("continuousDistance")
        label: drawer.tr("连续测距", "ContinuousLRF")
        checked: drawer.isContinuousDistance
        onSent: function (on) {
            drawer.isContinuousDistance = on
            on ? cMain.continuousDistanceOpen() : cMain.continuousDistanceClose()
        }
    }
    SwitchCell {
        switchName: "clearFrogSwitch"
        visible: drawer.shown("clearFrog")
        label: drawer.tr("机芯除雾", "Defog")
        checked: drawer.isClearFrog
        onSent: function (on) {
            drawer.isClearFrog = on
            on ? cMain.clearFrogOpen() : cMain.clearFrogClose()
        }
    }
    SwitchCell {
        switchName: "electronicZoomSwitch"
        visible: drawer.shown("electronicZoom")
        label: drawer.tr("电子变倍", "ElectronicZoom")
        checked: drawer.isElectronicZoom
        onSent: function (on) {
            drawer.isElectronicZoom = on
            on ? cMain.electronicZoomOpen() : cMain.electronicZoomClose()
        }
    }
    SwitchCell {
        switchName: "laserLightSwitch"
        visible: drawer.shown("laserLight")
        label: drawer.tr("激光补光灯", "Fill Light")
        checked: drawer.isLaserLight
        onSent: function (on) {
            drawer.isLaserLight = on
            on ? cMain.laserLightOpen() : cMain.laserLightClose()
        }
    }

    RowLayout {
        objectName: "frameSizeCell"
        visible: drawer.shown("frameSize")
        spacing: 2
        DrawerLabel { labelWidth: 100; text: drawer.tr("跟踪框尺寸", "Track Frame Size") }
        DrawerList {
            objectName: "frameSizeList"
            Layout.preferredWidth: 70
            labels: [drawer.tr("自动", "Auto"), "32", "64", "96", "128", "256"]
            currentIndex: drawer.frameSizeIndex
            onCurrentIndexChanged: {
                if (currentIndex >= 0 && cMain.isConnected && currentIndex !== drawer.frameSizeIndex) {
                    cMain.setFrameSize(currentIndex)
                    drawer.frameSizeIndex = currentIndex
                }
            }
        }
    }

    RowLayout {
        objectName: "kjgZoomCell"
        spacing: 2
        DrawerButton {
            objectName: "kjgZoomButton"
            Layout.preferredWidth: 100
            Layout.preferredHeight: 40
            text: drawer.tr("可见光变倍至", "VisibleZoom")
            onClicked: page.zoomVisibleTo()
        }
        ComboBox {
            id: kjgZoomList
            objectName: "kjgZoomList"
            Layout.preferredWidth: 80
            Layout.preferredHeight: 30
            implicitHeight: 30
            editable: true
            topInset: 0
            bottomInset: 0
            font.pixelSize: 12
            model: drawer.kjgZoomEntries(drawer.podModel)
            currentIndex: drawer.kjgZoomToIndex
            // A new model (the pod's version arrived) resets the selection;
            // show the remembered one again.
            onModelChanged: currentIndex = Qt.binding(function () { return drawer.kjgZoomToIndex })
            validator: IntValidator { bottom: 1; top: 999 }
            background: Rectangle { color: "white"; radius: 4 }
            popup: DrawerListPopup { combo: kjgZoomList }
            delegate: ItemDelegate {
                required property int index
                required property var modelData
                width: kjgZoomList.width
                height: 28
                text: modelData
                font.pixelSize: 12
                highlighted: kjgZoomList.highlightedIndex === index
            }
        }
    }

    RowLayout {
        objectName: "rcxZoomCell"
        visible: drawer.shown("rcxZoom")
        spacing: 2
        DrawerButton {
            objectName: "rcxZoomButton"
            Layout.preferredWidth: 100
            Layout.preferredHeight: 40
            text: drawer.tr("热成像变倍至", "ThermalZoom")
            onClicked: page.zoomThermalTo()
        }
        DrawerList {
            id: rcxZoomList
            objectName: "rcxZoomList"
            Layout.preferredWidth: 70
            labels: drawer.numberEntries(8)
            currentIndex: drawer.rcxZoomToIndex
        }
    }

    // Keeps the rows at the top of the page.
    Item { Layout.columnSpan: 2; Layout.fillHeight: true }
}
