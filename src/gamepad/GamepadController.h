#pragma once

#include "GamepadFrame.h"
#include "GamepadSettings.h"
#include "GamepadSteering.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QVariantList>

class CMain;
class DeviceConfig;
class GamepadInput;

// The gamepad as the interface and the pod see it: takes the gamepad
// thread's frames, runs them through the steering rules and turns the
// commands into the controller's invokables (the ones the keys and the
// drag use); holds everything still while there is no device, no link,
// the drawer is open or the window is not active. Publishes the device,
// the live axes and buttons and the operator's layout for drawer page 4,
// and keeps layout changes in the [Joystick] settings group.
// Threading: GUI thread only; frames arrive queued from GamepadInput.
// Its one timer, throttleTimer, sends a change held back by the rate bound.
class GamepadController : public QObject
{
    Q_OBJECT

    Q_PROPERTY(bool present READ present NOTIFY deviceChanged)
    Q_PROPERTY(QString deviceName READ deviceName NOTIFY deviceChanged)
    Q_PROPERTY(QVariantList rawAxes READ rawAxes NOTIFY stateChanged)
    Q_PROPERTY(QVariantList shapedAxes READ shapedAxes NOTIFY stateChanged)
    Q_PROPERTY(QVariantList buttons READ buttons NOTIFY stateChanged)
    Q_PROPERTY(QVariantList axisFunctions READ axisFunctions NOTIFY layoutChanged)
    Q_PROPERTY(QVariantList axisInverts READ axisInverts NOTIFY layoutChanged)
    Q_PROPERTY(QVariantList buttonFunctions READ buttonFunctions NOTIFY layoutChanged)
    Q_PROPERTY(int deadZone READ deadZone WRITE setDeadZone NOTIFY layoutChanged)
    Q_PROPERTY(int expo READ expo WRITE setExpo NOTIFY layoutChanged)
    Q_PROPERTY(bool drawerOpen READ drawerOpen WRITE setDrawerOpen NOTIFY holdsChanged)
    Q_PROPERTY(bool windowActive READ windowActive WRITE setWindowActive NOTIFY holdsChanged)

signals:
    void deviceChanged();
    void stateChanged();
    void layoutChanged();
    void holdsChanged();

public:
    // `config` keeps the [Joystick] group; both outlive the gamepad.
    GamepadController(CMain *main, DeviceConfig *config, QObject *parent = nullptr);
    ~GamepadController() override;

    // Starts the gamepad thread.
    void start();

    bool present() const { return m_frame.present; }
    QString deviceName() const { return m_frame.name; }
    QVariantList rawAxes() const;
    QVariantList shapedAxes() const;
    QVariantList buttons() const;
    QVariantList axisFunctions() const;
    QVariantList axisInverts() const;
    QVariantList buttonFunctions() const;
    int deadZone() const { return m_steering.layout().deadZone; }
    int expo() const { return m_steering.layout().expo; }
    bool drawerOpen() const { return m_drawerOpen; }
    bool windowActive() const { return m_windowActive; }

    Q_INVOKABLE void setAxisFunction(int axis, int function);
    Q_INVOKABLE void setAxisInvert(int axis, bool invert);
    Q_INVOKABLE void setButtonFunction(int button, int function);
    void setDeadZone(int percent);
    void setExpo(int percent);
    void setDrawerOpen(bool open);
    void setWindowActive(bool active);

    // For tests: the frames handled as the thread would hand them over,
    // and the rate-bound timer with the interval it was last armed with.
    void handleFrame(const GamepadFrame &frame);
    const QTimer &throttleTimer() const { return m_throttleTimer; }
    const GamepadInput *input() const { return m_input; }

private:
    void setHold(GamepadSteering::Hold hold, bool on);
    void changeLayout(const GamepadLayout &layout);
    void run(const QList<GamepadCommand> &commands);
    void send(const GamepadCommand &command);
    void sendMove(const GamepadShaping::Move &move);
    void fire(int function);
    void nextMode();
    void stepSpeed(int delta);
    void rearm();

    CMain *m_main;
    GamepadInput *m_input;
    GamepadSettings m_settings;
    GamepadSteering m_steering;
    GamepadFrame m_frame;
    QElapsedTimer m_clock;
    QTimer m_throttleTimer;
    bool m_drawerOpen = false;
    bool m_windowActive = true;
    int m_pip = -1;     // last picture-in-picture layout sent, -1 none
    int m_palette = -1; // last thermal palette sent, -1 none
    int m_mode = -1;    // last mode sent: 0 follow, 1 lock, 2 FPV
};
