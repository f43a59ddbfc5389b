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
            model: ["X", "Y", "Z", "R", "U"]
            delegate: RowLayout {
                required property string modelData
                spacing: 4
                DrawerLabel { labelWidth: 20; text: parent.modelData }
                ProgressBar { Layout.preferredWidth: 60; value: 0.5 }
                ProgressBar { Layout.preferredWidth: 60; value: 0.5 }
                DrawerList { Layout.preferredWidth: 90; labels: page.axisFunctions }
                CheckBox {
                    text: qsTr("%1反向").arg(parent.modelData)
                    font.pixelSize: 12
                    Material.foreground: "white"
                }
            }
        }
        Repeater {
            model: 10
            delegate: RowLayout {
                required property int index
                spacing: 4
                DrawerLabel { labelWidth: 65; text: qsTr("按键%1").arg(parent.index + 1) }
                DrawerList { Layout.preferredWidth: 120; labels: page.keyFunctions }
            }
        }
    }
}
