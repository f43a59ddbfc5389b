import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "DrawerRules.js" as Rules

// Drawer page 2: the camera functions, each a switch or a list, offered by
// pod model. Every switch needs the link; without it a switch shows its new
// position but sends nothing and the remembered state stays. The zoom
// buttons send in any state.
GridLayout {
    id: page
    columns: 2
    columnSpacing: 4
    rowSpacing: 6

    required property var cMain
    required property StatusLine statusLine
    required property DrawerMemory memory
    // What the pod model offers (cMain.podCapabilities).
    required property var capabilities

    // A label and a switch; `sent(on)` runs only while `linked`.
    component SwitchCell: RowLayout {
        id: cell
        property alias label: cellLabel.text
        property alias checked: toggle.checked
        property string switchName: ""
        property bool linked: false
        signal sent(bool on)
        spacing: 2
        DrawerLabel { id: cellLabel; labelWidth: 100 }
        DrawerSwitch {
            id: toggle
            objectName: cell.switchName
            onToggled: {
                if (cell.linked)
                    cell.sent(checked)
            }
        }
    }

    function zoomVisibleTo() {
        var entries = kjgZoomList.model
        var index = Rules.zoomIndexFor(kjgZoomList.editText, entries)
        kjgZoomList.currentIndex = index
        kjgZoomList.editText = entries[index]
        page.cMain.setKjgZoomTo(index)
        page.memory.kjgZoomToIndex = index
    }

    function zoomThermalTo() {
        var index = rcxZoomList.currentIndex
        if (index < 0) {
            page.statusLine.post(() => qsTr("错误: 没有选择热成像倍数"), "red")
            return
        }
        page.cMain.setRcxZoomTo(index)
        page.memory.rcxZoomToIndex = index
    }

    Item { Layout.preferredWidth: 100; Layout.preferredHeight: 30 }
    Item { Layout.preferredWidth: 100; Layout.preferredHeight: 30 }

    SwitchCell {
        switchName: "pointTrackSwitch"
        linked: page.cMain.isConnected
        label: qsTr("指点跟踪")
        checked: page.cMain.isTracking
        onSent: function (on) {
            page.cMain.isTracking = on
            if (!on)
                page.cMain.pointtrackstop()
        }
    }
    SwitchCell {
        switchName: "manualFocusSwitch"
        linked: page.cMain.isConnected
        visible: page.capabilities.manualFocus
        label: qsTr("手动对焦")
        checked: page.cMain.isManualFocus
        // The pod takes "close" as the start of manual focus.
        onSent: function (on) {
            page.cMain.isManualFocus = on
            if (on)
                page.cMain.manualFocusClose()
            else
                page.cMain.manualFocusOpen()
        }
    }
    SwitchCell {
        switchName: "osdSwitch"
        linked: page.cMain.isConnected
        label: qsTr("OSD")
        checked: page.memory.isOSDShow
        onSent: function (on) {
            page.memory.isOSDShow = on
            on ? page.cMain.osdOpen() : page.cMain.osdClose()
        }
    }
    SwitchCell {
        switchName: "targetCheckSwitch"
        linked: page.cMain.isConnected
        visible: page.capabilities.targetCheck
        label: qsTr("目标检测")
        checked: page.memory.isTargetCheck
        onSent: function (on) {
            page.memory.isTargetCheck = on
            on ? page.cMain.targetCheckOpen() : page.cMain.targetCheckClose()
        }
    }
    SwitchCell {
        switchName: "trackAutoZoomSwitch"
        linked: page.cMain.isConnected
        visible: page.capabilities.trackAutoZoom
        label: qsTr("跟踪自动变倍")
        checked: page.memory.isTrackAutoZoom
        onSent: function (on) {
            page.memory.isTrackAutoZoom = on
            on ? page.cMain.trackAutoZoomOpen() : page.cMain.trackAutoZoomClose()
        }
    }
    SwitchCell {
        switchName: "continuousDistanceSwitch"
        linked: page.cMain.isConnected
        visible: page.capabilities.continuousDistance
        label: qsTr("连续测距")
        checked: page.memory.isContinuousDistance
        onSent: function (on) {
            page.memory.isContinuousDistance = on
            on ? page.cMain.continuousDistanceOpen() : page.cMain.continuousDistanceClose()
        }
    }
    SwitchCell {
        switchName: "clearFrogSwitch"
        linked: page.cMain.isConnected
        visible: page.capabilities.clearFrog
        label: qsTr("机芯除雾")
        checked: page.memory.isClearFrog
        onSent: function (on) {
            page.memory.isClearFrog = on
            on ? page.cMain.clearFrogOpen() : page.cMain.clearFrogClose()
        }
    }
    SwitchCell {
        switchName: "electronicZoomSwitch"
        linked: page.cMain.isConnected
        visible: page.capabilities.electronicZoom
        label: qsTr("电子变倍")
        checked: page.memory.isElectronicZoom
        onSent: function (on) {
            page.memory.isElectronicZoom = on
            on ? page.cMain.electronicZoomOpen() : page.cMain.electronicZoomClose()
        }
    }
    SwitchCell {
        switchName: "laserLightSwitch"
        linked: page.cMain.isConnected
        visible: page.capabilities.laserLight
        label: qsTr("激光补光灯")
        checked: page.memory.isLaserLight
        onSent: function (on) {
            page.memory.isLaserLight = on
            on ? page.cMain.laserLightOpen() : page.cMain.laserLightClose()
        }
    }

    RowLayout {
        objectName: "frameSizeCell"
        visible: page.capabilities.frameSize
        spacing: 2
        DrawerLabel { labelWidth: 100; text: qsTr("跟踪框尺寸") }
        DrawerList {
            objectName: "frameSizeList"
            Layout.preferredWidth: 70
            labels: [qsTr("自动"), "32", "64", "96", "128", "256"]
            currentIndex: page.memory.frameSizeIndex
            onCurrentIndexChanged: {
                if (currentIndex >= 0 && page.cMain.isConnected && currentIndex !== page.memory.frameSizeIndex) {
                    page.cMain.setFrameSize(currentIndex)
                    page.memory.frameSizeIndex = currentIndex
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
            text: qsTr("可见光变倍至")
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
            model: Rules.numberEntries(page.capabilities.visibleZoomMax)
            currentIndex: page.memory.kjgZoomToIndex
            // A new model (the pod's version arrived) resets the selection;
            // show the remembered one again.
            onModelChanged: currentIndex = Qt.binding(function () { return page.memory.kjgZoomToIndex })
            validator: IntValidator { bottom: 1; top: 999 }
            background: Rectangle { color: "white"; radius: 4 }
            popup: DrawerListPopup { combo: kjgZoomList }
            delegate: ItemDelegate {
                required property int index
                required property var modelData
                width: ListView.view.width
                height: 28
                text: modelData
                font.pixelSize: 12
                highlighted: ListView.isCurrentItem
            }
        }
    }

    RowLayout {
        objectName: "rcxZoomCell"
        visible: page.capabilities.rcxZoom
        spacing: 2
        DrawerButton {
            objectName: "rcxZoomButton"
            Layout.preferredWidth: 100
            Layout.preferredHeight: 40
            text: qsTr("热成像变倍至")
            onClicked: page.zoomThermalTo()
        }
        DrawerList {
            id: rcxZoomList
            objectName: "rcxZoomList"
            Layout.preferredWidth: 70
            labels: Rules.numberEntries(page.capabilities.thermalZoomMax)
            currentIndex: page.memory.rcxZoomToIndex
        }
    }

    // The ground station's own readout: needs no link.
    SwitchCell {
        switchName: "healthOverlaySwitch"
        linked: true
        label: qsTr("画面状态")
        checked: page.memory.showStreamHealth
        onSent: function (on) { page.memory.showStreamHealth = on }
    }
    SwitchCell {
        switchName: "crosshairSwitch"
        linked: true
        label: qsTr("十字准星")
        checked: page.memory.showCrosshair
        onSent: function (on) { page.memory.showCrosshair = on }
    }

    // Keeps the rows at the top of the page.
    Item { Layout.columnSpan: 2; Layout.fillHeight: true }
}
