import QtQuick
import QtQuick.Controls

// The pop-up of a drop-down list on the drawer's pages (`combo`): the
// entries under the list in a plain frame instead of the style's shadowed
// one, since the software renderer draws no layer effects.
Popup {
    id: popup
    required property ComboBox combo
    y: combo.height
    width: combo.width
    height: Math.min(contentItem.implicitHeight + 2, 300)
    padding: 1
    contentItem: ListView {
        // For the entries, which are made in a scope of their own.
        readonly property ComboBox combo: popup.combo
        clip: true
        implicitHeight: contentHeight
        model: popup.visible ? popup.combo.delegateModel : null
        currentIndex: popup.combo.highlightedIndex
        highlightMoveDuration: 0
        ScrollIndicator.vertical: ScrollIndicator {}
    }
    background: Rectangle {
        color: "white"
        border.color: "#999"
        radius: 2
    }
}
