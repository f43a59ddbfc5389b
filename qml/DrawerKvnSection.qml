import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "DrawerRules.js" as Rules

// The network settings of the pod's video encoder, at the foot of drawer
// page 0. The fields and lists show what the pod last reported until the
// operator changes one; from then on that one keeps the operator's value
// until the page is rebuilt.
ColumnLayout {
    id: section
    spacing: 10

    required property var cMain
    required property DrawerDialog dialog

    readonly property var bitRates: ["4Mbit/s", "8Mbit/s", "1Mbit/s", "1.5Mbit/s", "2Mbit/s", "2.5Mbit/s", "3Mbit/s"]
    readonly property var resolutions: ["1920x1080", "1280x720"]
    readonly property var encodings: ["H.264", "H.265"]

    function sendSettings() {
        var list = Rules.kvnList(ipField.text.trim(), gatewayField.text.trim(),
                                  bitRateList.currentIndex, resolutionList.currentIndex,
                                  encodeList.currentIndex)
        if (list === null) {
            section.dialog.show(qsTr("请输入或选择正确的IP地址，网关，码率，分辨率和编码方式"))
            return
        }
        var pod = section.cMain
        section.dialog.ask(qsTr("视频编码器将改用新的网络设置 (IP %1)，重启后生效；之后须用新地址连接。确定？")
                           .arg(ipField.text.trim()), function () { pod.setKVN(list) })
    }

    RowLayout {
        spacing: 2
        DrawerLabel { text: qsTr("IP") }
        DrawerField {
            id: ipField
            objectName: "kvnIpField"
            Layout.preferredWidth: 120
            text: section.cMain.kvnIPAddress
            onTextEdited: text = text
        }
        DrawerLabel { text: qsTr("网关") }
        DrawerField {
            id: gatewayField
            objectName: "kvnGatewayField"
            Layout.preferredWidth: 120
            text: section.cMain.kvnGateWay
            onTextEdited: text = text
        }
    }

    RowLayout {
        spacing: 2
        DrawerLabel { text: qsTr("码率") }
        DrawerList {
            id: bitRateList
            objectName: "kvnBitRateList"
            Layout.preferredWidth: 120
            Layout.preferredHeight: 20
            implicitHeight: 20
            labels: section.bitRates
            currentIndex: section.cMain.kvnBitRateIndex
            onActivated: currentIndex = currentIndex
        }
        DrawerLabel { text: qsTr("分辨率") }
        DrawerList {
            id: resolutionList
            objectName: "kvnResolutionList"
            Layout.preferredWidth: 120
            Layout.preferredHeight: 20
            implicitHeight: 20
            labels: section.resolutions
            currentIndex: section.cMain.kvnResolutionIndex
            onActivated: currentIndex = currentIndex
        }
    }

    RowLayout {
        spacing: 2
        DrawerLabel { text: qsTr("编码方式") }
        DrawerList {
            id: encodeList
            objectName: "kvnEncodeList"
            Layout.preferredWidth: 120
            Layout.preferredHeight: 20
            implicitHeight: 20
            labels: section.encodings
            currentIndex: section.cMain.kvnEncodeTypeIndex
            onActivated: currentIndex = currentIndex
        }
        Item { Layout.fillWidth: true }
        DrawerButton {
            objectName: "kvnQueryButton"
            Layout.preferredWidth: 85
            Layout.preferredHeight: 40
            text: qsTr("查询")
            onClicked: section.cMain.queryKVN()
        }
        DrawerButton {
            objectName: "kvnSetButton"
            Layout.preferredWidth: 85
            Layout.preferredHeight: 40
            text: qsTr("设置")
            onClicked: section.sendSettings()
        }
    }
}
