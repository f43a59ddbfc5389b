import QtQuick

// What the drawer's pages remember across a page switch (a page is rebuilt
// each time it is shown): the camera switches and lists last sent, and which
// firmware update ran last (0 none, 1 online, 2 serial), and whether the
// stream-health readout shows.
QtObject {
    property bool isOSDShow: true
    property bool isTargetCheck: true
    property bool isTrackAutoZoom: false
    property bool isContinuousDistance: false
    property bool isClearFrog: false
    property bool isElectronicZoom: false
    property bool isLaserLight: false
    property int frameSizeIndex: -1
    property int kjgZoomToIndex: -1
    property int rcxZoomToIndex: -1
    property int protocolIndex: -1
    property int frequencyIndex: -1
    property int updateType: 0
    // The last online update succeeded: its success line stays until a reset.
    property bool onlineSucceeded: false
    // The stream-health readout over the picture (kept in the settings file).
    property bool showStreamHealth: false
    // The crosshair at the picture's centre (kept in the settings file).
    property bool showCrosshair: true
}
