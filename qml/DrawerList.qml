import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A drop-down list of the drawer's pages, black on white. `labels` are the
// texts shown; the model is their count, so a change of language relabels
// the entries without resetting the selection.
ComboBox {
    id: list
    property var labels: []
    model: labels.length
    Layout.preferredHeight: 30
    implicitHeight: 30
    font.pixelSize: 12
    leftPadding: 10
    rightPadding: 18
    topInset: 0
    bottomInset: 0
    displayText: currentIndex >= 0 && currentIndex < labels.length ? labels[currentIndex] : ""
    background: Rectangle {
        color: "white"
        radius: 4
    }
    // A small arrow leaves room for the text in narrow lists.
    indicator: Text {
        x: list.width - width - 5
        y: (list.height - height) / 2
        text: "▼"
        font.pixelSize: 9
        color: "#424242"
    }
    contentItem: Text {
        text: list.displayText
        font.pixelSize: 12
        color: "black"
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    delegate: ItemDelegate {
        required property int index
        width: ListView.view.width
        height: 28
        text: ListView.view.combo.labels[index]
        font.pixelSize: 12
        highlighted: ListView.isCurrentItem
    }
    popup: DrawerListPopup { combo: list }
}
