/*
 * Turns frames, holds and the caller's clock into commands for three channels. update(), setHold()
 * and tick() all end in evaluate(), which compares what wanted() derives from the current frame
 * and layout with what each channel last sent. Nothing here wakes by itself: the owner has to call
 * tick() once msUntilDue() has run out, and must pass times from one clock that does not run
 * backwards.
 */
#include "GamepadSteering.h"

GamepadSteering::GamepadSteering()
{
    // Latched from the start: a stick already deflected when the device
    // appears moves nothing until it has been at rest.
    for (int c = 0; c < ChannelCount; ++c) {
        // A default GamepadCommand is StopMove, which zoom and focus would see as different from
        // their own stop and answer with a needless command.
        m_channels[c].sent = rest(c);
        m_channels[c].latched = true;
    }
}

QList<GamepadCommand> GamepadSteering::update(const GamepadFrame &frame, qint64 nowMs)
{
    // Kept before m_frame is replaced, since pressEdges() needs the earlier buttons to find new
    // presses.
    const quint32 before = m_frame.buttons;
    m_frame = frame;
    QList<GamepadCommand> out;
    if (bool(m_holds & NoDevice) != !frame.present)
        out += setHold(NoDevice, !frame.present, nowMs);
    // A press arriving during a hold is dropped for good: its bit is already in m_frame, so it
    // shows no edge later while still down.
    if (!m_holds)
        out += pressEdges(before);
    out += evaluate(nowMs);
    return out;
}

QList<GamepadCommand> GamepadSteering::setHold(Hold hold, bool on, qint64 nowMs)
{
    const int before = m_holds;
    // Must precede stopAll(), which reads LinkDown from m_holds to choose between sending a stop
    // and owing it.
    m_holds = on ? (m_holds | hold) : (m_holds & ~hold);
    QList<GamepadCommand> out;
    // Only the first hold stops the channels; a further one finds them at rest and latched.
    if (!before && m_holds)
        out += stopAll(nowMs);
    // Owed stops are sent here even if other holds remain. evaluate() could not send them: it
    // returns early under a hold, and `sent` already reads as rest.
    if (hold == LinkDown && !on) {
        for (int c = 0; c < ChannelCount; ++c) {
            if (m_channels[c].owedStop)
                out.append(rest(c));
            m_channels[c].owedStop = false;
        }
    }
    out += evaluate(nowMs);
    return out;
}

QList<GamepadCommand> GamepadSteering::tick(qint64 nowMs)
{
    return evaluate(nowMs);
}

int GamepadSteering::msUntilDue(qint64 nowMs) const
{
    if (m_holds)
        return -1;
    int due = -1;
    for (int c = 0; c < ChannelCount; ++c) {
        const ChannelState &state = m_channels[c];
        // A latched channel sends nothing however long the owner waits, so it must not cause a
        // wake-up.
        if (state.latched || wanted(c) == state.sent)
            continue;
        // Sent at 1000 and asked at 1020, the wait is 1000 + 50 - 1020 = 30; an overdue change
        // gives 0.
        const int wait = int(qMax<qint64>(0, state.sentAt + minimumIntervalMs - nowMs));
        due = due < 0 ? wait : qMin(due, wait);
    }
    return due;
}

std::array<double, GamepadFrame::axisCount> GamepadSteering::shapedAxes() const
{
    std::array<double, GamepadFrame::axisCount> shaped{};
    for (int a = 0; a < GamepadFrame::axisCount; ++a) {
        const double raw = m_layout.axisInvert[a] ? -m_frame.axes[a] : m_frame.axes[a];
        shaped[a] = GamepadShaping::shape(raw, m_layout.deadZone / 100.0, m_layout.expo / 100.0);
    }
    return shaped;
}

QList<GamepadCommand> GamepadSteering::evaluate(qint64 nowMs)
{
    QList<GamepadCommand> out;
    if (m_holds)
        return out;
    for (int c = 0; c < ChannelCount; ++c) {
        ChannelState &state = m_channels[c];
        const GamepadCommand want = wanted(c);
        if (state.latched) {
            // Releasing the latch sends nothing in this pass, and nothing is lost: `want` is then
            // rest, which is what `sent` holds.
            state.latched = want != rest(c);
            continue;
        }
        // A throttled change leaves `sent` alone, so the difference persists for msUntilDue() and
        // a later call. That call works out `want` afresh, skipping values in between.
        if (want == state.sent || throttled(state, nowMs))
            continue;
        out.append(want);
        state.sent = want;
        state.sentAt = nowMs;
        state.everSent = true;
    }
    return out;
}

