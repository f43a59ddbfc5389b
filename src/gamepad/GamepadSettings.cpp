#include "GamepadSettings.h"

#include "GamepadLog.h"

#include <QSettings>

namespace {

const QString group = QStringLiteral("Joystick");

// The value of `key` as an int in lo..hi, or `fallback`.
int checkedInt(const QSettings &settings, const QString &key, int lo, int hi, int fallback)
{
    if (!settings.contains(key))
        return fallback;
    bool ok = false;
    const int value = settings.value(key).toInt(&ok);
    if (ok && value >= lo && value <= hi)
        return value;
    qCWarning(lcGamepad).noquote() << QStringLiteral("device_config.ini: Joystick/%1 is not a number in %2..%3, default %4 kept")
                                          .arg(key).arg(lo).arg(hi).arg(fallback);
    return fallback;
}

bool checkedBool(const QSettings &settings, const QString &key, bool fallback)
{
    if (!settings.contains(key))
        return fallback;
    const QString text = settings.value(key).toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    qCWarning(lcGamepad).noquote() << QStringLiteral("device_config.ini: Joystick/%1 is not true or false, default kept").arg(key);
    return fallback;
}

} // namespace

GamepadSettings::GamepadSettings(const QString &fileName) : m_fileName(fileName) {}

QString GamepadSettings::axisKey(int axis, const char *what)
{
    static const char names[] = "XYZRU";
    return QStringLiteral("axis") + QLatin1Char(names[axis]) + QLatin1String(what);
}

QString GamepadSettings::buttonKey(int button)
{
    return QStringLiteral("button%1Function").arg(button + 1);
}

GamepadLayout GamepadSettings::load() const
{
    GamepadLayout layout;
    QSettings settings(m_fileName, QSettings::IniFormat);
    settings.beginGroup(group);
    for (int a = 0; a < GamepadFrame::axisCount; ++a) {
        layout.axisFunction[a] = checkedInt(settings, axisKey(a, "Function"), 0,
                                            GamepadLayout::AxisFunctionCount - 1, layout.axisFunction[a]);
        layout.axisInvert[a] = checkedBool(settings, axisKey(a, "Invert"), layout.axisInvert[a]);
    }
    layout.deadZone = checkedInt(settings, QStringLiteral("deadZone"), 0, GamepadLayout::deadZoneMax, layout.deadZone);
    layout.expo = checkedInt(settings, QStringLiteral("expo"), 0, GamepadLayout::expoMax, layout.expo);
    for (int b = 0; b < GamepadFrame::buttonCount; ++b)
        layout.buttonFunction[b] = checkedInt(settings, buttonKey(b), 0, GamepadLayout::ButtonFunctionCount - 1,
                                              layout.buttonFunction[b]);
    return layout;
}

void GamepadSettings::saveAxisFunction(int axis, int function)
{
    write(axisKey(axis, "Function"), function);
}

void GamepadSettings::saveAxisInvert(int axis, bool invert)
{
    write(axisKey(axis, "Invert"), invert);
}

void GamepadSettings::saveDeadZone(int percent)
{
    write(QStringLiteral("deadZone"), percent);
}

void GamepadSettings::saveExpo(int percent)
{
    write(QStringLiteral("expo"), percent);
}

void GamepadSettings::saveButtonFunction(int button, int function)
{
    write(buttonKey(button), function);
}

void GamepadSettings::write(const QString &key, const QVariant &value)
{
    QSettings settings(m_fileName, QSettings::IniFormat);
    settings.beginGroup(group);
    settings.setValue(key, value);
}
