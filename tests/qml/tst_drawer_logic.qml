import QtQuick
import QtTest
import "../../qml/DrawerRules.js" as Rules

// The drawer's rules that need no window: addresses, angles (held to the
// controller's limits for a model), zoom lists and the lists sent to the pod.
Item {
    id: root
    width: 470
    height: 650

    DrawerTestCase {
        name: "DrawerLogic"
        testRoot: root

        function test_isValidIP_data() {
            return [
                { tag: "plain", ip: "192.168.144.25", valid: true },
                { tag: "leading zeros", ip: "001.010.000.255", valid: true },
                { tag: "blanks round parts", ip: " 10 . 0 .0. 1 ", valid: true },
                { tag: "all zeros", ip: "0.0.0.0", valid: true },
                { tag: "256", ip: "192.168.1.256", valid: false },
                { tag: "three parts", ip: "192.168.1", valid: false },
                { tag: "five parts", ip: "1.2.3.4.5", valid: false },
                { tag: "empty part", ip: "192..1.1", valid: false },
                { tag: "trailing dot", ip: "1.2.3.", valid: false },
                { tag: "letter", ip: "192.168.1.a", valid: false },
                { tag: "hex", ip: "0x10.1.1.1", valid: false },
                { tag: "sign", ip: "-1.2.3.4", valid: false },
                { tag: "empty", ip: "", valid: false },
                { tag: "blank part", ip: "1. .3.4", valid: false },
                { tag: "huge", ip: "99999999999.1.1.1", valid: false }
            ]
        }
        function test_isValidIP(data) {
            compare(Rules.isValidIP(data.ip), data.valid)
        }

        function test_anglesToSend_data() {
            return [
                { tag: "KV31 wrap and clamp", pitch: "200", yaw: "-190", model: "KV31", sent: [-120, 160] },
                { tag: "empty fields", pitch: "", yaw: "", model: "KV41", sent: [0, 0] },
                { tag: "not numbers", pitch: "abc", yaw: "-", model: "", sent: [0, 0] },
                { tag: "KVN yaw limit", pitch: "0", yaw: "150", model: "KVN", sent: [0, 144] },
                { tag: "KVN negative yaw limit", pitch: "0", yaw: "-150", model: "KVN", sent: [0, -144] },
                { tag: "unlisted model keeps 150", pitch: "0", yaw: "150", model: "KV32", sent: [0, 150] },
                { tag: "no model keeps 150", pitch: "0", yaw: "150", model: "", sent: [0, 150] },
                { tag: "KV41 yaw limit", pitch: "-10", yaw: "-170", model: "KV41", sent: [-10, -160] },
                { tag: "KV31 limit kept", pitch: "5", yaw: "160", model: "KV31", sent: [5, 160] },
                { tag: "pitch top", pitch: "30", yaw: "0", model: "KV32", sent: [30, 0] },
                { tag: "pitch over top", pitch: "31", yaw: "0", model: "KV32", sent: [30, 0] },
                { tag: "pitch bottom", pitch: "-120", yaw: "0", model: "KV32", sent: [-120, 0] },
                { tag: "pitch below bottom", pitch: "-121", yaw: "0", model: "KV32", sent: [-120, 0] },
                { tag: "180 wraps to -180", pitch: "0", yaw: "180", model: "KV32", sent: [0, -180] },
                { tag: "full turn", pitch: "360", yaw: "720", model: "KV32", sent: [0, 0] },
                { tag: "negative turns", pitch: "-370", yaw: "-540", model: "KV32", sent: [-10, -180] },
                { tag: "wrapped yaw within KVN", pitch: "0", yaw: "500", model: "KVN", sent: [0, 140] }
            ]
        }
        function test_anglesToSend(data) {
            // The limits from the controller's table for the model.
            var angles = Rules.anglesToSend(data.pitch, data.yaw, testSupport.capabilitiesOf(data.model))
            compare([angles.pitch, angles.yaw], data.sent)
        }

        function test_wrapAngle_data() {
            return [
                { tag: "0", degrees: 0, wrapped: 0 },
                { tag: "179", degrees: 179, wrapped: 179 },
                { tag: "180", degrees: 180, wrapped: -180 },
                { tag: "-180", degrees: -180, wrapped: -180 },
                { tag: "-181", degrees: -181, wrapped: 179 },
                { tag: "200", degrees: 200, wrapped: -160 },
                { tag: "-190", degrees: -190, wrapped: 170 },
                { tag: "1080", degrees: 1080, wrapped: 0 }
            ]
        }
        function test_wrapAngle(data) {
            compare(Rules.wrapAngle(data.degrees), data.wrapped)
        }

        function test_zoomIndexFor_data() {
            return [
                { tag: "typed 12 of ten", text: "12", model: "", index: 9 },
                { tag: "typed 5", text: "5", model: "", index: 4 },
                { tag: "typed 1", text: "1", model: "KV31", index: 0 },
                { tag: "typed 176", text: "176", model: "KV31", index: 175 },
                { tag: "empty", text: "", model: "KV41", index: 19 },
                { tag: "leading zero is no entry", text: "05", model: "KV41", index: 19 },
                { tag: "letters", text: "x", model: "KVN", index: 23 }
            ]
        }
        function test_zoomIndexFor(data) {
            compare(Rules.zoomIndexFor(data.text, Rules.numberEntries(testSupport.capabilitiesOf(data.model).visibleZoomMax)), data.index)
        }

        function test_kvnList_data() {
            return [
                { tag: "leading zeros sent plain", ip: "192.168.001.010", gateway: "192.168.1.1",
                  lists: [3, 1, 1], sent: [192, 168, 1, 10, 4, 2, 2, 192, 168, 1, 1] },
                { tag: "first entries", ip: "10.0.0.2", gateway: "10.0.0.1",
                  lists: [0, 0, 0], sent: [10, 0, 0, 2, 1, 1, 1, 10, 0, 0, 1] },
                { tag: "address over 255", ip: "10.0.0.256", gateway: "10.0.0.1", lists: [0, 0, 0], sent: null },
                { tag: "gateway of three parts", ip: "10.0.0.2", gateway: "10.0.1", lists: [0, 0, 0], sent: null },
                { tag: "empty part", ip: "10..0.2", gateway: "10.0.0.1", lists: [0, 0, 0], sent: null },
                { tag: "letter", ip: "10.0.0.b", gateway: "10.0.0.1", lists: [0, 0, 0], sent: null },
                { tag: "no bit rate", ip: "10.0.0.2", gateway: "10.0.0.1", lists: [-1, 0, 0], sent: null },
                { tag: "no resolution", ip: "10.0.0.2", gateway: "10.0.0.1", lists: [0, -1, 0], sent: null },
                { tag: "no encoding", ip: "10.0.0.2", gateway: "10.0.0.1", lists: [0, 0, -1], sent: null }
            ]
        }
        function test_kvnList(data) {
            compare(Rules.kvnList(data.ip, data.gateway, data.lists[0], data.lists[1], data.lists[2]),
                    data.sent)
        }

        function test_sbusList() {
            var zeros = []
            for (var i = 0; i < 24; ++i)
                zeros.push(0)
            compare(Rules.sbusList([0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]), zeros)
            var chosen = [3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16]
            var expected = zeros.slice()
            expected[0] = 3
            expected[12] = 16
            compare(Rules.sbusList(chosen), expected)
            compare(Rules.sbusList([-1, 2]).slice(0, 3), [0, 2, 0], "no selection is no channel")
        }

        function test_hostAndPort_data() {
            return [
                { tag: "address", host: "127.0.0.1", valid: true },
                { tag: "name", host: "pod-1.local", valid: true },
                { tag: "part over 255", host: "192.168.1.300", valid: false },
                { tag: "three parts", host: "192.168.1", valid: false },
                { tag: "blank inside", host: "pod 1", valid: false },
                { tag: "empty", host: "", valid: false },
                { tag: "leading hyphen", host: "-pod", valid: false }
            ]
        }
        function test_hostAndPort(data) {
            compare(Rules.isValidHost(data.host), data.valid)
        }

        function test_wholeNumberIn() {
            compare(Rules.wholeNumberIn("2000", 1, 65535), 2000)
            compare(Rules.wholeNumberIn(" 65535 ", 1, 65535), 65535)
            verify(isNaN(Rules.wholeNumberIn("", 1, 65535)))
            verify(isNaN(Rules.wholeNumberIn("0", 1, 65535)))
            verify(isNaN(Rules.wholeNumberIn("70000", 1, 65535)))
            verify(isNaN(Rules.wholeNumberIn("20a0", 1, 65535)))
            verify(isNaN(Rules.wholeNumberIn("-5", 1, 65535)))
            verify(isNaN(Rules.wholeNumberIn("1e3", 1, 65535)))
        }
    }
}