// Every channel that is driving gets its stop now, throttle or not; with the
// link down the stop is owed instead. All channels latch.
QList<GamepadCommand> GamepadSteering::stopAll(qint64 nowMs)
{
    QList<GamepadCommand> out;
    for (int c = 0; c < ChannelCount; ++c) {
        ChannelState &state = m_channels[c];
        if (state.sent != rest(c)) {
            if (m_holds & LinkDown)
                state.owedStop = true;
            else
                out.append(rest(c));
            // Recorded as rest even when the stop is only owed, so a later hold does not stop the
            // channel twice.
            state.sent = rest(c);
            state.sentAt = nowMs;
        }
        state.latched = true;
    }
    return out;
}

QList<GamepadCommand> GamepadSteering::pressEdges(quint32 before)
{
    QList<GamepadCommand> out;
    // Buttons 0110 after 0011 leave 0100: only the newly pressed one.
    const quint32 pressed = m_frame.buttons & ~before;
    for (int b = 0; b < GamepadFrame::buttonCount; ++b) {
        const int function = m_layout.buttonFunction[b];
        // Held functions are left to wanted(), which reads them as a state rather than an edge.
        if (!(pressed & (1u << b)) || function == GamepadLayout::ButtonNone || GamepadLayout::isHeld(function))
            continue;
        GamepadCommand command;
        command.kind = GamepadCommand::Button;
        command.function = function;
        out.append(command);
    }
    return out;
}

// Worked out anew from m_frame, m_layout and m_moveSpeed on each call, so a changed layout or
// speed also counts as a difference at the next evaluate().
GamepadCommand GamepadSteering::wanted(int channel) const
{
    if (channel == ZoomChannel)
        return twoWayWanted({GamepadLayout::AxisZoom, GamepadLayout::ButtonZoomIn, GamepadLayout::ButtonZoomOut,
                             GamepadCommand::ZoomIn, GamepadCommand::ZoomOut, GamepadCommand::ZoomStop});
    if (channel == FocusChannel)
        return twoWayWanted({GamepadLayout::AxisFocus, GamepadLayout::ButtonFocusFar, GamepadLayout::ButtonFocusNear,
                             GamepadCommand::FocusFar, GamepadCommand::FocusNear, GamepadCommand::FocusStop});
    const GamepadShaping::Move move = GamepadShaping::move(strongest(GamepadLayout::AxisYaw),
                                                           strongest(GamepadLayout::AxisPitch), m_moveSpeed);
    if (move.direction == GamepadShaping::Direction::None)
        return rest(MoveChannel);
    GamepadCommand command;
    command.kind = GamepadCommand::Move;
    command.move = move;
    return command;
}

// Zoom and focus read alike: an axis deflected wins over a held button, and
// a positive axis goes the `forward` way (zoom in, focus farther).
GamepadCommand GamepadSteering::twoWayWanted(const TwoWay &way) const
{
    const double v = strongest(way.axis);
    GamepadCommand command;
    // Comparing with exact zero works because shape() returns 0.0 in the dead-zone. With both
    // buttons held and the axis at rest, forward wins.
    if (v > 0 || (v == 0 && heldButton(way.forwardButton)))
        command.kind = way.forward;
    else if (v < 0 || heldButton(way.backButton))
        command.kind = way.back;
    else
        command.kind = way.stop;
    return command;
}

bool GamepadSteering::heldButton(int function) const
{
    for (int b = 0; b < GamepadFrame::buttonCount; ++b) {
        if (m_layout.buttonFunction[b] == function && m_frame.pressed(b))
            return true;
    }
    return false;
}

// Of the axes given one function, the one deflected most.
double GamepadSteering::strongest(int axisFunction) const
{
    const auto shaped = shapedAxes();
    double best = 0.0;
    for (int a = 0; a < GamepadFrame::axisCount; ++a) {
        // The strict comparison gives a tie to the lower index: 0.5 on axis 0 beats -0.5 on axis
        // 1. With no axis assigned the result is 0, which reads as rest.
        if (m_layout.axisFunction[a] == axisFunction && qAbs(shaped[a]) > qAbs(best))
            best = shaped[a];
    }
    return best;
}

// Serves both as the stop command and as the mark of an idle channel, so it must equal what
// wanted() returns for idle input.
GamepadCommand GamepadSteering::rest(int channel)
{
    GamepadCommand command;
    command.kind = channel == ZoomChannel    ? GamepadCommand::ZoomStop
                 : channel == FocusChannel ? GamepadCommand::FocusStop
                                           : GamepadCommand::StopMove;
    return command;
}

bool GamepadSteering::throttled(const ChannelState &state, qint64 nowMs) const
{
    // sentAt starts at 0, so without everSent a clock still below 50 would hold back the first
    // command.
    return state.everSent && nowMs - state.sentAt < minimumIntervalMs;
}
