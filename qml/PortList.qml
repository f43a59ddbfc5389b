import QtQuick
import QtQuick.Controls

// A serial port list the operator can also type into: pick one of the ports
// the system enumerates, or write a path (a pty, a symlink to a device).
// portName is what was picked or typed ("" for the no-port entry).
DrawerList {
    id: list

    // The entry shown when the system lists no port.
    required property string noPortText

    readonly property string portName: {
        var typed = editText.trim()
        return typed === noPortText ? "" : typed
    }

    // The system's ports (or the no-port entry); a path typed (not picked
    // from the last list) that is not among them is kept.
    function refill(names) {
        var typed = editText.trim()
        var picked = Array.isArray(model) && model.indexOf(typed) >= 0
        var entries = names.length > 0 ? names : [noPortText]
        model = entries
        var kept = entries.indexOf(typed)
        if (kept >= 0 || picked || typed === "") {
            currentIndex = kept >= 0 ? kept : 0
        } else {
            currentIndex = -1
            editText = typed
        }
    }

    editable: true
    model: []
    labels: []
    displayText: currentText
    delegate: ItemDelegate {
        required property int index
        required property var modelData
        width: ListView.view.width
        height: 28
        text: modelData
        font.pixelSize: 12
        highlighted: ListView.isCurrentItem
    }
    contentItem: TextField {
        objectName: list.objectName + "Text"
        leftPadding: 0
        rightPadding: 0
        topPadding: 0
        bottomPadding: 0
        text: list.editText
        font.pixelSize: 12
        color: "black"
        verticalAlignment: Text.AlignVCenter
        selectByMouse: true
        background: null
    }
}
