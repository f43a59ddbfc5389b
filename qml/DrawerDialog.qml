import QtQuick
import QtQuick.Controls

// The message box the drawer's pages share: one text and an OK button, or,
// for what cannot be taken back, a question whose confirm button does it.
Popup {
    id: dialog
    objectName: "customDialog"
    width: 300
    height: 160
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 20

    // What the confirm button does while a question is open.
    property var pendingAction: null

    function show(message) {
        pendingAction = null
        messageText.text = message === undefined ? "" : message
        open()
    }

    // Says what `action` will do; it runs only on the confirm button.
    function ask(message, action) {
        messageText.text = message
        pendingAction = action
        open()
    }

    function confirm() {
        var action = pendingAction
        pendingAction = null
        close()
        if (action)
            action()
    }

    onClosed: pendingAction = null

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
            height: 60
            font.pixelSize: 13
            color: "#E0E0E0"
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
            DrawerButton {
                objectName: "customDialogCancel"
                visible: dialog.pendingAction !== null
                width: 100
                height: 36
                text: qsTr("取消")
                onClicked: dialog.close()
            }
            DrawerButton {
                objectName: "customDialogButton"
                width: 100
                height: 36
                text: dialog.pendingAction !== null ? qsTr("确定") : qsTr("OK")
                onClicked: dialog.confirm()
            }
        }
    }
}
