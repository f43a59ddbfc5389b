import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Drawer page 5: fine adjustment of the picture position (two groups of
// arrows, 0 and 1) and a target position. Its tool button is hidden; the
// position buttons do nothing yet.
ColumnLayout {
    id: page
    spacing: 10

    required property var cMain

    function adjust(direction, group) {
        var calls = { up: cMain.adjust_up, left: cMain.adjust_left, right: cMain.adjust_right, down: cMain.adjust_down }
        calls[direction](group)
    }

    // Four arrows; `moved` names the one pressed.
    component ArrowPad: GridLayout {
        id: pad
        property int group: 0
        signal moved(string direction, int group)
        columns: 3
        rowSpacing: 2
        columnSpacing: 2
        Item { Layout.preferredWidth: 40; Layout.preferredHeight: 40 }
        DrawerButton { Layout.preferredWidth: 40; Layout.preferredHeight: 40; text: "▲"; onClicked: pad.moved("up", pad.group) }
        Item { Layout.preferredWidth: 40; Layout.preferredHeight: 40 }
        DrawerButton { Layout.preferredWidth: 40; Layout.preferredHeight: 40; text: "◀"; onClicked: pad.moved("left", pad.group) }
        Item { Layout.preferredWidth: 40; Layout.preferredHeight: 40 }
        DrawerButton { Layout.preferredWidth: 40; Layout.preferredHeight: 40; text: "▶"; onClicked: pad.moved("right", pad.group) }
        Item { Layout.preferredWidth: 40; Layout.preferredHeight: 40 }
        DrawerButton { Layout.preferredWidth: 40; Layout.preferredHeight: 40; text: "▼"; onClicked: pad.moved("down", pad.group) }
        Item { Layout.preferredWidth: 40; Layout.preferredHeight: 40 }
    }

    Item { Layout.preferredHeight: 20 }
    RowLayout {
        Layout.alignment: Qt.AlignHCenter
        spacing: 30
        ArrowPad { group: 0; onMoved: function (direction, group) { page.adjust(direction, group) } }
        ArrowPad { group: 1; onMoved: function (direction, group) { page.adjust(direction, group) } }
    }
    GridLayout {
        columns: 2
        columnSpacing: 2
        rowSpacing: 10
        DrawerLabel { text: qsTr("纬度") }
        DrawerField { Layout.preferredWidth: 150 }
        DrawerLabel { text: qsTr("经度") }
        DrawerField { Layout.preferredWidth: 150 }
    }
    RowLayout {
        spacing: 4
        DrawerButton { Layout.preferredWidth: 85; Layout.preferredHeight: 40; text: qsTr("设置") }
        DrawerButton { Layout.preferredWidth: 85; Layout.preferredHeight: 40; text: qsTr("开始") }
        DrawerButton { Layout.preferredWidth: 90; Layout.preferredHeight: 40; text: qsTr("目标目中") }
        DrawerButton { Layout.preferredWidth: 90; Layout.preferredHeight: 40; text: qsTr("飞机居中") }
    }
    GridLayout {
        columns: 2
        columnSpacing: 2
        DrawerLabel { text: qsTr("放大级别") }
        Text { color: "white"; font.pixelSize: 12; text: "" }
        DrawerLabel { text: qsTr("距离") }
        Text { color: "white"; font.pixelSize: 12; text: "" }
    }
    Item { Layout.fillHeight: true }
}
