.pragma library

// The rules of the drawer's pages that need no window: the values an
// operator types, angles, zoom lists and the lists sent to the pod. What a
// pod model offers is the controller's (cMain.podCapabilities).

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

// --- go to angles ------------------------------------------------------

// Any whole angle into -180..179.
function wrapAngle(degrees) {
    return ((degrees % 360) + 540) % 360 - 180
}

// The pitch and yaw sent for the two fields' texts: a text that is no
// number counts as 0; wrapped, then held to the pod's limits (`limits`:
// pitchMin, pitchMax and yawLimit of its capabilities).
function anglesToSend(pitchText, yawText, limits) {
    var p = parseInt(pitchText, 10)
    var y = parseInt(yawText, 10)
    p = wrapAngle(isNaN(p) ? 0 : p)
    y = wrapAngle(isNaN(y) ? 0 : y)
    var limit = limits.yawLimit
    return { pitch: Math.max(limits.pitchMin, Math.min(limits.pitchMax, p)),
             yaw: Math.max(-limit, Math.min(limit, y)) }
}

// --- zoom lists ----------------------------------------------------------

function numberEntries(count) {
    var entries = []
    for (var i = 1; i <= count; ++i)
        entries.push(String(i))
    return entries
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
