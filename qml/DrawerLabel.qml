import QtQuick
import QtQuick.Layouts

// A bold white row label of the drawer's pages, of a fixed width; a long
// English word shrinks to fit instead of being cut.
Text {
    property int labelWidth: 65
    Layout.preferredWidth: labelWidth
    Layout.preferredHeight: 30
    width: labelWidth
    height: 30
    font.bold: true
    font.pixelSize: 12
    fontSizeMode: Text.HorizontalFit
    minimumPixelSize: 9
    color: "white"
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
