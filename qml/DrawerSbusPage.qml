import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Drawer page 3: which SBUS channel drives which pod function ("null" for
// none). The lists show the pod's last SBUS reply; "Set" sends the thirteen
// choices and needs the link, "Query" asks the pod in any state.
GridLayout {
    id: page
    columns: 2
    columnSpacing: 4
    rowSpacing: 6

    readonly property var channelLabels: ["null"].concat(drawer.numberEntries(16))

    // Label texts and the controller property each list shows, in the
    // order the pod takes them.
    readonly property var functions: [
        { zh: "俯仰控制", en: "Pitch Control", property: "sbusPitchIndex" },
        { zh: "航向控制", en: "Yaw Control", property: "sbusYawIndex" },
        { zh: "可见光变倍", en: "Visible Zoom", property: "sbusKjgIndex" },
        { zh: "手动聚焦", en: "Manual Focus", property: "sbusManualFocusIndex" },
        { zh: "一键向下", en: "Down", property: "sbusDownIndex" },
        { zh: "一键回中", en: "Home", property: "sbusHomeIndex" },
        { zh: "拍照/录像", en: "Photo/Record", property: "sbusPhotoIndex" },
        { zh: "目标检测、跟踪", en: "Detect/Track", property: "sbusTargetIndex" },
        { zh: "画中画、伪彩切换", en: "PIP/IRColor", property: "sbusHzhWcIndex" },
        { zh: "热成像电子变倍", en: "IR Zoom", property: "sbusRcxZoomIndex" },
        { zh: "激光测距", en: "LRF", property: "sbusLaserDistanceIndex" },
        { zh: "激光补光灯", en: "Light", property: "sbusLaserLightIndex" },
        { zh: "OSD开关", en: "OSD Control", property: "sbusOsdIndex" }
    ]

    function sendMap() {
        if (!cMain.isConnected)
            return
        var chosen = []
        for (var i = 0; i < channels.count; ++i)
            chosen.push(channels.itemAt(i).chosen)
        cMain.setSbus(drawer.sbusList(chosen))
    }

    Item { Layout.preferredWidth: 100; Layout.preferredHeight: 30 }
    Item { Layout.preferredWidth: 100; Layout.preferredHeight: 30 }

    Repeater {
        id: channels
        model: page.functions
        delegate: RowLayout {
            required property var modelData
            required property int index
            readonly property int chosen: list.currentIndex
            spacing: 2
            DrawerLabel { labelWidth: 100; text: drawer.tr(modelData.zh, modelData.en) }
            DrawerList {
                id: list
                objectName: "sbusList" + index
                Layout.preferredWidth: 63
                Layout.preferredHeight: 20
                implicitHeight: 20
                labels: page.channelLabels
                currentIndex: cMain[modelData.property]
            }
        }
    }

    Item { Layout.preferredWidth: 100; Layout.preferredHeight: 40 }
    RowLayout {
        spacing: 0
        Item { Layout.preferredWidth: 100 }
        DrawerButton {
            objectName: "sbusQueryButton"
            Layout.preferredWidth: 85
            Layout.preferredHeight: 40
            text: drawer.tr("查询", "Query")
            onClicked: cMain.querySbusData()
        }
    }
    DrawerButton {
        objectName: "sbusSetButton"
        Layout.preferredWidth: 85
        Layout.preferredHeight: 40
        text: drawer.tr("设置", "Set")
        onClicked: page.sendMap()
    }

    // Keeps the rows at the top of the page.
    Item { Layout.columnSpan: 2; Layout.fillHeight: true }
}
