import QtQuick
import QtQuick.Controls

// The settings drawer: a column of page buttons on the left and the current
// page beside it. A page is rebuilt each time it is selected, so whatever it
// holds (typed text, lists, timers) goes with it; what must survive a page
// switch lives in `memory`. Each page gets what it works with as properties:
// the controller, the settings file, the status line, the shared message box
// and the pod model.
Rectangle {
    id: drawer
    width: 450
    color: "#F0F0F0"
    radius: 4
    visible: false

    required property var cMain
    required property SettingsFile settingsFile
    required property StatusLine statusLine
    // What the connected pod's model offers (cMain.podCapabilities).
    required property var capabilities
    // The language list of page 1, each name in its own language.
    property var languageNames: ["中文", "English"]
    // The gamepad for page 4; null where the program has none.
    property var gamepad: null

    readonly property int pageInfo: 0
    readonly property int pageCamera: 1
    readonly property int pageSettings: 2
    readonly property int pageSbusSettings: 3
    readonly property int pageJoyStickSettings: 4
    readonly property int pagePositioning: 5
    readonly property int pageFirmwareUpdate: 6

    property int currentPage: pageInfo
    readonly property DrawerMemory memory: DrawerMemory {}

    signal urlChanged(string newUrl)
    signal pageChanged(int page)
    signal closed()
    // Page 1's button for the window's telemetry box.
    signal telemetryToggled()

    onCurrentPageChanged: {
        loadPage()
        pageChanged(currentPage)
    }
    onVisibleChanged: {
        if (!visible)
            closed()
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
                // Each entry carries the drawer: a delegate sees no id of it.
                model: [
                    { page: drawer.pageInfo, icon: "qrc:/src/image/device_info.png", shown: true },
                    { page: drawer.pageCamera, icon: "qrc:/src/image/gimbal_settings.png", shown: true },
                    { page: drawer.pageSettings, icon: "qrc:/src/image/camera-settings.png", shown: true },
                    { page: drawer.pageSbusSettings, icon: "qrc:/src/image/SbusSetting.png", shown: false },
                    { page: drawer.pageJoyStickSettings, icon: "qrc:/src/image/JoystickSetting.png", shown: true },
                    { page: drawer.pagePositioning, icon: "qrc:/src/image/Positioning.png", shown: false },
                    { page: drawer.pageFirmwareUpdate, icon: "qrc:/src/image/FirmwareUpdate.png", shown: true }
                ].map(function (entry) { entry.drawer = drawer; return entry })
                delegate: Rectangle {
                    id: pageButton
                    required property var modelData
                    objectName: "pageButton" + modelData.page
                    width: 32
                    height: 32
                    radius: 4
                    visible: modelData.shown
                    color: modelData.drawer.currentPage === modelData.page ? "#4CAF50" : "transparent"
                    Image {
                        anchors.centerIn: parent
                        width: 30
                        height: 30
                        source: pageButton.modelData.icon
                        fillMode: Image.PreserveAspectFit
                        smooth: true
                        mipmap: true
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: pageButton.modelData.drawer.currentPage = pageButton.modelData.page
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
        }
    }

    // Each page's document with the properties it is given.
    readonly property var pages: [
        { document: "DrawerInfoPage.qml", needs: ["cMain", "settingsFile", "statusLine", "dialog", "capabilities"] },
        { document: "DrawerCameraPage.qml",
          needs: ["cMain", "settingsFile", "dialog", "memory", "capabilities", "languageNames"] },
        { document: "DrawerSettingsPage.qml", needs: ["cMain", "statusLine", "memory", "capabilities"] },
        { document: "DrawerSbusPage.qml", needs: ["cMain"] },
        { document: "DrawerJoystickPage.qml", needs: ["gamepad"] },
        { document: "DrawerPositioningPage.qml", needs: ["cMain"] },
        { document: "FirmwareUpdatePage.qml", needs: ["cMain", "memory", "dialog", "settingsFile"] }
    ]

    // Builds the current page afresh.
    function loadPage() {
        var page = pages[currentPage] || pages[pageInfo]
        var offered = {
            cMain: cMain, settingsFile: settingsFile, statusLine: statusLine, dialog: customDialog,
            memory: memory, capabilities: Qt.binding(function () { return drawer.capabilities }),
            gamepad: drawer.gamepad, languageNames: drawer.languageNames
        }
        var given = {}
        for (var i = 0; i < page.needs.length; ++i)
            given[page.needs[i]] = offered[page.needs[i]]
        pageLoader.setSource(page.document, given)
    }

    Component.onCompleted: loadPage()

    Connections {
        target: pageLoader.item
        ignoreUnknownSignals: true
        function onUrlChanged(newUrl) { drawer.urlChanged(newUrl) }
        function onTelemetryToggled() { drawer.telemetryToggled() }
    }

    // The message box the pages share.
    DrawerDialog { id: customDialog }
    property alias customDialog: customDialog
}
