import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "DrawerRules.js" as Rules

// Drawer page 1: the gimbal (reboot, telemetry box, mounting mode), its move
// speed, going to given angles, the pod's output protocol and frequency, and
// the interface language. What needs the link does nothing without it.
ColumnLayout {
    id: page
    spacing: 13

    required property var cMain
    required property SettingsFile settingsFile
    required property DrawerDialog dialog
    required property DrawerMemory memory
    // What the pod model offers (cMain.podCapabilities).
    required property var capabilities
    // The language list, each name in its own language.
    required property var languageNames

    signal telemetryToggled()

    function goToAngles() {
        if (!page.cMain.isConnected)
            return
        var angles = Rules.anglesToSend(pitchField.text, yawField.text, page.capabilities)
        pitchField.text = String(angles.pitch)
        yawField.text = String(angles.yaw)
        page.cMain.gimbalSetToPitchYaw(angles.pitch, angles.yaw)
    }

    function changeMode(upright) {
        if (!page.cMain.isConnected)
            return
        var pod = page.cMain
        if (upright)
            page.dialog.ask(qsTr("切换为正置模式，重启后生效，注意吊舱安装方向"), function () { pod.modeUpward() })
        else
            page.dialog.ask(qsTr("切换为倒置模式，重启后生效，注意吊舱安装方向"), function () { pod.modeDownward() })
    }

    Item { Layout.preferredHeight: 30 - page.spacing; Layout.fillWidth: true }

    RowLayout {
        Layout.alignment: Qt.AlignHCenter
        spacing: 2
        DrawerButton {
            objectName: "rebootButton"
            Layout.preferredWidth: 90
            Layout.preferredHeight: 40
            text: qsTr("云台重启")
            onClicked: {
                var pod = page.cMain
                if (pod.isConnected)
                    page.dialog.ask(qsTr("云台将重启：重启期间画面与控制中断，吊舱暂不应答。确定重启？"),
                                    function () { pod.gimbalSetReboot() })
            }
        }
        DrawerButton {
            objectName: "infoToggleButton"
            Layout.preferredWidth: 90
            Layout.preferredHeight: 40
            text: qsTr("数据显示")
            onClicked: page.telemetryToggled()
        }
        DrawerButton {
            objectName: "uprightModeButton"
            Layout.preferredWidth: 90
            Layout.preferredHeight: 40
            visible: page.capabilities.uprightMode
            text: qsTr("正置模式")
            onClicked: page.changeMode(true)
        }
        DrawerButton {
            objectName: "invertedModeButton"
            Layout.preferredWidth: 90
            Layout.preferredHeight: 40
            visible: page.capabilities.invertedMode
            text: qsTr("倒置模式")
            onClicked: page.changeMode(false)
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 2
        // Wider than the other labels: the slider takes what is left.
        DrawerLabel { labelWidth: 80; text: qsTr("运动速度") }
        Slider {
            id: speedSlider
            objectName: "speedSlider"
            Layout.fillWidth: true
            Layout.preferredHeight: 30
            from: 0
            to: 255
            stepSize: 1
            value: page.cMain.moveSpeed
            focusPolicy: Qt.NoFocus
            onPressedChanged: {
                if (!pressed && page.cMain.isConnected)
                    page.cMain.moveSpeed = Math.round(value)
            }
        }
        Text {
            objectName: "speedValue"
            Layout.preferredWidth: 30
            horizontalAlignment: Text.AlignRight
            font.pixelSize: 12
            color: "white"
            text: Math.round(speedSlider.value)
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 2
        DrawerLabel { labelWidth: 65; text: qsTr("俯仰") }
        DrawerField {
            id: pitchField
            objectName: "pitchField"
            Layout.preferredWidth: 100
            validator: IntValidator {}
        }
        Item { Layout.preferredWidth: 10 - 2 }
        DrawerLabel { labelWidth: 65; text: qsTr("航向") }
        DrawerField {
            id: yawField
            objectName: "yawField"
            Layout.preferredWidth: 80
            validator: IntValidator {}
        }
        DrawerButton {
            objectName: "goToButton"
            Layout.preferredWidth: 50
            Layout.preferredHeight: 30
            text: qsTr("转到")
            onClicked: page.goToAngles()
        }
    }

    GridLayout {
        columns: 5
        columnSpacing: 2
        rowSpacing: 13
        DrawerLabel { labelWidth: 65; text: qsTr("外发协议") }
        DrawerList {
            objectName: "protocolList"
            Layout.preferredWidth: 100
            labels: ["EE01", "EE03"]
            currentIndex: page.memory.protocolIndex
            onCurrentIndexChanged: {
                if (currentIndex >= 0 && page.cMain.isConnected && currentIndex !== page.memory.protocolIndex) {
                    page.cMain.setProtocl(currentIndex)
                    page.memory.protocolIndex = currentIndex
                }
            }
        }
        Item { Layout.preferredWidth: 10 - 2 }
        DrawerLabel { labelWidth: 65; text: qsTr("回传频率") }
        DrawerList {
            objectName: "frequencyList"
            Layout.preferredWidth: 80
            labels: Rules.numberEntries(10)
            currentIndex: page.memory.frequencyIndex
            onCurrentIndexChanged: {
                if (currentIndex >= 0 && page.cMain.isConnected && currentIndex !== page.memory.frequencyIndex) {
                    page.cMain.setFrequency(currentIndex + 1)
                    page.memory.frequencyIndex = currentIndex
                }
            }
        }

        DrawerLabel { labelWidth: 65; text: qsTr("语言选择") }
        DrawerList {
            objectName: "languageBox"
            Layout.preferredWidth: 100
            labels: page.languageNames
            currentIndex: page.settingsFile.oldLanguageIndex >= 0
                          && page.settingsFile.oldLanguageIndex < page.languageNames.length
                          ? page.settingsFile.oldLanguageIndex : -1
            // Needs no link: the choice is the interface's own.
            onCurrentIndexChanged: {
                if (currentIndex >= 0 && currentIndex !== page.settingsFile.oldLanguageIndex) {
                    page.settingsFile.write("General", "languageIndex", currentIndex)
                    page.settingsFile.oldLanguageIndex = currentIndex
                }
            }
        }
    }

    Item { Layout.fillHeight: true }
}
