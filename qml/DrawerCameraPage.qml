import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Drawer page 1: the gimbal (reboot, telemetry box, mounting mode), its move
// speed, going to given angles, the pod's output protocol and frequency, and
// the interface language. What needs the link does nothing without it.
ColumnLayout {
    id: page
    spacing: 13

    function goToAngles() {
        if (!cMain.isConnected)
            return
        var angles = drawer.anglesToSend(pitchField.text, yawField.text, drawer.podModel)
        pitchField.text = String(angles.pitch)
        yawField.text = String(angles.yaw)
        cMain.gimbalSetToPitchYaw(angles.pitch, angles.yaw)
    }

    function changeMode(upright) {
        if (!cMain.isConnected)
            return
        if (upright) {
            customDialog.show(drawer.tr("切换为正置模式，重启后生效，注意吊舱安装方向",
                                        "Switching to upright mode requires a restart to take effect. \nPlease note the pod installation orientation."))
            cMain.modeUpward()
        } else {
            customDialog.show(drawer.tr("切换为倒置模式，重启后生效，注意吊舱安装方向",
                                        "Switching to inverted mode requires a restart to take effect. \nPlease note the pod installation orientation."))
            cMain.modeDownward()
        }
    }

    Item { Layout.preferredHeight: 30 - page.spacing; Layout.fillWidth: true }

    RowLayout {
        Layout.alignment: Qt.AlignHCenter
        spacing: 2
        DrawerButton {
            objectName: "rebootButton"
            Layout.preferredWidth: 90
            Layout.preferredHeight: 40
            text: drawer.tr("云台重启", "Reboot")
            onClicked: {
                if (cMain.isConnected)
                    cMain.gimbalSetReboot()
            }
        }
        DrawerButton {
            objectName: "infoToggleButton"
            Layout.preferredWidth: 90
            Layout.preferredHeight: 40
            text: drawer.tr("数据显示", "Information")
            onClicked: drawer.hostWindow.isPodInfoValuesShow = !drawer.hostWindow.isPodInfoValuesShow
        }
        DrawerButton {
            objectName: "uprightModeButton"
            Layout.preferredWidth: 90
            Layout.preferredHeight: 40
            visible: drawer.shown("uprightMode")
            text: drawer.tr("正置模式", "Upright Mode")
            onClicked: page.changeMode(true)
        }
        DrawerButton {
            objectName: "invertedModeButton"
            Layout.preferredWidth: 90
            Layout.preferredHeight: 40
            visible: drawer.shown("invertedMode")
            text: drawer.tr("倒置模式", "Inverted Mode")
            onClicked: page.changeMode(false)
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 2
        // Wider than the other labels: the slider takes what is left.
        DrawerLabel { labelWidth: 80; text: drawer.tr("运动速度", "MoveSpeed") }
        Slider {
            id: speedSlider
            objectName: "speedSlider"
            Layout.fillWidth: true
            Layout.preferredHeight: 30
            from: 0
            to: 255
            stepSize: 1
            value: cMain.moveSpeed
            focusPolicy: Qt.NoFocus
            onPressedChanged: {
                if (!pressed && cMain.isConnected)
                    cMain.moveSpeed = Math.round(value)
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 2
        DrawerLabel { labelWidth: 65; text: drawer.tr("俯仰", "Pitch") }
        DrawerField {
            id: pitchField
            objectName: "pitchField"
            Layout.preferredWidth: 100
            validator: IntValidator {}
        }
        Item { Layout.preferredWidth: 10 - 2 }
        DrawerLabel { labelWidth: 65; text: drawer.tr("航向", "Yaw") }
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
            text: drawer.tr("转到", "Set")
            onClicked: page.goToAngles()
        }
    }

    GridLayout {
        columns: 5
        columnSpacing: 2
        rowSpacing: 13
        DrawerLabel { labelWidth: 65; text: drawer.tr("外发协议", "Protocol") }
        DrawerList {
            objectName: "protocolList"
            Layout.preferredWidth: 100
            labels: ["EE01", "EE03"]
            currentIndex: drawer.protocolIndex
            onCurrentIndexChanged: {
                if (currentIndex >= 0 && cMain.isConnected && currentIndex !== drawer.protocolIndex) {
                    cMain.setProtocl(currentIndex)
                    drawer.protocolIndex = currentIndex
                }
            }
        }
        Item { Layout.preferredWidth: 10 - 2 }
        DrawerLabel { labelWidth: 65; text: drawer.tr("回传频率", "Frequency") }
        DrawerList {
            objectName: "frequencyList"
            Layout.preferredWidth: 80
            labels: drawer.numberEntries(10)
            currentIndex: drawer.frequencyIndex
            onCurrentIndexChanged: {
                if (currentIndex >= 0 && cMain.isConnected && currentIndex !== drawer.frequencyIndex) {
                    cMain.setFrequency(currentIndex + 1)
                    drawer.frequencyIndex = currentIndex
                }
            }
        }

        DrawerLabel { labelWidth: 65; text: drawer.tr("语言选择", "Language") }
        DrawerList {
            objectName: "languageBox"
            Layout.preferredWidth: 100
            labels: ["中文", "English"]
            currentIndex: drawer.hostWindow.oldLanguageIndex === 0 || drawer.hostWindow.oldLanguageIndex === 1
                          ? drawer.hostWindow.oldLanguageIndex : -1
            // Needs no link: the choice is the interface's own.
            onCurrentIndexChanged: {
                if (currentIndex >= 0 && currentIndex !== drawer.hostWindow.oldLanguageIndex) {
                    drawer.writeSetting("General", "languageIndex", currentIndex)
                    drawer.hostWindow.oldLanguageIndex = currentIndex
                }
            }
        }
    }

    Item { Layout.fillHeight: true }
}
