import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Controls.Material

// Drawer page 4: the layout of a joystick's axes and buttons. Nothing on it
// is sent or kept yet; its tool button is hidden.
Flickable {
    id: page
    contentHeight: rows.implicitHeight
    clip: true

    readonly property var axisFunctions: [qsTr("未指定"), qsTr("偏航角"),
                                          qsTr("俯仰角"), qsTr("变倍"),
                                          qsTr("聚焦")]
    readonly property var keyFunctions: {
        var names = [qsTr("未指定")]
        for (var i = 1; i < 15; ++i)
            names.push(qsTr("功能%1").arg(i))
        return names
    }

    ColumnLayout {
        id: rows
        width: page.width
        spacing: 6

        Repeater {
            // The entries carry the list texts: a delegate sees no id of the page.
            model: ["X", "Y", "Z", "R", "U"].map(function (axis) {
                return { axis: axis, functions: page.axisFunctions }
            })
            delegate: RowLayout {
                id: axisRow
                required property var modelData
                spacing: 4
                DrawerLabel { labelWidth: 20; text: axisRow.modelData.axis }
                ProgressBar { Layout.preferredWidth: 60; value: 0.5 }
                ProgressBar { Layout.preferredWidth: 60; value: 0.5 }
                DrawerList { Layout.preferredWidth: 90; labels: axisRow.modelData.functions }
                CheckBox {
                    text: qsTr("%1反向").arg(axisRow.modelData.axis)
                    font.pixelSize: 12
                    Material.foreground: "white"
                }
            }
        }
        Repeater {
            model: Array.from({ length: 10 }, function () { return page.keyFunctions })
            delegate: RowLayout {
                id: keyRow
                required property int index
                required property var modelData
                spacing: 4
                DrawerLabel { labelWidth: 65; text: qsTr("按键%1").arg(keyRow.index + 1) }
                DrawerList { Layout.preferredWidth: 120; labels: keyRow.modelData }
            }
        }
    }
}
