#pragma once

#include <QMetaType>
#include <QString>

#include <array>

// One reading of the gamepad as a whole value: which device (if any) and
// every axis and button at one instant. The SDL thread makes them, the GUI
// thread receives them through queued signals.
// Threading: a plain value, copied between threads.
struct GamepadFrame
{
    static constexpr int axisCount = 5;    // X, Y, Z, R, U
    static constexpr int buttonCount = 10; // Button1 .. Button10

    bool present = false;
    bool gameController = false; // a mapped game controller, not a plain joystick
    QString name;
    std::array<double, axisCount> axes{}; // -1 .. 1, 0 at rest
    quint32 buttons = 0;                  // bit i set while button i+1 is held

    bool pressed(int button) const { return (buttons >> button) & 1u; }
    bool operator==(const GamepadFrame &o) const
    {
        return present == o.present && gameController == o.gameController && name == o.name
            && axes == o.axes && buttons == o.buttons;
    }
    bool operator!=(const GamepadFrame &o) const { return !(*this == o); }
};

Q_DECLARE_METATYPE(GamepadFrame)
