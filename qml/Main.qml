import QtQuick
import QtQuick.Window

Window {
    id: root
    width: 1280
    height: 720
    visible: true
    color: "black"
    title: qsTr("TAVIKControl")

    Text {
        anchors.centerIn: parent
        color: "white"
        font.pixelSize: 20
        text: (cMain.isConnected ? "已连接 " : "未连接 ") + cMain.connectionType
    }

    PodControlDrawer { id: drawer }
    TitleBar { id: titleBar; width: parent.width }
}
