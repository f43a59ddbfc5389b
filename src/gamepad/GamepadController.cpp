/*
 * Turns gamepad frames into calls on CMain, with m_steering deciding what is sent and when.
 * Frames, holds, layout changes, speed changes and the throttle timer each ask m_steering for
 * commands and pass them to run(), which sends them in order and then rearms the timer. All times
 * given to m_steering after construction come from m_clock, so they share one time base. The
 * setters check their input, save the one changed entry and go through changeLayout(), so that a
 * new layout takes effect at once.
 */
#include "GamepadController.h"

#include "CMain.h"
#include "GamepadInput.h"
#include "GamepadLog.h"

namespace {

constexpr int speedStep = 16;

// Entry i of the list is axis or button i, the same index the setters take.
template <typename Values>
QVariantList toList(const Values &values)
{
    QVariantList list;
    for (const auto &value : values)
        list.append(value);
    return list;
}

} // namespace

GamepadController::GamepadController(CMain *main, DeviceConfig *config, QObject *parent)
    : QObject(parent), m_main(main), m_input(new GamepadInput(this)), m_settings(config), m_throttleTimer(this)
{
    // Started first, because every later call into m_steering reads elapsed() from it.
    m_clock.start();
    m_throttleTimer.setObjectName(QStringLiteral("throttleTimer"));
    m_throttleTimer.setSingleShot(true);
    m_throttleTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_throttleTimer, &QTimer::timeout, this, [this]() { run(m_steering.tick(m_clock.elapsed())); });
    m_steering.setLayout(m_settings.load());
    m_steering.setMoveSpeed(m_main->moveSpeed());
    // Sets the starting hold from the link as it is now, since connectionChanged only tells of
    // later changes. The returned commands are dropped, so construction sends nothing.
    m_steering.setHold(GamepadSteering::LinkDown, !m_main->isConnected(), 0);
    connect(m_input, &GamepadInput::frameChanged, this, &GamepadController::handleFrame);
    connect(m_input, &GamepadInput::failed, this,
            [](const QString &error) { qCWarning(lcGamepad) << "no gamepad input:" << error; });
    connect(m_main, &CMain::connectionChanged, this,
            [this](bool connected) { setHold(GamepadSteering::LinkDown, !connected); });
    // The steering rules keep their own copy of the speed, so it is renewed before the tick that
    // may send a move with it.
    connect(m_main, &CMain::moveSpeedChanged, this, [this]() {
        m_steering.setMoveSpeed(m_main->moveSpeed());
        run(m_steering.tick(m_clock.elapsed()));
    });
}

GamepadController::~GamepadController() = default;

void GamepadController::start()
{
    m_input->start();
}

void GamepadController::handleFrame(const GamepadFrame &frame)
{
    // Worked out before m_frame is overwritten. The log line below needs the old frame too, as a
    // frame without a device carries no name.
    const bool device = frame.present != m_frame.present || frame.name != m_frame.name;
    if (frame.present != m_frame.present)
        qCInfo(lcGamepad) << (frame.present ? "gamepad ready:" : "gamepad lost:") << (frame.present ? frame.name : m_frame.name);
    m_frame = frame;
    // Runs before the signals, so a slot that reads shapedAxes() gets values that belong to this
    // frame.
    run(m_steering.update(frame, m_clock.elapsed()));
    if (device)
        emit deviceChanged();
    emit stateChanged();
}

QVariantList GamepadController::rawAxes() const
{
    return toList(m_frame.axes);
}

QVariantList GamepadController::shapedAxes() const
{
    return toList(m_steering.shapedAxes());
}

QVariantList GamepadController::buttons() const
{
    QVariantList list;
    for (int b = 0; b < GamepadFrame::buttonCount; ++b)
        list.append(m_frame.pressed(b));
    return list;
}

QVariantList GamepadController::axisFunctions() const
{
    return toList(m_steering.layout().axisFunction);
}

QVariantList GamepadController::axisInverts() const
{
    return toList(m_steering.layout().axisInvert);
}

QVariantList GamepadController::buttonFunctions() const
{
    return toList(m_steering.layout().buttonFunction);
}

