import QtQuick

// Over the last picture when no new one has come for a second while the
// stream should be playing: "画面已冻结 n 秒"; gone with the next picture.
// Always on: a frozen picture must never look live.
Rectangle {
    id: warning

    required property var health

    visible: health.frozen
    width: label.implicitWidth + 24
    height: label.implicitHeight + 12
    radius: 6
    color: "#c0b71c1c"
    border.color: "white"
    border.width: 1

    Text {
        id: label
        objectName: "frozenText"
        anchors.centerIn: parent
        color: "white"
        font.pixelSize: 20
        font.bold: true
        text: qsTr("画面已冻结 %1 秒").arg(warning.health.frozenSeconds)
    }
}
