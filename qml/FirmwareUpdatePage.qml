import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt.labs.folderlistmodel

// Drawer page 6: the firmware update, online (the controller relays between
// the pod's bootloader and the upgrade server) and serial (a local file
// sent over a serial port). Each kind has a start and a reset button, a
// progress bar and a line with the controller's last message for it.
// `memory` keeps which kind ran last (updateType: 0 none, 1 online,
// 2 serial) across page changes. The upgrade server's address and port are
// edited here and written to [Update] when they change.
Item {
    id: firmwareUpdatePage

    required property var cMain
    required property DrawerMemory memory
    required property var dialog
    required property SettingsFile settingsFile
    readonly property int updateType: memory ? memory.updateType : 0
    // The controller's last message since each kind was started.
    property string onlineMessage: ""
    property string serialMessage: ""

    // The local path of a chosen file's address (the controller's rule:
    // "file://" goes, escapes are decoded, "/C:/..." is "C:/...").
    function fileUrlToPath(url) {
        return firmwareUpdatePage.cMain.firmwarePathFromUrl(String(url))
    }

    // Filled width of a bar of `barWidth` at `progress` percent.
    function fillWidth(progress, barWidth) {
        var w = Math.min(progress, 100) / 100 * barWidth
        if (isNaN(w))
            return 0
        return Math.max(0, Math.min(w, barWidth))
    }

    function portNames() {
        var names = firmwareUpdatePage.cMain.getAvailablePorts()
        var entries = []
        for (var i = 0; names && i < names.length; ++i)
            entries.push(String(names[i]))
        return entries.length > 0 ? entries : [qsTr("无可用端口")]
    }

    // An IPv4 address or a host name.
    function validServerAddress(text) {
        var ipv4 = /^((25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)\.){3}(25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)$/
        var label = "[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?"
        var host = new RegExp("^" + label + "(\\." + label + ")*$")
        if (/^[\d.]+$/.test(text))
            return ipv4.test(text)
        return text.length <= 253 && host.test(text)
    }

    // The server fields' values into [Update], each only when valid and changed.
    function writeServer() {
        var config = firmwareUpdatePage.settingsFile.deviceConfig
        var address = serverAddressField.text.trim()
        if (firmwareUpdatePage.validServerAddress(address) && address !== config.textValue("Update/serverAddress"))
            firmwareUpdatePage.settingsFile.write("Update", "serverAddress", address)
        var port = parseInt(serverPortField.text, 10)
        if (serverPortField.acceptableInput && port !== config.intValue("Update/serverPort"))
            firmwareUpdatePage.settingsFile.write("Update", "serverPort", port)
    }

    // Asks first: the update closes the pod link (the controller opens it
    // again when the update ends).
    function askOnline() {
        var page = firmwareUpdatePage
        page.dialog.ask(qsTr("升级将关闭与吊舱的连接，升级结束后自动重新连接。确定升级？"),
                        function () { page.startOnline() })
    }

    function startOnline() {
        firmwareUpdatePage.cMain.closeLinkForUpdate()
        upgradeDelayTimer.start()
    }

    function startSerial() {
        var port = updateportslist.portName
        var baud = baudField.text
        var path = pathField.text
        if (port === "" || baud === "" || path === "")
            return
        serialMessage = ""
        firmwareUpdatePage.memory.updateType = 2
        comupdateButton.enabled = false
        firmwareUpdatePage.cMain.updateFirmwareByCom(port, parseInt(baud, 10), path)
        // A refusal (bad file, busy, no port) starts nothing: try again at once.
        comupdateButton.enabled = firmwareUpdatePage.cMain.upgradeRunning !== "serial"
    }

    Timer {
        id: upgradeDelayTimer
        objectName: "upgradeDelayTimer"
        interval: 5000
        repeat: false
        onTriggered: {
            firmwareUpdatePage.onlineMessage = ""
            firmwareUpdatePage.memory.onlineSucceeded = false
            firmwareUpdatePage.memory.updateType = 1
            updateButton.enabled = false
            firmwareUpdatePage.cMain.beginUpdate()
            // Refused or failed at once (no bootloader, a serial update
            // running): nothing runs, so the button is back.
            updateButton.enabled = firmwareUpdatePage.cMain.upgradeRunning !== "online"
        }
    }

    Timer {
        id: finishTimer
        objectName: "finishTimer"
        interval: 1000
        repeat: false
        onTriggered: {
            firmwareUpdatePage.cMain.completeUpdate()
            updateButton.enabled = true
        }
    }

    // A page built while an update runs, or after one, shows it as it is:
    // the page is rebuilt at every visit, the update goes on without it.
    Component.onCompleted: {
        var running = firmwareUpdatePage.cMain.upgradeRunning
        updateButton.enabled = running !== "online"
        comupdateButton.enabled = running !== "serial"
        if (firmwareUpdatePage.cMain.upgradeKind === "online")
            firmwareUpdatePage.onlineMessage = firmwareUpdatePage.cMain.upgradeMessage
        else if (firmwareUpdatePage.cMain.upgradeKind === "serial")
            firmwareUpdatePage.serialMessage = firmwareUpdatePage.cMain.upgradeMessage
    }

    Connections {
        target: firmwareUpdatePage.cMain
        // The end is told by its own signal; 101 stays the progress of the
        // last chunk queued. After a failure the button waits for a reset.
        function onUpgradeFinished(kind, success) {
            if (kind === "online" && success) {
                firmwareUpdatePage.memory.onlineSucceeded = true
                finishTimer.start()
            }
            if (kind === "serial" && success)
                comupdateButton.enabled = true
        }
        function onMessageChanged() {
            if (firmwareUpdatePage.updateType === 1)
                firmwareUpdatePage.onlineMessage = firmwareUpdatePage.cMain.message
            else if (firmwareUpdatePage.updateType === 2)
                firmwareUpdatePage.serialMessage = firmwareUpdatePage.cMain.message
        }
    }

    // A progress bar, filled while its kind of update is the one shown.
    component Bar: Rectangle {
        property bool shown: false
        property real filledWidth: 0
        Layout.fillWidth: true
        Layout.preferredHeight: 20
        color: "#1E1E1E"
        radius: 4
        border.color: "#3A3A3A"
        Rectangle {
            objectName: "fill"
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            radius: 4
            color: "#00AA55"
            width: parent.shown ? parent.filledWidth : 0
        }
    }

    // A message in full: long texts (paths, reasons) wrap, even inside a word.
    component MessageLine: Text {
        Layout.fillWidth: true
        Layout.minimumHeight: 18
        font.pixelSize: 12
        color: "#E0E0E0"
        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
        verticalAlignment: Text.AlignVCenter
    }

    ColumnLayout {
    id: column
    anchors.fill: parent
    spacing: 10

    Item { Layout.preferredHeight: 30 - column.spacing }

    // Online update.
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 3
        RowLayout {
            Layout.fillWidth: true
            spacing: 2
            DrawerLabel { text: qsTr("服务器") }
            DrawerField {
                id: serverAddressField
                objectName: "serverAddressField"
                Layout.fillWidth: true
                text: firmwareUpdatePage.settingsFile.deviceConfig.textValue("Update/serverAddress")
                color: text.trim() === "" || firmwareUpdatePage.validServerAddress(text.trim()) ? "black" : "red"
                onEditingFinished: firmwareUpdatePage.writeServer()
            }
            DrawerLabel { labelWidth: 40; text: qsTr("端口") }
            DrawerField {
                id: serverPortField
                objectName: "serverPortField"
                Layout.preferredWidth: 60
                text: String(firmwareUpdatePage.settingsFile.deviceConfig.intValue("Update/serverPort"))
                validator: IntValidator { bottom: 1; top: 65535 }
                onEditingFinished: firmwareUpdatePage.writeServer()
            }
        }
        Bar {
            id: onlineBar
            objectName: "onlineBar"
            shown: firmwareUpdatePage.updateType === 1
            filledWidth: firmwareUpdatePage.fillWidth(firmwareUpdatePage.cMain.upgradeProgress, width)
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 2
            DrawerButton {
                id: updateButton
                objectName: "updateButton"
                Layout.preferredWidth: 85
                Layout.preferredHeight: 40
                text: qsTr("升级")
                onClicked: firmwareUpdatePage.askOnline()
            }
            DrawerButton {
                id: completeButton
                objectName: "completeButton"
                Layout.preferredWidth: 85
                Layout.preferredHeight: 40
                text: qsTr("重置")
                onClicked: {
                    firmwareUpdatePage.memory.onlineSucceeded = false
                    firmwareUpdatePage.cMain.completeUpdate()
                    updateButton.enabled = true
                }
            }
        }
        MessageLine {
            objectName: "onlineMessageLine"
            text: firmwareUpdatePage.memory.onlineSucceeded ? qsTr("升级完成") : firmwareUpdatePage.onlineMessage
        }
    }

    Item { Layout.preferredHeight: 100 - 2 * column.spacing }

    // Serial update.
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 3
        RowLayout {
            Layout.fillWidth: true
            spacing: 2
            DrawerLabel { text: qsTr("升级文件") }
            DrawerField {
                id: pathField
                objectName: "pathField"
                Layout.fillWidth: true
            }
            DrawerButton {
                objectName: "openButton"
                Layout.preferredWidth: 80
                Layout.preferredHeight: 40
                text: qsTr("打开")
                onClicked: fileDialog.openAt(pathField.text)
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 2
            DrawerLabel { text: qsTr("COM") }
            PortList {
                id: updateportslist
                objectName: "updateportslist"
                Layout.preferredWidth: 80
                Layout.preferredHeight: 20
                implicitHeight: 20
                noPortText: qsTr("无可用端口")
                // Filled from the controller each time the list opens.
                popup.onAboutToShow: refill(firmwareUpdatePage.portNames())
            }
            DrawerLabel { labelWidth: 45; text: qsTr("波特率") }
            DrawerField {
                id: baudField
                objectName: "baudField"
                Layout.preferredWidth: 60
                text: "115200"
                validator: IntValidator { bottom: 9600; top: 921600 }
            }
            DrawerButton {
                id: comupdateButton
                objectName: "comupdateButton"
                Layout.preferredWidth: 60
                Layout.preferredHeight: 40
                text: qsTr("升级")
                onClicked: firmwareUpdatePage.startSerial()
            }
            DrawerButton {
                id: comResetButton
                objectName: "comResetButton"
                Layout.preferredWidth: 60
                Layout.preferredHeight: 40
                text: qsTr("重置")
                onClicked: {
                    firmwareUpdatePage.memory.updateType = 2
                    comupdateButton.enabled = true
                }
            }
        }
        Bar {
            id: serialBar
            objectName: "serialBar"
            shown: firmwareUpdatePage.updateType === 2
            filledWidth: firmwareUpdatePage.fillWidth(firmwareUpdatePage.cMain.upgradeProgress, width)
        }
        MessageLine { objectName: "serialMessageLine"; text: firmwareUpdatePage.serialMessage }
    }

    Item { Layout.fillHeight: true }
    }

    // The file chooser, the page's own: a plain background (the style's
    // dialog draws its background with a layer effect the software renderer
    // leaves out, so its rows stood on the video), and its folder model
    // exists only while it is open, so nothing stays behind a closed one.
    Popup {
        id: fileDialog
        objectName: "fileDialog"
        property url folder: "file:///"
        property url chosen: ""
        parent: Overlay.overlay
        x: parent ? Math.round((parent.width - width) / 2) : 0
        y: parent ? Math.round((parent.height - height) / 2) : 0
        width: parent ? Math.min(parent.width - 20, 440) : 440
        height: parent ? Math.min(parent.height - 20, 380) : 380
        modal: true
        padding: 8

        function openAt(path) {
            var dir = String(path).replace(/[^/]*$/, "")
            var parts = (dir !== "" ? dir : "/").split("/")
            folder = "file://" + parts.map(encodeURIComponent).join("/")
            chosen = ""
            open()
        }
        function goUp() {
            var text = String(folder).replace(/\/$/, "")
            var up = text.replace(/\/[^/]*$/, "")
            folder = up.length > "file://".length ? up : "file:///"
        }
        function accept() {
            if (String(chosen) === "")
                return
            pathField.text = firmwareUpdatePage.fileUrlToPath(chosen)
            close()
        }

        background: Rectangle { color: "#262626"; border.color: "#5A5A5A"; radius: 4 }
        contentItem: ColumnLayout {
            spacing: 4
            Text { text: qsTr("选择文件"); color: "#E0E0E0"; font.pixelSize: 14 }
            RowLayout {
                Layout.fillWidth: true
                DrawerButton {
                    objectName: "chooserUp"
                    Layout.preferredWidth: 70
                    Layout.preferredHeight: 28
                    text: qsTr("上级目录")
                    onClicked: fileDialog.goUp()
                }
                Text {
                    objectName: "chooserFolder"
                    Layout.fillWidth: true
                    text: decodeURIComponent(String(fileDialog.folder).replace(/^file:\/\//, ""))
                    color: "#E0E0E0"
                    font.pixelSize: 12
                    elide: Text.ElideLeft
                }
            }
            Loader {
                objectName: "chooserList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                active: fileDialog.visible
                sourceComponent: ListView {
                    clip: true
                    model: FolderListModel {
                        folder: fileDialog.folder
                        showDirsFirst: true
                        showDotAndDotDot: false
                    }
                    delegate: Rectangle {
                        required property string fileName
                        required property url fileUrl
                        required property bool fileIsDir
                        objectName: "entry " + fileName
                        width: ListView.view.width
                        height: 24
                        color: String(fileDialog.chosen) === String(fileUrl) ? "#00AA55" : "transparent"
                        Text {
                            anchors.fill: parent
                            leftPadding: 4
                            verticalAlignment: Text.AlignVCenter
                            text: (fileIsDir ? "▸ " : "") + fileName
                            color: "#E0E0E0"
                            font.pixelSize: 12
                            elide: Text.ElideRight
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: {
                                if (fileIsDir)
                                    fileDialog.folder = fileUrl
                                else
                                    fileDialog.chosen = fileUrl
                            }
                            onDoubleClicked: if (!fileIsDir) fileDialog.accept()
                        }
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Item { Layout.fillWidth: true }
                DrawerButton {
                    objectName: "chooserOpen"
                    Layout.preferredWidth: 70
                    Layout.preferredHeight: 28
                    text: qsTr("打开")
                    enabled: String(fileDialog.chosen) !== ""
                    onClicked: fileDialog.accept()
                }
                DrawerButton {
                    objectName: "chooserCancel"
                    Layout.preferredWidth: 70
                    Layout.preferredHeight: 28
                    text: qsTr("取消")
                    onClicked: fileDialog.close()
                }
            }
        }
    }
}
