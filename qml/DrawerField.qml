import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A text field of the drawer's pages: black on white with a light border.
TextField {
    Layout.preferredHeight: 30
    implicitHeight: 30
    font.pixelSize: 12
    // All four: the style sets its own top and bottom padding.
    padding: 1
    topPadding: 1
    bottomPadding: 1
    rightPadding: 1
    leftPadding: 3
    verticalAlignment: TextInput.AlignVCenter
    color: "black"
    selectByMouse: true
    background: Rectangle {
        color: "white"
        border.color: "#ccc"
        border.width: 1
        radius: 2
    }
}
