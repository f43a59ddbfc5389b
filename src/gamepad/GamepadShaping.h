#pragma once

#include <QString>
#include <QtGlobal>

// The arithmetic between a stick and a move command: raw SDL values to
// -1..1, dead-zone and expo, and the drag's direction and per-axis speed
// rule applied to a stick deflection.
// Threading: pure functions, no state.
namespace GamepadShaping {

// An SDL axis value (-32768..32767) as -1..1.
double normalize(int sdlValue);
// Inside the dead-zone (a fraction of the travel, 0..0.5) gives 0; beyond it
// the rest of the travel is stretched to 0..1 and blended with its cube by
// `expo` (0 linear .. 1 cubic), so small deflections give fine control.
// The sign is kept; |result| <= 1.
double shape(double raw, double deadZone, double expo);

// The eight directions of the drag, in its command words.
enum class Direction { None, Up, Down, Left, Right, LeftUp, LeftDown, RightUp, RightDown };
QString directionWord(Direction direction);
// The drag's 45-degree sectors; y grows downwards (a stick pushed up is negative).
Direction direction(double x, double y);

struct Move
{
    Direction direction = Direction::None;
    int xspeed = 0; // 0 for straight up or down
    int yspeed = 0; // 0 for straight left or right
    bool operator==(const Move &o) const
    {
        return direction == o.direction && xspeed == o.xspeed && yspeed == o.yspeed;
    }
    bool operator!=(const Move &o) const { return !(*this == o); }
};
// A shaped deflection (x yaw, y pitch, each -1..1) as a move: the larger
// deflection sets the full speed, round(moveSpeed * |d|) and at least 1;
// the other axis gets full * smaller / larger (whole part), as a drag does.
// No deflection gives Direction::None.
Move move(double x, double y, int moveSpeed);

} // namespace GamepadShaping
