import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Controls.Material

// Drawer page 4: the gamepad. The device in use (or none), each axis's
// reading before and after the dead-zone and expo with its function and
// invert box, the dead-zone and expo, and each button's pressed mark and
// function. Every choice goes to `gamepad`, which keeps it in the settings
// file; the readings are live, and nothing moves the pod while the drawer is
// open.
Flickable {
    id: page
    contentHeight: rows.implicitHeight
    clip: true

    // The program's GamepadController, or null where there is none (then
    // the page shows no device and its lists their defaults).
    required property var gamepad
    readonly property var pad: gamepad ? gamepad : noGamepad

    QtObject {
        id: noGamepad
        readonly property bool present: false
        readonly property string deviceName: ""
        readonly property var rawAxes: [0, 0, 0, 0, 0]
        readonly property var shapedAxes: [0, 0, 0, 0, 0]
        readonly property var buttons: []
        readonly property var axisFunctions: [1, 2, 0, 3, 3]
        readonly property var axisInverts: [false, false, false, true, false]
        readonly property var buttonFunctions: [1, 2, 3, 4, 8, 7, 12, 13, 15, 14]
        property int deadZone: 10
        property int expo: 30
        function setAxisFunction(axis, f) {}
        function setAxisInvert(axis, on) {}
        function setButtonFunction(button, f) {}
    }

    readonly property var axisNames: ["X", "Y", "Z", "R", "U"]
    readonly property var axisFunctions: [qsTr("未指定"), qsTr("偏航角"), qsTr("俯仰角"), qsTr("变倍"), qsTr("聚焦")]
    // In the order of the stored numbers (0 none .. 15 speed down).
    readonly property var keyFunctions: [
        qsTr("未指定"), qsTr("拍照"), qsTr("录像开始/停止"), qsTr("一键回中"), qsTr("一键向下"),
        qsTr("指点跟踪开/关"), qsTr("停止跟踪"), qsTr("变倍+（按住）"), qsTr("变倍-（按住）"),
        qsTr("近焦（按住）"), qsTr("远焦（按住）"), qsTr("画中画切换"), qsTr("下一伪彩"),
        qsTr("模式切换"), qsTr("速度+"), qsTr("速度-")
    ]

    // One model entry per button row, carrying what the row needs.
    function buttonEntries(pad, functions) {
        var entries = []
        for (var b = 0; b < 10; ++b)
            entries.push({ pad: pad, functions: functions })
        return entries
    }

    ColumnLayout {
        id: rows
        width: page.width
        spacing: 6

        Text {
            objectName: "gamepadName"
            Layout.fillWidth: true
            Layout.preferredHeight: 24
            text: page.pad.present ? page.pad.deviceName : qsTr("未检测到手柄")
            color: page.pad.present ? "white" : "#BDBDBD"
            font.bold: true
            font.pixelSize: 12
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }

        RowLayout {
            spacing: 4
            DrawerLabel { labelWidth: 20; text: "" }
            DrawerLabel { labelWidth: 60; text: qsTr("原始") }
            DrawerLabel { labelWidth: 60; text: qsTr("输出") }
        }

        // The entries carry the gamepad and the texts: a delegate sees no id
        // of the page.
        Repeater {
            model: page.axisNames.map(function (name) {
                return { name: name, pad: page.pad, functions: page.axisFunctions }
            })
            delegate: RowLayout {
                id: axisRow
                required property var modelData
                required property int index
                readonly property var pad: modelData.pad
                objectName: "axisRow" + index
                spacing: 4
                DrawerLabel { labelWidth: 20; text: axisRow.modelData.name }
                AxisBar { objectName: "raw"; value: axisRow.pad.rawAxes[axisRow.index] }
                AxisBar { objectName: "shaped"; value: axisRow.pad.shapedAxes[axisRow.index] }
                DrawerList {
                    objectName: "function"
                    Layout.preferredWidth: 90
                    labels: axisRow.modelData.functions
                    currentIndex: axisRow.pad.axisFunctions[axisRow.index]
                    onActivated: function (chosen) { axisRow.pad.setAxisFunction(axisRow.index, chosen) }
                }
                CheckBox {
                    objectName: "invert"
                    Layout.preferredHeight: 30
                    topPadding: 0
                    bottomPadding: 0
                    text: qsTr("%1反向").arg(axisRow.modelData.name)
                    font.pixelSize: 12
                    Material.foreground: "white"
                    checked: axisRow.pad.axisInverts[axisRow.index]
                    onToggled: axisRow.pad.setAxisInvert(axisRow.index, checked)
                }
            }
        }

        Repeater {
            model: [
                { name: "deadZone", label: qsTr("死区"), to: 50, pad: page.pad },
                { name: "expo", label: qsTr("曲线"), to: 100, pad: page.pad }
            ]
            delegate: RowLayout {
                id: shapeRow
                required property var modelData
                objectName: modelData.name + "Row"
                spacing: 4
                DrawerLabel { labelWidth: 65; text: shapeRow.modelData.label }
                Slider {
                    id: shapeSlider
                    objectName: "slider"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 30
                    from: 0
                    to: shapeRow.modelData.to
                    stepSize: 1
                    value: shapeRow.modelData.pad[shapeRow.modelData.name]
                    focusPolicy: Qt.NoFocus
                    // Kept when let go, not at every step of a drag.
                    onPressedChanged: {
                        if (!pressed)
                            shapeRow.modelData.pad[shapeRow.modelData.name] = Math.round(value)
                    }
                }
                DrawerLabel { labelWidth: 40; text: Math.round(shapeSlider.value) + "%" }
            }
        }

        Repeater {
            model: page.buttonEntries(page.pad, page.keyFunctions)
            delegate: RowLayout {
                id: buttonRow
                required property var modelData
                required property int index
                readonly property var pad: modelData.pad
                objectName: "buttonRow" + index
                spacing: 4
                DrawerLabel { labelWidth: 65; text: qsTr("按键%1").arg(buttonRow.index + 1) }
                Rectangle {
                    objectName: "pressed"
                    readonly property bool down: buttonRow.pad.buttons[buttonRow.index] === true
                    Layout.preferredWidth: 14
                    Layout.preferredHeight: 14
                    radius: 7
                    color: down ? "#4CAF50" : "#424242"
                    border.color: "#BDBDBD"
                    border.width: 1
                }
                DrawerList {
                    objectName: "function"
                    Layout.preferredWidth: 150
                    labels: buttonRow.modelData.functions
                    currentIndex: buttonRow.pad.buttonFunctions[buttonRow.index]
                    onActivated: function (chosen) { buttonRow.pad.setButtonFunction(buttonRow.index, chosen) }
                }
            }
        }
    }
}
