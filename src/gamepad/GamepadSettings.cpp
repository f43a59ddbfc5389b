/*
 * Maps a GamepadLayout to single keys of the settings store and back. load() and the save methods
 * build per-axis and per-button keys through the same two helpers, so a saved value is found again
 * under the same name. Nothing is cached here: each load() asks m_config for every key again.
 */
#include "GamepadSettings.h"

#include "DeviceConfig.h"

QString GamepadSettings::axisKey(int axis, const char *what)
{
    // The index is not checked, so axis must be 0..4; axis 3 with "Invert" gives
    // "Joystick/axisRInvert".
    static const char names[] = "XYZRU";
    return QStringLiteral("Joystick/axis") + QLatin1Char(names[axis]) + QLatin1String(what);
}

QString GamepadSettings::buttonKey(int button)
{
    // Keys count from 1 and indices from 0: button 0 is "Joystick/button1Function".
    return QStringLiteral("Joystick/button%1Function").arg(button + 1);
}

GamepadLayout GamepadSettings::load() const
{
    GamepadLayout layout;
    for (int a = 0; a < GamepadFrame::axisCount; ++a) {
        layout.axisFunction[a] = m_config->intValue(axisKey(a, "Function"));
        layout.axisInvert[a] = m_config->intValue(axisKey(a, "Invert")) != 0;
    }
    // Dead-zone and expo stay whole percents here; GamepadSteering::shapedAxes() divides them by
    // 100.
    layout.deadZone = m_config->intValue(QStringLiteral("Joystick/deadZone"));
    layout.expo = m_config->intValue(QStringLiteral("Joystick/expo"));
    for (int b = 0; b < GamepadFrame::buttonCount; ++b)
        layout.buttonFunction[b] = m_config->intValue(buttonKey(b));
    return layout;
}

void GamepadSettings::saveAxisFunction(int axis, int function)
{
    m_config->setValue(axisKey(axis, "Function"), function);
}

void GamepadSettings::saveAxisInvert(int axis, bool invert)
{
    m_config->setValue(axisKey(axis, "Invert"), invert ? 1 : 0);
}

void GamepadSettings::saveDeadZone(int percent)
{
    m_config->setValue(QStringLiteral("Joystick/deadZone"), percent);
}

void GamepadSettings::saveExpo(int percent)
{
    m_config->setValue(QStringLiteral("Joystick/expo"), percent);
}

void GamepadSettings::saveButtonFunction(int button, int function)
{
    m_config->setValue(buttonKey(button), function);
}
