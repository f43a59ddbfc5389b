import QtQuick
import QtQuick.Controls

// The message box the drawer's pages share: one text and an OK button.
Popup {
    id: dialog
    objectName: "customDialog"
    width: 300
    height: 150
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 20

    function show(message) {
        messageText.text = message === undefined ? "" : message
        open()
    }

    background: Rectangle {
        color: "#2D2D3D"
        radius: 12
        border.color: "#4A4A5A"
        border.width: 1
    }

    contentItem: Column {
        spacing: 15
        Text {
            id: messageText
            objectName: "customDialogMessage"
            width: parent.width
            height: 50
            font.pixelSize: 14
            color: "#E0E0E0"
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        DrawerButton {
            objectName: "customDialogButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 100
            height: 36
            text: qsTr("OK")
            onClicked: dialog.close()
        }
    }
}
