import QtQuick

// An entry of a tool strip menu: an icon that reports clicks, presses and
// releases.
Rectangle {
    id: menuEntry
    property alias iconSource: entryIcon.source
    signal clicked()
    signal pressed()
    signal released()
    width: parent ? parent.width : 45
    height: 35
    color: "transparent"
    radius: 4
    Image {
        id: entryIcon
        anchors.centerIn: parent
        width: 24
        height: 24
    }
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        onClicked: menuEntry.clicked()
        onPressed: menuEntry.pressed()
        onReleased: menuEntry.released()
    }
}
