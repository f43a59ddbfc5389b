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

    readonly property var axisFunctions: [drawer.tr("未指定", "NULL"), drawer.tr("偏航角", "Yaw"),
                                          drawer.tr("俯仰角", "Pitch"), drawer.tr("变倍", "Zoom"),
                                          drawer.tr("聚焦", "Focus")]
    readonly property var keyFunctions: {
        var names = [drawer.tr("未指定", "NULL")]
        for (var i = 1; i < 15; ++i)
            names.push(drawer.tr("功能", "Function") + i)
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
                DrawerLabel { labelWidth: 20; text: modelData }
                ProgressBar { Layout.preferredWidth: 60; value: 0.5 }
                ProgressBar { Layout.preferredWidth: 60; value: 0.5 }
                DrawerList { Layout.preferredWidth: 90; labels: page.axisFunctions }
                CheckBox {
                    text: drawer.tr(modelData + "反向", modelData + " Opp")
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
                DrawerLabel { labelWidth: 65; text: drawer.tr("按键", "Button") + (index + 1) }
                DrawerList { Layout.preferredWidth: 120; labels: page.keyFunctions }
            }
        }
    }
}
