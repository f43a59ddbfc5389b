import QtQuick
import QtQuick.Controls
import QtQuick.Window

// The frameless window's own title bar: the title image, a surface that moves
// the window, and minimise, maximise/restore and close buttons. It only
// emits signals; the window carries them out.
Rectangle {
    id: titleBar
    height: 20
    color: "#000000"
    border.width: 0

    // What the bar believes; only its own maximise button changes it.
    property bool isMaxed: false

    // The program and its version, shown while the pointer rests on the bar.
    readonly property string versionText: Qt.application.name + " " + Qt.application.version
    HoverHandler { id: barHover }
    ToolTip.visible: barHover.hovered
    ToolTip.delay: 800
    ToolTip.text: versionText

    // A press on the bar's free surface: the window follows the pointer.
    signal moveRequested()
    signal closeClicked()
    signal minimizeClicked()
    signal maximizeClicked()
    signal normalClicked()

    function toggleMaximized() {
        if (isMaxed)
            normalClicked()
        else
            maximizeClicked()
        isMaxed = !isMaxed
    }

    component BarButton: Rectangle {
        id: button
        property alias iconSource: icon.source
        signal clicked()
        width: 25
        height: 25
        radius: 6
        color: area.containsMouse ? "#E81123" : "transparent"
        anchors.verticalCenter: parent.verticalCenter

        Image {
            id: icon
            anchors.centerIn: parent
            width: 12
            height: 12
            // Loaded at the size drawn: scaled down from a larger picture by
            // the software renderer, which has no mipmaps, the thin strokes
            // of these icons vanish.
            sourceSize: Qt.size(Math.ceil(width * Screen.devicePixelRatio),
                                Math.ceil(height * Screen.devicePixelRatio))
            fillMode: Image.PreserveAspectFit
            mipmap: true
        }
        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            onClicked: button.clicked()
        }
    }

    // Moves the window; the buttons' corner is left out.
    MouseArea {
        id: moveArea
        objectName: "titleMoveArea"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: Math.max(0, parent.width - 90)
        acceptedButtons: Qt.LeftButton
        onPressed: titleBar.moveRequested()
    }

    Row {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 5
        anchors.rightMargin: 15
        spacing: 5

        Image {
            id: titleImage
            objectName: "titleImage"
            anchors.verticalCenter: parent.verticalCenter
            width: 69
            height: 12
            source: "qrc:/src/image/title.png"
            fillMode: Image.PreserveAspectFit
        }
        Item {
            width: Math.max(0, row.width - titleImage.width - minimizeButton.width
                               - maximizeButton.width - closeButton.width - 4 * row.spacing)
            height: 1
        }
        BarButton {
            id: minimizeButton
            objectName: "minimizeButton"
            iconSource: "qrc:/src/image/min.png"
            onClicked: titleBar.minimizeClicked()
        }
        BarButton {
            id: maximizeButton
            objectName: "maximizeButton"
            iconSource: "qrc:/src/image/max.png"
            onClicked: titleBar.toggleMaximized()
        }
        BarButton {
            id: closeButton
            objectName: "closeButton"
            iconSource: "qrc:/src/image/close.png"
            onClicked: titleBar.closeClicked()
        }
    }
}
