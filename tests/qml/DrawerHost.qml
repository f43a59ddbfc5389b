import QtQuick
import QtQuick.Controls
import "../../qml"

// A stand-in main window for the drawer tests: the settings file with the
// window's values, the real status line (falling back to "播放中", as over a
// playing picture) and the drawer itself, shown. Nothing is written to
// device_config.ini unless the drawer writes it.
Rectangle {
    id: host
    width: 470
    height: 650
    color: "#303030"

    property alias rtspUrl: settings.rtspUrl
    property alias oldDeviceIp: settings.oldDeviceIp
    property alias oldDevicePort: settings.oldDevicePort
    property alias oldBaudRate: settings.oldBaudRate
    property alias oldLanguageIndex: settings.oldLanguageIndex
    property bool isPodInfoValuesShow: false

    // The controller (double) the tests publish, and the settings service
    // the C++ tests publish.
    readonly property var controller: cMain
    readonly property var publishedConfig: typeof deviceConfig !== "undefined" ? deviceConfig : null
    property alias drawer: podControlDrawer
    property alias statusTimer: statusBar.revertTimer
    property var urlsApplied: []

    // The languages as the window has them (Chinese, English, then the
    // pseudo-translation of the Qt Quick tests).
    readonly property var languages: typeof testSupport !== "undefined" ? testSupport.languages() : null
    readonly property var languageCodes: languages ? languages.languages : ["zh_CN", "en"]
    function showLanguage() {
        var index = oldLanguageIndex
        Qt.uiLanguage = index >= 0 && index < languageCodes.length ? languageCodes[index] : "en"
    }
    onOldLanguageIndexChanged: showLanguage()
    Component.onCompleted: showLanguage()

    SettingsFile {
        id: settings
        // A fresh one in the Qt Quick tests; the C++ tests publish theirs
        // (or none, where the drawer writes no setting).
        deviceConfig: typeof testSupport !== "undefined" ? testSupport.newDeviceConfig() : host.publishedConfig
        rtspUrl: "rtsp://192.168.144.25:554/live0"
        oldDeviceIp: "192.168.144.25"
    }

    PodControlDrawer {
        id: podControlDrawer
        objectName: "podControlDrawer"
        x: 10
        y: 5
        height: parent.height - 40
        visible: true
        cMain: host.controller
        // The gamepad the test publishes (a double or the real one), if any.
        gamepad: typeof testGamepad !== "undefined" ? testGamepad : null
        settingsFile: settings
        statusLine: statusBar
        capabilities: host.controller.podCapabilities
        languageNames: host.languages ? host.languages.names : ["中文", "English"]
        onUrlChanged: function (newUrl) {
            host.urlsApplied = host.urlsApplied.concat([newUrl])
            host.rtspUrl = newUrl
        }
        onTelemetryToggled: host.isPodInfoValuesShow = !host.isPodInfoValuesShow
    }

    StatusLine {
        id: statusBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 20
        videoStatus: "播放中"
        videoPlaying: true
    }
}
