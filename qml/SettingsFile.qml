import QtQuick
import Qt.labs.settings

// The interface's values in device_config.ini: the stream address, the TCP
// and serial link and the language, read once by read() and written one key
// at a time by write(), only when the operator changes one. The groups
// declare no properties, so they write nothing of their own.
QtObject {
    id: settingsFile

    // The file, and a stream address played instead of the file's for this
    // run (the command line's).
    property string fileName: "device_config.ini"
    property string streamOverride: ""
    // The pod's address when device_config.ini names none.
    property string defaultPodAddress: "192.168.1.10"

    property string rtspUrl: ""
    property string oldDeviceIp: ""
    property int oldDevicePort: 2000
    property int oldBaudRate: 115200
    property int oldLanguageIndex: 0

    readonly property Settings rtspSettings: Settings { fileName: settingsFile.fileName; category: "RTSP" }
    readonly property Settings tcpSettings: Settings { fileName: settingsFile.fileName; category: "TCP" }
    readonly property Settings comSettings: Settings { fileName: settingsFile.fileName; category: "COM" }
    readonly property Settings generalSettings: Settings { fileName: settingsFile.fileName; category: "General" }
    // The INI format keeps a group named "General" as "[%General]", which is
    // what generalSettings writes; a file edited by hand may say "[General]",
    // whose keys the format reads as ungrouped.
    readonly property Settings ungroupedSettings: Settings { fileName: settingsFile.fileName }

    // A settings value as an integer within [min, max], else the fallback.
    function settingInt(value, fallback, min, max) {
        var n = NaN
        if (typeof value === "number")
            n = value
        else if (typeof value === "string" && /^\s*[+-]?\d+\s*$/.test(value))
            n = parseInt(value, 10)
        return Number.isInteger(n) && n >= min && n <= max ? n : fallback
    }

    // A settings value as a non-blank text, else the fallback.
    function settingText(value, fallback) {
        return typeof value === "string" && value.trim() !== "" ? value.trim() : fallback
    }

    function read() {
        rtspUrl = streamOverride !== "" ? streamOverride
                                        : settingText(rtspSettings.value("rtspIp"), "rtsp://" + defaultPodAddress + ":554/live0")
        oldDeviceIp = settingText(tcpSettings.value("deviceIp"), defaultPodAddress)
        oldDevicePort = settingInt(tcpSettings.value("devicePort"), 2000, 1, 65535)
        oldBaudRate = settingInt(comSettings.value("baudRate"), 115200, 9600, 921600)
        var language = generalSettings.value("languageIndex")
        if (language === undefined)
            language = ungroupedSettings.value("languageIndex")
        oldLanguageIndex = settingInt(language, 0, -2147483648, 2147483647)
    }

    // One value into device_config.ini, at once and alone.
    function write(group, key, value) {
        var settings = { "RTSP": rtspSettings, "TCP": tcpSettings,
                         "COM": comSettings, "General": generalSettings }[group]
        settings.setValue(key, value)
    }
}
