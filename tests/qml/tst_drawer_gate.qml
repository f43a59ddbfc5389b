import QtQuick
import QtTest

// Which drawer controls each pod model gets, read from the pages as built.
Item {
    id: root
    width: 470
    height: 650

    DrawerTestCase {
        name: "DrawerModelGate"
        testRoot: root

        // page, control, then shown for: no model, KV32, KV25, KVN, KV41,
        // KV31, an unlisted model (1 shown, 0 hidden).
        readonly property var table: [
            [0, "kvnSection",               "0001100"],
            [1, "uprightModeButton",        "0001000"],
            [1, "invertedModeButton",       "0001000"],
            [1, "rebootButton",             "1111111"],
            [1, "infoToggleButton",         "1111111"],
            [2, "pointTrackSwitch",         "1111111"],
            [2, "osdSwitch",                "1111111"],
            [2, "manualFocusSwitch",        "0110111"],
            [2, "targetCheckSwitch",        "0110111"],
            [2, "trackAutoZoomSwitch",      "0010111"],
            [2, "continuousDistanceSwitch", "0000110"],
            [2, "clearFrogSwitch",          "0110001"],
            [2, "electronicZoomSwitch",     "0000110"],
            [2, "laserLightSwitch",         "0110001"],
            [2, "frameSizeList",            "0110111"],
            [2, "kjgZoomButton",            "1111111"],
            [2, "rcxZoomButton",            "0000111"]
        ]

        function test_gate_data() {
            var models = ["", "KV32", "KV25", "KVN", "KV41", "KV31", "KV99"]
            var rows = []
            for (var m = 0; m < models.length; ++m)
                rows.push({ tag: models[m] === "" ? "connected, no model" : models[m],
                            model: models[m], connected: true, column: m })
            rows.push({ tag: "not connected, KV41 text", model: "KV41", connected: false, column: 0 })
            return rows
        }

        function test_gate(data) {
            connectPod(data.model)
            cMain.isConnected = data.connected
            for (var i = 0; i < table.length; ++i) {
                var row = table[i]
                showPage(row[0])
                compare(control(row[1]).visible, row[2][data.column] === "1",
                        row[1] + " on page " + row[0])
            }
        }

        // The gate follows the link while a page is shown.
        function test_gateFollowsLink() {
            showPage(2)
            verify(!control("rcxZoomButton").visible)
            connectPod("KV41")
            verify(control("rcxZoomButton").visible)
            verify(!control("clearFrogSwitch").visible)
            cMain.isConnected = false
            verify(!control("rcxZoomButton").visible)
        }
    }
}
