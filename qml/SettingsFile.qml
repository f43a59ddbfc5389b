import QtQuick

// The window's values of the settings file: the stream address, the TCP
// and serial link and the language, taken from the controller's settings
// service (DeviceConfig, which checks each value and falls back to its
// default) by read(), and written back one key at a time by write(), only
// when the operator changes one.
QtObject {
    id: settingsFile

    // The owner of device_config.ini.
    required property var deviceConfig
    // A stream address played instead of the file's for this run (the
    // command line's).
    property string streamOverride: ""

    property string rtspUrl: ""
    property string oldDeviceIp: ""
    property int oldDevicePort: 2000
    property int oldBaudRate: 115200
    property int oldLanguageIndex: 0

    function read() {
        rtspUrl = streamOverride !== "" ? streamOverride : deviceConfig.rtspIp
        oldDeviceIp = deviceConfig.deviceIp
        oldDevicePort = deviceConfig.devicePort
        oldBaudRate = deviceConfig.baudRate
        oldLanguageIndex = deviceConfig.languageIndex
    }

    // One value into device_config.ini, at once and alone.
    function write(group, key, value) {
        deviceConfig.setValue(group + "/" + key, value)
    }
}
