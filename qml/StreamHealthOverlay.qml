import QtQuick

// The stream-health readout over the picture, switched in the drawer:
// pictures per second received and shown, bit rate, decode time per
// picture, size and codec, and the age of the picture on screen.
Rectangle {
    id: overlay

    required property var health

    width: column.implicitWidth + 12
    height: column.implicitHeight + 8
    radius: 4
    color: "#b0000000"

    Column {
        id: column
        x: 6
        y: 4
        spacing: 1
        Text {
            objectName: "healthRates"
            color: "white"
            font.pixelSize: 12
            text: qsTr("接收 %1 帧/秒  显示 %2 帧/秒").arg(overlay.health.receivedFps.toFixed(1))
                                                  .arg(overlay.health.shownFps.toFixed(1))
        }
        Text {
            objectName: "healthStream"
            color: "white"
            font.pixelSize: 12
            text: qsTr("码率 %1 kbit/s  解码 %2 ms").arg(overlay.health.bitrateKbps.toFixed(0))
                                                  .arg(overlay.health.decodeMs.toFixed(1))
        }
        Text {
            objectName: "healthPicture"
            color: "white"
            font.pixelSize: 12
            text: qsTr("%1×%2 %3  画面 %4 ms 前").arg(overlay.health.width).arg(overlay.health.height)
                                                .arg(overlay.health.codec === "" ? "-" : overlay.health.codec)
                                                .arg(Math.max(overlay.health.pictureAgeMs, 0))
        }
    }
}
