#pragma once

#include "GamepadFrame.h"
#include "GamepadLayout.h"
#include "GamepadShaping.h"

#include <QList>
#include <QtGlobal>

#include <array>

// One thing the gamepad asks of the pod: a move or its stop, a zoom or
// focus drive or its stop, or a one-shot button function.
// Threading: a plain value.
struct GamepadCommand
{
    enum Kind { Move, StopMove, ZoomIn, ZoomOut, ZoomStop, FocusNear, FocusFar, FocusStop, Button };
    Kind kind = StopMove;
    GamepadShaping::Move move; // Move only
    int function = 0;          // Button only: a GamepadLayout::ButtonFunction

    bool operator==(const GamepadCommand &o) const
    {
        return kind == o.kind && move == o.move && function == o.function;
    }
    bool operator!=(const GamepadCommand &o) const { return !(*this == o); }
};

// The steering rules as a machine without I/O: readings, holds and time in,
// commands out. Three channels (move, zoom, focus) each send only when what
// the sticks and held buttons ask for differs from what was last sent, at
// most once per minimumIntervalMs; a change inside that interval is sent
// when it ends (msUntilDue() says when, tick() sends it), so the last state
// always reaches the pod. A hold (no device, link down, drawer open, window
// not focused) stops every channel at once and latches it: it moves again
// only after its input has been back at rest, so nothing moves by itself
// when the hold ends. Stops owed while the link is down go out when it
// returns. Buttons fire on the press edge, never while held.
// Threading: a plain object; the owner calls it from one thread.
class GamepadSteering
{
public:
    enum Hold { NoDevice = 1, LinkDown = 2, DrawerOpen = 4, FocusLost = 8 };
    static constexpr int minimumIntervalMs = 50;
    static constexpr int zoomSpeed = 4; // the keys' and the wheel's zoom speed

    GamepadSteering();

    void setLayout(const GamepadLayout &layout) { m_layout = layout; }
    const GamepadLayout &layout() const { return m_layout; }
    void setMoveSpeed(int speed) { m_moveSpeed = speed; }

    QList<GamepadCommand> update(const GamepadFrame &frame, qint64 nowMs);
    QList<GamepadCommand> setHold(Hold hold, bool on, qint64 nowMs);
    QList<GamepadCommand> tick(qint64 nowMs);
    // Milliseconds until a held-back change is due; -1 when none waits.
    int msUntilDue(qint64 nowMs) const;
    int holds() const { return m_holds; }

    // The axes after invert, dead-zone and expo, as the channels see them.
    std::array<double, GamepadFrame::axisCount> shapedAxes() const;

private:
    enum Channel { MoveChannel, ZoomChannel, FocusChannel, ChannelCount };
    struct ChannelState
    {
        GamepadCommand sent;
        qint64 sentAt = 0;
        bool everSent = false;
        bool latched = false;
        bool owedStop = false; // stopped while the link was down
    };

    QList<GamepadCommand> evaluate(qint64 nowMs);
    QList<GamepadCommand> stopAll(qint64 nowMs);
    QList<GamepadCommand> pressEdges(quint32 before);
    GamepadCommand wanted(int channel) const;
    struct TwoWay
    {
        int axis;
        int forwardButton;
        int backButton;
        GamepadCommand::Kind forward;
        GamepadCommand::Kind back;
        GamepadCommand::Kind stop;
    };

    GamepadCommand twoWayWanted(const TwoWay &way) const;
    bool heldButton(int function) const;
    double strongest(int axisFunction) const;
    static GamepadCommand rest(int channel);
    bool throttled(const ChannelState &state, qint64 nowMs) const;

    GamepadLayout m_layout;
    GamepadFrame m_frame;
    int m_moveSpeed = 128;
    int m_holds = NoDevice;
    std::array<ChannelState, ChannelCount> m_channels;
};
