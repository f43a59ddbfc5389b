import QtQuick

// The box at the top right of the window: whether the pod link is open, and
// the button that shows and hides the settings drawer.
Rectangle {
    id: box
    objectName: "podSettings"

    required property bool connected

    signal settingsClicked()

    // Wide enough for the English label too.
    width: Math.max(100, 8 + connectionRow.width + connectionRow.anchors.rightMargin)
    height: 40
    radius: 4
    color: "#80000000"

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
            color: "green"
            text: box.connected ? qsTr("已连接") : qsTr("未连接")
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
