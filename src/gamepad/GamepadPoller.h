#pragma once

#include "GamepadFrame.h"

#include <QObject>
#include <QTimer>

struct _SDL_GameController;
struct _SDL_Joystick;

// Reads the first game controller or joystick through SDL: opens it when
// it appears, closes it when it goes, and every pollIntervalMs (while a
// device is open; idlePollIntervalMs while it looks for one) pumps SDL's
// events and reads the whole state; a reading that differs from the last
// one is emitted as one frame. Only SDL's joystick and game-controller
// subsystems are started, with background events allowed (no SDL window).
// Threading: created on the GUI thread, then moved to the gamepad thread;
// start() and stop() run there by queued calls, and every SDL call is made
// there. No locks; frames leave by queued signals.
class GamepadPoller : public QObject
{
    Q_OBJECT

signals:
    void frameChanged(const GamepadFrame &frame);
    void failed(const QString &error);

public:
    static constexpr int pollIntervalMs = 4;
    static constexpr int idlePollIntervalMs = 100;

    explicit GamepadPoller(QObject *parent = nullptr);
    ~GamepadPoller() override;

    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();
    // The pollTimer's interval as last armed; call on the poller's thread.
    int pollInterval() const { return m_pollTimer.interval(); }

private:
    void poll();
    void openFirst();
    void close();
    GamepadFrame read() const;
    void readController(GamepadFrame &frame) const;
    void readJoystick(GamepadFrame &frame) const;

    QTimer m_pollTimer;
    bool m_started = false;
    _SDL_GameController *m_controller = nullptr;
    _SDL_Joystick *m_joystick = nullptr; // the controller's own, or a plain one
    int m_instance = -1;
    GamepadFrame m_last;
};
