.pragma library

// The rules of the picture that need no window: when the pointer steers,
// the direction and speeds of a drag, and a point as the pod's picture
// coordinates.

// `steady`: the video item's state is Playing (not reconnecting).
function pointerHandlersLive(playing, steady, menuOpen, drawerShown) {
    return playing && steady && !menuOpen && !drawerShown
}

function wheelHandlerLive(playing, steady, drawerShown) {
    return playing && steady && !drawerShown
}

// The direction word of a displacement, y growing downwards.
function getDirection(deltaX, deltaY) {
    var a = Math.atan2(deltaY, deltaX) * 180 / Math.PI
    if (a >= -22.5 && a < 22.5)
        return "right"
    if (a >= 22.5 && a < 67.5)
        return "rightdown"
    if (a >= 67.5 && a < 112.5)
        return "down"
    if (a >= 112.5 && a < 157.5)
        return "leftdown"
    if (a >= 157.5 || a < -157.5)
        return "left"
    if (a >= -157.5 && a < -112.5)
        return "leftup"
    if (a >= -112.5 && a < -67.5)
        return "up"
    if (a >= -67.5 && a < -22.5)
        return "rightup"
    return "stop"
}

// Per-axis speeds of a diagonal move: the longer axis at full speed, the
// other in proportion, whole part kept.
function dragSpeeds(tx, ty, speed) {
    var ax = Math.abs(tx), ay = Math.abs(ty)
    if (ax >= ay)
        return { x: speed, y: ax === 0 ? speed : Math.floor(speed * ay / ax) }
    return { x: Math.floor(speed * ax / ay), y: speed }
}

// Whether (x, y) falls on the picture painted at `area` (x, y, width, height).
function onPicture(x, y, area) {
    return area.width > 0 && area.height > 0 && x >= area.x && x <= area.x + area.width
           && y >= area.y && y <= area.y + area.height
}

// A point on the picture painted at `area` as the pod's 0..255 picture
// coordinates; null off the picture (the bars around it, the status line).
function picturePoint(x, y, area) {
    if (!onPicture(x, y, area))
        return null
    function scaled(v, size) {
        return Math.max(0, Math.min(255, Math.round(v / size * 255)))
    }
    return { x: scaled(x - area.x, area.width), y: scaled(y - area.y, area.height) }
}