void GamepadController::setAxisFunction(int axis, int function)
{
    // The range tests come first because the last test indexes the array with axis. An unchanged
    // value returns early and so neither writes the settings nor emits a signal.
    if (axis < 0 || axis >= GamepadFrame::axisCount || function < 0 || function >= GamepadLayout::AxisFunctionCount
        || m_steering.layout().axisFunction[axis] == function)
        return;
    GamepadLayout layout = m_steering.layout();
    layout.axisFunction[axis] = function;
    m_settings.saveAxisFunction(axis, function);
    changeLayout(layout);
}

void GamepadController::setAxisInvert(int axis, bool invert)
{
    if (axis < 0 || axis >= GamepadFrame::axisCount || m_steering.layout().axisInvert[axis] == invert)
        return;
    GamepadLayout layout = m_steering.layout();
    layout.axisInvert[axis] = invert;
    m_settings.saveAxisInvert(axis, invert);
    changeLayout(layout);
}

void GamepadController::setButtonFunction(int button, int function)
{
    if (button < 0 || button >= GamepadFrame::buttonCount || function < 0
        || function >= GamepadLayout::ButtonFunctionCount || m_steering.layout().buttonFunction[button] == function)
        return;
    GamepadLayout layout = m_steering.layout();
    layout.buttonFunction[button] = function;
    m_settings.saveButtonFunction(button, function);
    changeLayout(layout);
}

void GamepadController::setDeadZone(int percent)
{
    // Clamped before the comparison: 70 becomes 50, and if 50 is already set nothing is saved or
    // emitted.
    percent = qBound(0, percent, int(GamepadLayout::deadZoneMax));
    if (percent == deadZone())
        return;
    GamepadLayout layout = m_steering.layout();
    layout.deadZone = percent;
    m_settings.saveDeadZone(percent);
    changeLayout(layout);
}

void GamepadController::setExpo(int percent)
{
    percent = qBound(0, percent, int(GamepadLayout::expoMax));
    if (percent == expo())
        return;
    GamepadLayout layout = m_steering.layout();
    layout.expo = percent;
    m_settings.saveExpo(percent);
    changeLayout(layout);
}

void GamepadController::setDrawerOpen(bool open)
{
    if (open == m_drawerOpen)
        return;
    m_drawerOpen = open;
    setHold(GamepadSteering::DrawerOpen, open);
    emit holdsChanged();
}

void GamepadController::setWindowActive(bool active)
{
    if (active == m_windowActive)
        return;
    m_windowActive = active;
    // The hold is the reverse of the flag: an inactive window sets FocusLost, an active one lifts
    // it. m_windowActive starts true, which matches having no such hold at the start.
    setHold(GamepadSteering::FocusLost, !active);
    emit holdsChanged();
}

void GamepadController::setHold(GamepadSteering::Hold hold, bool on)
{
    // Read before the change so that only the step from no hold to the first one is logged; a
    // second hold on top, such as the drawer opening while the link is down, adds no line.
    const bool wasMoving = m_steering.holds() == 0;
    run(m_steering.setHold(hold, on, m_clock.elapsed()));
    if (wasMoving && m_steering.holds())
        qCInfo(lcGamepad) << "gamepad held:" << m_steering.holds();
}

// The tick applies the new layout to the sticks as they stand, without waiting for the next frame.
// stateChanged() follows as well, because the shaped axes depend on the layout.
void GamepadController::changeLayout(const GamepadLayout &layout)
{
    m_steering.setLayout(layout);
    run(m_steering.tick(m_clock.elapsed()));
    emit layoutChanged();
    emit stateChanged();
}

void GamepadController::run(const QList<GamepadCommand> &commands)
{
    for (const GamepadCommand &command : commands)
        send(command);
    // Needed even when the list is empty, since the call that produced it may have changed what is
    // due and when.
    rearm();
}

void GamepadController::rearm()
{
    // A negative result means nothing is waiting. Otherwise start() replaces any earlier deadline,
    // and as the timeout itself goes through run(), the single-shot timer is set again for as long
    // as something is due.
    const int due = m_steering.msUntilDue(m_clock.elapsed());
    if (due < 0)
        m_throttleTimer.stop();
    else
        m_throttleTimer.start(due);
}

