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
    // The pod model the connected pod reported, "" when there is none.
    required property string podModel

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

    onCurrentPageChanged: pageChanged(currentPage)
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

    Component {
        id: infoPage
        DrawerInfoPage {
            cMain: drawer.cMain; settingsFile: drawer.settingsFile; statusLine: drawer.statusLine
            dialog: customDialog; podModel: drawer.podModel
            onUrlChanged: function (newUrl) { drawer.urlChanged(newUrl) }
        }
    }
    Component {
        id: cameraPage
        DrawerCameraPage {
            cMain: drawer.cMain; settingsFile: drawer.settingsFile; dialog: customDialog
            memory: drawer.memory; podModel: drawer.podModel
            onTelemetryToggled: drawer.telemetryToggled()
        }
    }
    Component {
        id: settingsPage
        DrawerSettingsPage {
            cMain: drawer.cMain; statusLine: drawer.statusLine; memory: drawer.memory
            podModel: drawer.podModel
        }
    }
    Component { id: sbussettingPage; DrawerSbusPage { cMain: drawer.cMain } }
    Component { id: joysticksettingPage; DrawerJoystickPage {} }
    Component { id: positioningPage; DrawerPositioningPage { cMain: drawer.cMain } }
    Component {
        id: firmwareupdatePage
        FirmwareUpdatePage { cMain: drawer.cMain; memory: drawer.memory }
    }

    // The message box the pages share.
    DrawerDialog { id: customDialog }
    property alias customDialog: customDialog
}
