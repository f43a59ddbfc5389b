import QtQuick

// A button of the tool strip: an icon, hidden (and taking no room) when the
// pod has no such tool.
Rectangle {
    id: stripButton
    property alias iconSource: stripIcon.source
    readonly property int iconStatus: stripIcon.status
    property bool shown: true
    signal clicked()
    width: parent ? parent.width : 52
    height: shown ? 40 : 0
    visible: shown
    color: "transparent"
    radius: 4
    Image {
        id: stripIcon
        anchors.centerIn: parent
        width: 24
        height: 24
    }
    MouseArea {
        anchors.fill: parent
        onClicked: stripButton.clicked()
    }
}
