import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "DrawerRules.js" as Rules

// Drawer page 3: which SBUS channel drives which pod function ("null" for
// none). The lists show the pod's last SBUS reply; "Set" sends the thirteen
// choices and needs the link, "Query" asks the pod in any state.
GridLayout {
    id: page
    columns: 2
    columnSpacing: 4
    rowSpacing: 6

    required property var cMain

    readonly property var channelLabels: ["null"].concat(Rules.numberEntries(16))

    // Label texts and the controller property each list shows, in the
    // order the pod takes them.
    readonly property var functions: [
        { label: qsTr("俯仰控制"), property: "sbusPitchIndex" },
        { label: qsTr("航向控制"), property: "sbusYawIndex" },
        { label: qsTr("可见光变倍"), property: "sbusKjgIndex" },
        { label: qsTr("手动聚焦"), property: "sbusManualFocusIndex" },
        { label: qsTr("一键向下"), property: "sbusDownIndex" },
        { label: qsTr("一键回中"), property: "sbusHomeIndex" },
        { label: qsTr("拍照/录像"), property: "sbusPhotoIndex" },
        { label: qsTr("目标检测、跟踪"), property: "sbusTargetIndex" },
        { label: qsTr("画中画、伪彩切换"), property: "sbusHzhWcIndex" },
        { label: qsTr("热成像电子变倍"), property: "sbusRcxZoomIndex" },
        { label: qsTr("激光测距"), property: "sbusLaserDistanceIndex" },
        { label: qsTr("激光补光灯"), property: "sbusLaserLightIndex" },
        { label: qsTr("OSD开关"), property: "sbusOsdIndex" }
    ]

    function sendMap() {
        if (!page.cMain.isConnected)
            return
        var chosen = []
        for (var i = 0; i < channels.count; ++i)
            chosen.push(channels.itemAt(i).chosen)
        page.cMain.setSbus(Rules.sbusList(chosen))
    }

    Item { Layout.preferredWidth: 100; Layout.preferredHeight: 30 }
    Item { Layout.preferredWidth: 100; Layout.preferredHeight: 30 }

    Repeater {
        id: channels
        // The entries carry the controller and the channel texts: a delegate
        // sees no id of the page.
        model: page.functions.map(function (f) {
            return { label: f.label, property: f.property, pod: page.cMain, channels: page.channelLabels }
        })
        delegate: RowLayout {
            id: row
            required property var modelData
            required property int index
            readonly property int chosen: list.currentIndex
            spacing: 2
            DrawerLabel { labelWidth: 100; text: row.modelData.label }
            DrawerList {
                id: list
                objectName: "sbusList" + row.index
                Layout.preferredWidth: 63
                Layout.preferredHeight: 20
                implicitHeight: 20
                labels: row.modelData.channels
                currentIndex: row.modelData.pod[row.modelData.property]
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
            text: qsTr("查询")
            onClicked: page.cMain.querySbusData()
        }
    }
    DrawerButton {
        objectName: "sbusSetButton"
        Layout.preferredWidth: 85
        Layout.preferredHeight: 40
        text: qsTr("设置")
        onClicked: page.sendMap()
    }

    // Keeps the rows at the top of the page.
    Item { Layout.columnSpan: 2; Layout.fillHeight: true }
}