void GamepadController::send(const GamepadCommand &command)
{
    switch (command.kind) {
    case GamepadCommand::Move: sendMove(command.move); break;
    case GamepadCommand::StopMove: m_main->stopMove(); break;
    case GamepadCommand::ZoomIn: m_main->zoomIn(GamepadSteering::zoomSpeed); break;
    case GamepadCommand::ZoomOut: m_main->zoomOut(GamepadSteering::zoomSpeed); break;
    case GamepadCommand::ZoomStop: m_main->zoomStop(); break;
    case GamepadCommand::FocusNear: m_main->manualFocusNear(); break;
    case GamepadCommand::FocusFar: m_main->manualFocusFar(); break;
    case GamepadCommand::FocusStop: m_main->manualFocusStop(); break;
    case GamepadCommand::Button: fire(command.function); break;
    }
}

// A straight move passes only the speed of its own axis, a diagonal one passes both, x before y.
void GamepadController::sendMove(const GamepadShaping::Move &move)
{
    using D = GamepadShaping::Direction;
    switch (move.direction) {
    case D::Up: m_main->moveUp(move.yspeed); break;
    case D::Down: m_main->moveDown(move.yspeed); break;
    case D::Left: m_main->moveLeft(move.xspeed); break;
    case D::Right: m_main->moveRight(move.xspeed); break;
    case D::LeftUp: m_main->moveLeftUp(move.xspeed, move.yspeed); break;
    case D::LeftDown: m_main->moveLeftDown(move.xspeed, move.yspeed); break;
    case D::RightUp: m_main->moveRightUp(move.xspeed, move.yspeed); break;
    case D::RightDown: m_main->moveRightDown(move.xspeed, move.yspeed); break;
    case D::None: m_main->stopMove(); break;
    }
}

// ButtonNone and the held functions, zoom and focus, have no case here and end in default; zoom
// and focus reach CMain through their own command kinds in send().
void GamepadController::fire(int function)
{
    switch (function) {
    case GamepadLayout::ButtonPhoto: m_main->takePhoto(); break;
    // Decides by the state CMain reports and keeps no flag of its own, so a recording started
    // elsewhere is stopped by the first press.
    case GamepadLayout::ButtonRecord: m_main->recording() ? m_main->stopRecord() : m_main->startRecord(); break;
    case GamepadLayout::ButtonCentre: m_main->oneKeyCenter(); break;
    case GamepadLayout::ButtonOneKeyDown: m_main->oneKeyDown(); break;
    case GamepadLayout::ButtonTracking: m_main->setIsTracking(!m_main->isTracking()); break;
    case GamepadLayout::ButtonStopTracking: m_main->pointtrackstop(); break;
    // Starts from -1, so the presses send 0, 1, 2, 3 and then 0 again. The palette below goes 0,
    // 1, 2, 0 in the same way.
    case GamepadLayout::ButtonPip: m_main->setHZH(m_pip = (m_pip + 1) % 4); break;
    case GamepadLayout::ButtonPalette: m_main->setWC(m_palette = (m_palette + 1) % 3); break;
    case GamepadLayout::ButtonModeCycle: nextMode(); break;
    case GamepadLayout::ButtonSpeedUp: stepSpeed(speedStep); break;
    case GamepadLayout::ButtonSpeedDown: stepSpeed(-speedStep); break;
    default: break;
    }
}

// Follow, lock, FPV, follow ...: from the mode the pod reports where it
// reports one (it has no code for FPV), else from the mode last sent.
void GamepadController::nextMode()
{
    const QString reported = m_main->workMode();
    // With Follow reported, current is 0 and lock is sent; with Lock reported, FPV is sent and
    // m_mode becomes 2. If the report is then neither of them, m_mode supplies the 2 and (2 + 1) %
    // 3 leads back to follow. The initial -1 gives follow too.
    const int current = reported == QLatin1String("Follow") ? 0 : reported == QLatin1String("Lock") ? 1 : m_mode;
    m_mode = (current + 1) % 3;
    if (m_mode == 0)
        m_main->modeYawFollow();
    else if (m_mode == 1)
        m_main->modeYawLock();
    else
        m_main->modeFPV();
}

void GamepadController::stepSpeed(int delta)
{
    // Keeps the speed within 1 to 255: 250 + 16 gives 255 and 10 - 16 gives 1. m_steering learns
    // of it only through moveSpeedChanged.
    m_main->setMoveSpeed(qBound(1, m_main->moveSpeed() + delta, 255));
}
