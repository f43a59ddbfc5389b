/*
 * Takes a stick reading to a move command in stages: normalize() scales it, shape() applies
 * dead-zone and curve, move() derives direction and speeds. direction() tests for exact zero, so
 * it relies on shape() returning exactly 0.0 inside the dead-zone.
 */
#include "GamepadShaping.h"

#include <QtMath>

namespace GamepadShaping {

double normalize(int sdlValue)
{
    // The range is lopsided: -32768 / 32767.0 falls just below -1, hence the bound.
    return qBound(-1.0, sdlValue / 32767.0, 1.0);
}

double shape(double raw, double deadZone, double expo)
{
    deadZone = qBound(0.0, deadZone, 0.5);
    expo = qBound(0.0, expo, 1.0);
    const double magnitude = qMin(qAbs(raw), 1.0);
    if (magnitude <= deadZone)
        return 0.0;
    // Measuring from the dead-zone's edge avoids a jump there: deadZone 0.2 and raw 0.6 give u =
    // 0.5, which expo 1 turns into 0.125. The 0.5 cap keeps the divisor from reaching zero.
    const double u = (magnitude - deadZone) / (1.0 - deadZone);
    const double shaped = (1.0 - expo) * u + expo * u * u * u;
    return raw < 0 ? -shaped : shaped;
}

QString directionWord(Direction direction)
{
    switch (direction) {
    case Direction::Up: return QStringLiteral("up");
    case Direction::Down: return QStringLiteral("down");
    case Direction::Left: return QStringLiteral("left");
    case Direction::Right: return QStringLiteral("right");
    case Direction::LeftUp: return QStringLiteral("leftup");
    case Direction::LeftDown: return QStringLiteral("leftdown");
    case Direction::RightUp: return QStringLiteral("rightup");
    case Direction::RightDown: return QStringLiteral("rightdown");
    case Direction::None: break;
    }
    return QStringLiteral("stop");
}

Direction direction(double x, double y)
{
    if (x == 0.0 && y == 0.0)
        return Direction::None;
    // With y downwards, positive angles point down: (0, 1) gives 90, Down.
    const double a = qRadiansToDegrees(qAtan2(y, x));
    if (a >= -22.5 && a < 22.5)
        return Direction::Right;
    if (a >= 22.5 && a < 67.5)
        return Direction::RightDown;
    if (a >= 67.5 && a < 112.5)
        return Direction::Down;
    if (a >= 112.5 && a < 157.5)
        return Direction::LeftDown;
    // Left straddles the seam at 180 and -180, so its two ends are joined by "or".
    if (a >= 157.5 || a < -157.5)
        return Direction::Left;
    if (a >= -157.5 && a < -112.5)
        return Direction::LeftUp;
    if (a >= -112.5 && a < -67.5)
        return Direction::Up;
    return Direction::RightUp;
}

Move move(double x, double y, int moveSpeed)
{
    Move m;
    m.direction = direction(x, y);
    if (m.direction == Direction::None)
        return m;
    const double ax = qAbs(x), ay = qAbs(y);
    const int full = qMax(1, qRound(moveSpeed * qMax(ax, ay)));
    if (ax >= ay) {
        m.xspeed = full;
        // x 0.5, y 0.25 and moveSpeed 100 give full 50 and yspeed 25. The divisor is the larger
        // deflection, nonzero once None has returned.
        m.yspeed = int(full * ay / ax);
    } else {
        m.yspeed = full;
        m.xspeed = int(full * ax / ay);
    }
    // A straight sector still admits up to 22.5 degrees of slant; that remainder is dropped.
    if (m.direction == Direction::Up || m.direction == Direction::Down)
        m.xspeed = 0;
    if (m.direction == Direction::Left || m.direction == Direction::Right)
        m.yspeed = 0;
    return m;
}

} // namespace GamepadShaping
