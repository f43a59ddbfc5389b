import QtQuick
import QtQuick.Controls

// The manual focus buttons at the left of the picture, shown while the pod
// is in manual focus: focus nearer or farther while held. Without a link a
// press does nothing.
Rectangle {
    id: focusButtons
    objectName: "manualfocusbuttons"

    required property var cMain

    width: 50
    height: 100
    radius: 10
    color: "#8C000000"
    visible: focusButtons.cMain.isManualFocus

    function linkedCall(call) {
        if (focusButtons.cMain.isConnected)
            call()
    }

    component FocusButton: Button {
        id: focusButton
        property alias iconSource: focusIcon.source
        width: 50
        height: 50
        padding: 0
        focusPolicy: Qt.NoFocus
        background: Rectangle {
            color: "transparent"
            radius: 10
        }
        contentItem: Item {
            Image {
                id: focusIcon
                anchors.centerIn: parent
                width: 20
                height: 20
                fillMode: Image.Stretch
                smooth: true
                mipmap: true
            }
        }
    }

    Column {
        anchors.centerIn: parent
        spacing: 2
        FocusButton {
            objectName: "focusNearButton"
            iconSource: "qrc:/src/image/plus.png"
            onPressed: focusButtons.linkedCall(function () { focusButtons.cMain.manualFocusNear() })
            onReleased: focusButtons.linkedCall(function () { focusButtons.cMain.manualFocusStop() })
        }
        FocusButton {
            objectName: "focusFarButton"
            iconSource: "qrc:/src/image/minus.png"
            onPressed: focusButtons.linkedCall(function () { focusButtons.cMain.manualFocusFar() })
            onReleased: focusButtons.linkedCall(function () { focusButtons.cMain.manualFocusStop() })
        }
    }
}
