#pragma once

#include "GamepadLayout.h"

#include <QString>

class DeviceConfig;

// The gamepad's layout as rows of the [Joystick] group of the settings
// file, which DeviceConfig owns (and checks: a value absent, not a number
// or out of range is its key's default). Keys: axisXFunction ..
// axisUFunction, axisXInvert .. axisUInvert (0 or 1), deadZone, expo,
// button1Function .. button10Function. Each save writes one key, and only
// when the value differs from the one in use.
// Threading: the thread of the DeviceConfig (the GUI thread).
class GamepadSettings
{
public:
    explicit GamepadSettings(DeviceConfig *config) : m_config(config) {}

    GamepadLayout load() const;
    void saveAxisFunction(int axis, int function);
    void saveAxisInvert(int axis, bool invert);
    void saveDeadZone(int percent);
    void saveExpo(int percent);
    void saveButtonFunction(int button, int function);

    static QString axisKey(int axis, const char *what);
    static QString buttonKey(int button);

private:
    DeviceConfig *m_config;
};
