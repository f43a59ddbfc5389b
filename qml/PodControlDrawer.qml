import QtQuick
import QtQuick.Controls
import VideoRenderer

// The settings drawer: a column of page buttons on the left and the current
// page beside it. A page is rebuilt each time it is selected, so whatever it
// holds (typed text, lists, timers) goes with it; what must survive a page
// switch lives here as a drawer property. The drawer reaches the main window
// by name (`mainWindow`, `statusText`, `errorTimer` and the four settings
// groups), and so do its pages, which also reach this drawer as `drawer`.
// The rules of the pages that can be stated without a window (addresses,
// angles, zoom lists, the pod-model gate, the lists sent) are functions here.
Rectangle {
    id: drawer
    width: 450
    color: "#F0F0F0"
    radius: 4
    visible: false

    readonly property int pageInfo: 0
    readonly property int pageCamera: 1
    readonly property int pageSettings: 2
    readonly property int pageSbusSettings: 3
    readonly property int pageJoyStickSettings: 4
    readonly property int pagePositioning: 5
    readonly property int pageFirmwareUpdate: 6

    property int currentPage: pageInfo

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

    // The main window, found by name; its members are read and written here
    // and by the pages.
    readonly property QtObject hostWindow: mainWindow
    readonly property bool english: hostWindow.oldLanguageIndex !== 0
    // The pod model the connected pod reported, "" when there is none.
    readonly property string podModel: modelOf(cMain.isConnected, cMain.versionno)

    signal urlChanged(string newUrl)
    signal pageChanged(int page)
    signal closed()

    onCurrentPageChanged: pageChanged(currentPage)
    onVisibleChanged: {
        if (!visible)
            closed()
    }

    function tr(chinese, englishText) { return english ? englishText : chinese }

    // The status-line protocol of the main window: a message that reverts
    // after two seconds. `colour` undefined keeps the colour shown.
    function postStatus(text, colour) {
        statusText.text = text
        if (colour !== undefined)
            statusText.color = colour
        errorTimer.start()
    }

    // One value into device_config.ini, at once and alone.
    function writeSetting(group, key, value) {
        var settings = { "RTSP": rtspSettings, "TCP": tcpSettings,
                         "COM": comSettings, "General": generalSettings }[group]
        settings.setValue(key, value)
    }

    // --- pod model gate --------------------------------------------------

    function modelOf(connected, version) {
        if (!connected || typeof version !== "string")
            return ""
        var fields = version.split("-")
        return fields.length >= 3 ? fields[1].toUpperCase() : ""
    }

    // Each gated control with the models it is shown for (`only`) or hidden
    // for (`except`). Without a model every gated control is hidden.
    readonly property var gates: ({
        "uprightMode":        { only: ["KVN"] },
        "invertedMode":       { only: ["KVN"] },
        "manualFocus":        { except: ["KVN"] },
        "targetCheck":        { except: ["KVN"] },
        "trackAutoZoom":      { except: ["KVN", "KV32"] },
        "continuousDistance": { only: ["KV41", "KV31", "KV24", "KV02", "KV18", "KV16", "KV17", "KV07"] },
        "clearFrog":          { except: ["KVN", "KV41", "KV31"] },
        "electronicZoom":     { only: ["KV41", "KV31", "KV22", "KV24", "KV06", "KV23", "KV07"] },
        "laserLight":         { except: ["KVN", "KV41", "KV31"] },
        "frameSize":          { except: ["KVN"] },
        "rcxZoom":            { except: ["KVN", "KV32", "KV25"] },
        "kvnNetwork":         { only: ["KV41", "KVN"] }
    })

    function shownFor(control, model) {
        var gate = gates[control]
        if (gate === undefined)
            return true
        if (model === "")
            return false
        return gate.only !== undefined ? gate.only.indexOf(model) >= 0
                                       : gate.except.indexOf(model) < 0
    }

    function shown(control) { return shownFor(control, podModel) }

    // --- values typed by the operator ------------------------------------

    // Four dot-separated decimal parts of 0 to 255; blanks round a part and
    // leading zeros are allowed.
    function isValidIP(ip) {
        if (typeof ip !== "string")
            return false
        var parts = ip.split(".")
        if (parts.length !== 4)
            return false
        for (var i = 0; i < 4; ++i) {
            var part = parts[i].trim()
            if (!/^[0-9]+$/.test(part) || parseInt(part, 10) > 255)
                return false
        }
        return true
    }

    // A TCP address: a dotted IPv4 address, or a host name made of letters,
    // digits and hyphens.
    function isValidHost(host) {
        if (typeof host !== "string" || host.length === 0 || host.length > 253)
            return false
        if (/^[0-9.\s]+$/.test(host))
            return isValidIP(host)
        return /^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*$/.test(host)
    }

    // A whole number from `low` to `high` written in decimal digits only;
    // NaN otherwise.
    function wholeNumberIn(text, low, high) {
        var t = String(text).trim()
        if (!/^[0-9]+$/.test(t))
            return NaN
        var n = parseInt(t, 10)
        return n >= low && n <= high ? n : NaN
    }

    // A stream address the video can open: rtsp:// or udp:// and something
    // after it, without blanks.
    function isValidStreamUrl(url) {
        return typeof url === "string" && StreamAddress.isValid(url)
    }

    // --- go to angles ------------------------------------------------------

    // Any whole angle into -180..179.
    function wrapAngle(degrees) {
        return ((degrees % 360) + 540) % 360 - 180
    }

    function yawLimitFor(model) {
        if (model === "KVN")
            return 144
        if (model === "KV41" || model === "KV31")
            return 160
        return 180
    }

    // The pitch and yaw sent for the two fields' texts: a text that is no
    // number counts as 0; wrapped, then pitch held to -120..30 and yaw to the
    // model's limits.
    function anglesToSend(pitchText, yawText, model) {
        var p = parseInt(pitchText, 10)
        var y = parseInt(yawText, 10)
        p = wrapAngle(isNaN(p) ? 0 : p)
        y = wrapAngle(isNaN(y) ? 0 : y)
        var limit = yawLimitFor(model)
        return { pitch: Math.max(-120, Math.min(30, p)),
                 yaw: Math.max(-limit, Math.min(limit, y)) }
    }

    // --- zoom lists ----------------------------------------------------------

    function numberEntries(count) {
        var entries = []
        for (var i = 1; i <= count; ++i)
            entries.push(String(i))
        return entries
    }

    // The visible-light zoom factors the model offers, "1" to the largest.
    function kjgZoomEntries(model) {
        var largest = 10
        if (model === "KV41")
            largest = 20
        else if (model === "KVN")
            largest = 24
        else if (["KV25", "KV18", "KV16", "KV17"].indexOf(model) >= 0)
            largest = 30
        else if (model === "KV02")
            largest = 33
        else if (["KV32", "KV06", "KV23", "KV22", "KV24", "KV07"].indexOf(model) >= 0)
            largest = 40
        else if (model === "KV31")
            largest = 176
        return numberEntries(largest)
    }

    // The entry a typed zoom factor selects: its exact text, or else the
    // largest factor.
    function zoomIndexFor(text, entries) {
        var index = entries.indexOf(text)
        return index >= 0 ? index : entries.length - 1
    }

    // --- lists sent to the pod ----------------------------------------------

    // The network settings of the video encoder as the pod takes them, or
    // null when an address is not valid or a list has no selection.
    function kvnList(ip, gateway, bitRateIndex, resolutionIndex, encodeIndex) {
        if (!isValidIP(ip) || !isValidIP(gateway)
                || bitRateIndex < 0 || resolutionIndex < 0 || encodeIndex < 0)
            return null
        var numbers = function (address) {
            return address.split(".").map(function (part) { return parseInt(part.trim(), 10) })
        }
        return numbers(ip).concat([bitRateIndex + 1, resolutionIndex + 1, encodeIndex + 1],
                                  numbers(gateway))
    }

    // The thirteen channel assignments, then eleven zeros; no selection
    // counts as no channel.
    function sbusList(indexes) {
        var list = []
        for (var i = 0; i < 24; ++i)
            list.push(i < indexes.length && indexes[i] > 0 ? indexes[i] : 0)
        return list
    }

    // --- frame ------------------------------------------------------------------

    // Left presses on the drawer never reach the video beneath.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
    }

    Rectangle {
        id: toolColumn
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 50
        color: "#767171"

        Column {
            anchors.top: parent.top
            anchors.topMargin: 10
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10

            Repeater {
                model: [
                    { page: drawer.pageInfo, icon: "qrc:/src/image/device_info.png", shown: true },
                    { page: drawer.pageCamera, icon: "qrc:/src/image/gimbal_settings.png", shown: true },
                    { page: drawer.pageSettings, icon: "qrc:/src/image/camera-settings.png", shown: true },
                    { page: drawer.pageSbusSettings, icon: "qrc:/src/image/SbusSetting.png", shown: false },
                    { page: drawer.pageJoyStickSettings, icon: "qrc:/src/image/JoystickSetting.png", shown: false },
                    { page: drawer.pagePositioning, icon: "qrc:/src/image/Positioning.png", shown: false },
                    { page: drawer.pageFirmwareUpdate, icon: "qrc:/src/image/FirmwareUpdate.png", shown: true }
                ]
                delegate: Rectangle {
                    required property var modelData
                    objectName: "pageButton" + modelData.page
                    width: 32
                    height: 32
                    radius: 4
                    visible: modelData.shown
                    color: drawer.currentPage === modelData.page ? "#4CAF50" : "transparent"
                    Image {
                        anchors.centerIn: parent
                        width: 30
                        height: 30
                        source: parent.modelData.icon
                        fillMode: Image.PreserveAspectFit
                        smooth: true
                        mipmap: true
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: drawer.currentPage = parent.modelData.page
                    }
                }
            }
        }
    }

    Rectangle {
        id: divider
        anchors.left: toolColumn.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 1
        color: "#555555"
    }

    Rectangle {
        id: contentArea
        anchors.left: divider.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        color: "#656565"
        clip: true

        Loader {
            id: pageLoader
            objectName: "pageLoader"
            anchors.fill: parent
            anchors.margins: 10
            sourceComponent: [infoPage, cameraPage, settingsPage, sbussettingPage,
                              joysticksettingPage, positioningPage, firmwareupdatePage][drawer.currentPage]
                             || infoPage
        }
    }

    Component { id: infoPage; DrawerInfoPage {} }
    Component { id: cameraPage; DrawerCameraPage {} }
    Component { id: settingsPage; DrawerSettingsPage {} }
    Component { id: sbussettingPage; DrawerSbusPage {} }
    Component { id: joysticksettingPage; DrawerJoystickPage {} }
    Component { id: positioningPage; DrawerPositioningPage {} }
    Component { id: firmwareupdatePage; FirmwareUpdatePage {} }

    // The message box the pages share.
    Popup {
        id: customDialog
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
                text: "OK"
                onClicked: customDialog.close()
            }
        }
    }
    // The pages call drawer.customDialog.show(message).
    property alias customDialog: customDialog
}
