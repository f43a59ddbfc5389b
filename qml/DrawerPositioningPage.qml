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

    component ArrowPad: GridLayout {
        property int group: 0
        columns: 3
        rowSpacing: 2
        columnSpacing: 2
        Item { Layout.preferredWidth: 40; Layout.preferredHeight: 40 }
        DrawerButton { Layout.preferredWidth: 40; Layout.preferredHeight: 40; text: "▲"; onClicked: page.cMain.adjust_up(parent.group) }
        Item { Layout.preferredWidth: 40; Layout.preferredHeight: 40 }
        DrawerButton { Layout.preferredWidth: 40; Layout.preferredHeight: 40; text: "◀"; onClicked: page.cMain.adjust_left(parent.group) }
        Item { Layout.preferredWidth: 40; Layout.preferredHeight: 40 }
        DrawerButton { Layout.preferredWidth: 40; Layout.preferredHeight: 40; text: "▶"; onClicked: page.cMain.adjust_right(parent.group) }
        Item { Layout.preferredWidth: 40; Layout.preferredHeight: 40 }
        DrawerButton { Layout.preferredWidth: 40; Layout.preferredHeight: 40; text: "▼"; onClicked: page.cMain.adjust_down(parent.group) }
        Item { Layout.preferredWidth: 40; Layout.preferredHeight: 40 }
    }

    Item { Layout.preferredHeight: 20 }
    RowLayout {
        Layout.alignment: Qt.AlignHCenter
        spacing: 30
        ArrowPad { group: 0 }
        ArrowPad { group: 1 }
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
