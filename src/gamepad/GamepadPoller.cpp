/*
 * Reads one joystick or game controller through SDL on a timer and emits a frame whenever the
 * reading differs from the last. Each poll() drains SDL's events, drops a lost device, opens one
 * if none is held, adjusts the timer and then reads. start() must succeed before polling begins,
 * and stop() undoes it. m_joystick is the mark of an open device, while m_controller is set only
 * if SDL has a mapping for it.
 */
#include "GamepadPoller.h"

#include "GamepadLog.h"
#include "GamepadShaping.h"

#include <SDL.h>

// The timer is a child of the poller, so moveToThread() takes it along and it fires on the
// poller's thread.
GamepadPoller::GamepadPoller(QObject *parent) : QObject(parent), m_pollTimer(this)
{
    m_pollTimer.setObjectName(QStringLiteral("pollTimer"));
    m_pollTimer.setInterval(idlePollIntervalMs);
    m_pollTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_pollTimer, &QTimer::timeout, this, &GamepadPoller::poll);
}

GamepadPoller::~GamepadPoller()
{
    stop();
}

void GamepadPoller::start()
{
    if (m_started)
        return;
    // Without this SDL drops joystick input while no window of its own has focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // The program keeps its own handling of SIGINT and SIGTERM.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A failure leaves m_started false, so stop() does nothing and a later start() tries again.
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) {
        const QString error = QString::fromUtf8(SDL_GetError());
        qCWarning(lcGamepad) << "SDL joystick start failed:" << error;
        emit failed(error);
        return;
    }
    m_started = true;
    m_pollTimer.start();
    poll();
}

void GamepadPoller::stop()
{
    if (!m_started)
        return;
    m_pollTimer.stop();
    // The device must be closed while the subsystem that opened it is still up.
    close();
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    // Nothing else here uses SDL; quitting it whole frees the device lists
    // and hints the subsystems leave behind.
    SDL_Quit();
    m_started = false;
}

void GamepadPoller::poll()
{
    SDL_Event event;
    // Polling the events also makes SDL refresh the device state that read() fetches below.
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_JOYDEVICEREMOVED && event.jdevice.which == m_instance)
            close();
    }
    if (m_joystick && !SDL_JoystickGetAttached(m_joystick))
        close();
    if (!m_joystick && SDL_NumJoysticks() > 0)
        openFirst();
    const int interval = m_joystick ? pollIntervalMs : idlePollIntervalMs;
    if (m_pollTimer.interval() != interval)
        m_pollTimer.setInterval(interval);
    // With no device this is an empty frame, so a loss goes out as an ordinary change. If another
    // device was opened in the same poll, only its frame is seen.
    const GamepadFrame frame = read();
    if (frame != m_last) {
        m_last = frame;
        emit frameChanged(frame);
    }
}

void GamepadPoller::openFirst()
{
    // A device that cannot be opened is logged and the next index tried.
    for (int index = 0; index < SDL_NumJoysticks() && !m_joystick; ++index) {
        if (SDL_IsGameController(index)) {
            m_controller = SDL_GameControllerOpen(index);
            m_joystick = m_controller ? SDL_GameControllerGetJoystick(m_controller) : nullptr;
        } else {
            m_joystick = SDL_JoystickOpen(index);
        }
        if (!m_joystick)
            qCWarning(lcGamepad) << "cannot open device" << index << SDL_GetError();
    }
    if (!m_joystick)
        return;
    // Indexes shift as devices come and go; removal events carry this id instead.
    m_instance = SDL_JoystickInstanceID(m_joystick);
    qCInfo(lcGamepad) << (m_controller ? "game controller" : "joystick") << "found:"
                      << SDL_JoystickName(m_joystick);
}

void GamepadPoller::close()
{
    if (!m_joystick)
        return;
    qCInfo(lcGamepad) << "device gone:" << m_last.name;
    // The controller owns the joystick obtained from it, so only one of the two is closed.
    if (m_controller)
        SDL_GameControllerClose(m_controller);
    else
        SDL_JoystickClose(m_joystick);
    m_controller = nullptr;
    m_joystick = nullptr;
    m_instance = -1;
}

GamepadFrame GamepadPoller::read() const
{
    GamepadFrame frame;
    if (!m_joystick)
        return frame;
    frame.present = true;
    frame.gameController = m_controller != nullptr;
    frame.name = QString::fromUtf8(SDL_JoystickName(m_joystick));
    if (m_controller)
        readController(frame);
    else
        readJoystick(frame);
    return frame;
}

// X, Y the left stick, Z, R the right stick, U the triggers (right minus
// left); the buttons A, B, X, Y, the shoulders, Back, Start, the sticks.
void GamepadPoller::readController(GamepadFrame &frame) const
{
    static const SDL_GameControllerAxis sticks[] = {SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY,
                                                    SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY};
    for (int a = 0; a < 4; ++a)
        frame.axes[a] = GamepadShaping::normalize(SDL_GameControllerGetAxis(m_controller, sticks[a]));
    // Each trigger runs from 0 to 32767, so right alone gives 32767, left alone -32767, and both
    // pressed equally cancel to 0.
    frame.axes[4] = GamepadShaping::normalize(SDL_GameControllerGetAxis(m_controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT)
                                              - SDL_GameControllerGetAxis(m_controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    // The position in this table is the bit number: the left shoulder, at index 4, sets 1 << 4 =
    // 16. Reordering it would shift the stored button functions.
    static const SDL_GameControllerButton buttons[GamepadFrame::buttonCount] = {
        SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y,
        SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_BACK,
        SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_LEFTSTICK, SDL_CONTROLLER_BUTTON_RIGHTSTICK};
    for (int b = 0; b < GamepadFrame::buttonCount; ++b) {
        if (SDL_GameControllerGetButton(m_controller, buttons[b]))
            frame.buttons |= 1u << b;
    }
}

// The first five axes and the first ten buttons, in the device's order.
void GamepadPoller::readJoystick(GamepadFrame &frame) const
{
    // A device with three axes leaves entries 3 and 4 at 0, as at rest.
    const int axes = qMin(SDL_JoystickNumAxes(m_joystick), GamepadFrame::axisCount);
    for (int a = 0; a < axes; ++a)
        frame.axes[a] = GamepadShaping::normalize(SDL_JoystickGetAxis(m_joystick, a));
    const int buttons = qMin(SDL_JoystickNumButtons(m_joystick), GamepadFrame::buttonCount);
    for (int b = 0; b < buttons; ++b) {
        if (SDL_JoystickGetButton(m_joystick, b))
            frame.buttons |= 1u << b;
    }
}
