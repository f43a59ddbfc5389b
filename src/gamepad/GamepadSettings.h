#pragma once

#include "GamepadLayout.h"

#include <QString>

// The [Joystick] group of device_config.ini: each axis's function and
// invert, the dead-zone and expo, each button's function. Read with
// checks (a key that is absent, not a number or out of range keeps its
// default); written one key at a time, only when the operator changes it.
// Keys: axisXFunction .. axisUFunction (0..4), axisXInvert .. axisUInvert
// (bool), deadZone (0..50, percent), expo (0..100, percent),
// button1Function .. button10Function (0..15).
// Threading: a plain object; each call reads or writes the file on the
// calling thread.
class GamepadSettings
{
public:
    explicit GamepadSettings(const QString &fileName = QStringLiteral("device_config.ini"));

    GamepadLayout load() const;
    void saveAxisFunction(int axis, int function);
    void saveAxisInvert(int axis, bool invert);
    void saveDeadZone(int percent);
    void saveExpo(int percent);
    void saveButtonFunction(int button, int function);

    static QString axisKey(int axis, const char *what);
    static QString buttonKey(int button);

private:
    void write(const QString &key, const QVariant &value);

    QString m_fileName;
};
