import QtQuick
import PodLink

// The box at the top right of the window: what the pod link is doing and
// whether the pod answers, and the button that shows and hides the settings
// drawer. Its backing is solid so the state reads over any picture.
Rectangle {
    id: box
    objectName: "podSettings"

    // cMain.linkState (LinkSession.State) and, after a loss, the time of the
    // next automatic attempt.
    required property int linkState
    property date nextReconnectAt: new Date(NaN)

    signal settingsClicked()

    // Red: no link; amber: on its way or the pod is quiet; green: the pod answers.
    readonly property color stateColour: linkState === LinkSession.Answering ? "#3ddc5a"
                                       : linkState === LinkSession.Disconnected
                                         || linkState === LinkSession.Lost ? "#ff5252" : "#ffb300"

    function stateText() {
        switch (linkState) {
        case LinkSession.Connecting: return qsTr("连接中…")
        case LinkSession.Waiting: return qsTr("等待吊舱应答")
        case LinkSession.Answering: return qsTr("已连接")
        case LinkSession.Silent: return qsTr("吊舱无响应")
        case LinkSession.Lost:
            if (isNaN(nextReconnectAt.getTime()))
                return qsTr("连接已断开")
            return qsTr("连接已断开，%1 重连").arg(Qt.formatTime(nextReconnectAt, "hh:mm:ss"))
        }
        return qsTr("未连接")
    }

    // Wide enough for the English label too.
    width: Math.max(100, 8 + connectionRow.width + connectionRow.anchors.rightMargin)
    height: 40
    radius: 4
    color: "#ee1e1e1e"
    border.width: 2
    border.color: stateColour

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
    }
    Row {
        id: connectionRow
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Text {
            id: connectionLabel
            objectName: "connectionLabel"
            width: contentWidth
            height: 25
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: 12
            font.bold: true
            color: box.stateColour
            text: box.stateText()
        }
        Image {
            id: podSettingsButton
            objectName: "podSettingsButton"
            width: 25
            height: 25
            anchors.verticalCenter: parent.verticalCenter
            source: "qrc:/src/image/settings.png"
            MouseArea {
                anchors.fill: parent
                onClicked: box.settingsClicked()
            }
        }
    }
}
