import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The network settings of the pod's video encoder, at the foot of drawer
// page 0. The fields and lists show what the pod last reported until the
// operator changes one; from then on that one keeps the operator's value
// until the page is rebuilt.
ColumnLayout {
    id: section
    spacing: 10

    readonly property var bitRates: ["4Mbit/s", "8Mbit/s", "1Mbit/s", "1.5Mbit/s", "2Mbit/s", "2.5Mbit/s", "3Mbit/s"]
    readonly property var resolutions: ["1920x1080", "1280x720"]
    readonly property var encodings: ["H.264", "H.265"]

    function sendSettings() {
        var list = drawer.kvnList(ipField.text.trim(), gatewayField.text.trim(),
                                  bitRateList.currentIndex, resolutionList.currentIndex,
                                  encodeList.currentIndex)
        if (list === null) {
            customDialog.show(drawer.tr("请输入或选择正确的IP地址，网关，码率，分辨率和编码方式",
                                        "Please input or choose correct IP,GateWay,BitRate,Resolution and EncodeType"))
            return
        }
        customDialog.show(drawer.tr("重启后生效", "Requires a restart to take effect."))
        cMain.setKVN(list)
    }

    RowLayout {
        spacing: 2
        DrawerLabel { text: "IP" }
        DrawerField {
            id: ipField
            objectName: "kvnIpField"
            Layout.preferredWidth: 120
            text: cMain.kvnIPAddress
            onTextEdited: text = text
        }
        DrawerLabel { text: drawer.tr("网关", "Gateway") }
        DrawerField {
            id: gatewayField
            objectName: "kvnGatewayField"
            Layout.preferredWidth: 120
            text: cMain.kvnGateWay
            onTextEdited: text = text
        }
    }

    RowLayout {
        spacing: 2
        DrawerLabel { text: drawer.tr("码率", "Rate") }
        DrawerList {
            id: bitRateList
            objectName: "kvnBitRateList"
            Layout.preferredWidth: 120
            Layout.preferredHeight: 20
            implicitHeight: 20
            labels: section.bitRates
            currentIndex: cMain.kvnBitRateIndex
            onActivated: currentIndex = currentIndex
        }
        DrawerLabel { text: drawer.tr("分辨率", "Resolution") }
        DrawerList {
            id: resolutionList
            objectName: "kvnResolutionList"
            Layout.preferredWidth: 120
            Layout.preferredHeight: 20
            implicitHeight: 20
            labels: section.resolutions
            currentIndex: cMain.kvnResolutionIndex
            onActivated: currentIndex = currentIndex
        }
    }

    RowLayout {
        spacing: 2
        DrawerLabel { text: drawer.tr("编码方式", "Encode") }
        DrawerList {
            id: encodeList
            objectName: "kvnEncodeList"
            Layout.preferredWidth: 120
            Layout.preferredHeight: 20
            implicitHeight: 20
            labels: section.encodings
            currentIndex: cMain.kvnEncodeTypeIndex
            onActivated: currentIndex = currentIndex
        }
        Item { Layout.fillWidth: true }
        DrawerButton {
            objectName: "kvnQueryButton"
            Layout.preferredWidth: 85
            Layout.preferredHeight: 40
            text: drawer.tr("查询", "Query")
            onClicked: cMain.queryKVN()
        }
        DrawerButton {
            objectName: "kvnSetButton"
            Layout.preferredWidth: 85
            Layout.preferredHeight: 40
            text: drawer.tr("设置", "Set")
            onClicked: section.sendSettings()
        }
    }
}
