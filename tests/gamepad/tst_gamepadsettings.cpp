// The [Joystick] group through the settings file's owner: read with
// checks, written one key at a time and only when the operator changes
// something.

#include "CMain.h"
#include "DeviceConfig.h"
#include "GamepadController.h"
#include "GamepadSettings.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Checks both ways between the ini file and the gamepad's layout. For reading, a small file is
// written, loaded through DeviceConfig and GamepadSettings, and one field of the layout is
// compared. For writing, the controller's setters are called and the file is examined afterwards.
// The tests share one directory, so each uses file names of its own. The two ways treat a
// dead-zone out of range differently: loading falls back to the default, while the setter limits
// it to the maximum.
class TestGamepadSettings : public QObject
{
    Q_OBJECT

private slots:
    void defaultsAreTheLayouts();
    void load_data();
    void load();
    void writesOnlyWhatChanges();
    void refusesOutOfRange();

private:
    QString writeIni(const QByteArray &group);
    QTemporaryDir m_dir;
};

// Works only within a data row, since the row's tag becomes the file name.
QString TestGamepadSettings::writeIni(const QByteArray &group)
{
    // A file of its own per row: QSettings keeps what it read of a path.
    const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".ini"));
    // Closed, and so flushed, when it goes out of scope on return, before the caller opens the
    // path.
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // The group comes last because the keys after a section header belong to that section.
    file.write("[General]\nlanguageIndex=1\n\n[Joystick]\n" + group);
    return path;
}

// The settings table and the steering's own defaults say the same.
void TestGamepadSettings::defaultsAreTheLayouts()
{
    DeviceConfig config(m_dir.filePath(QStringLiteral("absent.ini")));
    QVERIFY(GamepadSettings(&config).load() == GamepadLayout());
}

void TestGamepadSettings::load_data()
{
    QTest::addColumn<QByteArray>("group");
    // One of the names in the map that load() builds, not a key looked up in the file.
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("expected");
    // Fallback rows mostly take their expected value from here, so a changed default does not
    // break them.
    const GamepadLayout defaults;
    QTest::newRow("absent keys keep the defaults") << QByteArray() << "deadZone" << defaults.deadZone;
    QTest::newRow("a dead-zone in range") << QByteArray("deadZone=25\n") << "deadZone" << 25;
    // One above the limit gives the default, not 50.
    QTest::newRow("a dead-zone above 50") << QByteArray("deadZone=51\n") << "deadZone" << defaults.deadZone;
    QTest::newRow("a dead-zone that is text") << QByteArray("deadZone=wide\n") << "deadZone" << defaults.deadZone;
    QTest::newRow("expo 0") << QByteArray("expo=0\n") << "expo" << 0;
    QTest::newRow("expo negative") << QByteArray("expo=-1\n") << "expo" << defaults.expo;
    QTest::newRow("axis Z on focus") << QByteArray("axisZFunction=4\n") << "axisZFunction" << 4;
    QTest::newRow("axis Z beyond the list") << QByteArray("axisZFunction=5\n") << "axisZFunction" << 0;
    QTest::newRow("invert on") << QByteArray("axisXInvert=1\n") << "axisXInvert" << 1;
    // Axis R is inverted by default, so 0 shows that the file was really read, and the 2 in the
    // next row comes back as 1.
    QTest::newRow("invert off") << QByteArray("axisRInvert=0\n") << "axisRInvert" << 0;
    QTest::newRow("invert that is neither") << QByteArray("axisRInvert=2\n") << "axisRInvert" << 1;
    // 15 is the last function in the list and 16 the first one outside it. Keys count buttons from
    // 1, so button10 is index 9.
    QTest::newRow("button 10 on speed down") << QByteArray("button10Function=15\n") << "button10Function" << 15;
    QTest::newRow("button 10 beyond the list") << QByteArray("button10Function=16\n") << "button10Function"
                                               << int(defaults.buttonFunction[9]);
}

void TestGamepadSettings::load()
{
    QFETCH(QByteArray, group);
    QFETCH(QString, field);
    QFETCH(int, expected);
    DeviceConfig config(writeIni(group));
    const GamepadLayout layout = GamepadSettings(&config).load();
    const QMap<QString, int> values{
        {"deadZone", layout.deadZone},
        {"expo", layout.expo},
        {"axisZFunction", layout.axisFunction[2]},
        {"axisXInvert", layout.axisInvert[0]},
        {"axisRInvert", layout.axisInvert[3]},
        {"button10Function", layout.buttonFunction[9]},
    };
    // No row expects -100, so a misspelt field name fails instead of passing as 0.
    QCOMPARE(values.value(field, -100), expected);
}

void TestGamepadSettings::writesOnlyWhatChanges()
{
    const QString path = m_dir.filePath(QStringLiteral("fresh.ini"));
    CMain main;
    {
        // The block ends this controller and config, the controller first, before the file is read
        // back.
        DeviceConfig config(path);
        GamepadController gamepad(&main, &config);
        // Nothing is written by reading the defaults, nor by setting them.
        gamepad.setDeadZone(gamepad.deadZone());
        // Yaw is what axis X does by default, so this changes nothing.
        gamepad.setAxisFunction(0, GamepadLayout::AxisYaw);
        QVERIFY(!QFile::exists(path));

        gamepad.setDeadZone(20);
        gamepad.setAxisInvert(1, true);
        gamepad.setButtonFunction(0, GamepadLayout::ButtonPip);
    }
    QSettings ini(path, QSettings::IniFormat);
    // Exactly the three changed keys, in alphabetical order: axis index 1 is Y, and button index 0
    // is button1.
    QCOMPARE(ini.allKeys(), QStringList({"Joystick/axisYInvert", "Joystick/button1Function", "Joystick/deadZone"}));
    CMain again;
    DeviceConfig config(path);
    // A second set of objects, so the values come from what was stored and not from the first
    // controller.
    GamepadController reread(&again, &config);
    QCOMPARE(reread.deadZone(), 20);
    QCOMPARE(reread.axisInverts().at(1).toBool(), true);
    QCOMPARE(reread.buttonFunctions().at(0).toInt(), int(GamepadLayout::ButtonPip));
}

void TestGamepadSettings::refusesOutOfRange()
{
    const QString path = m_dir.filePath(QStringLiteral("range.ini"));
    CMain main;
    DeviceConfig config(path);
    GamepadController gamepad(&main, &config);
    QSignalSpy layout(&gamepad, &GamepadController::layoutChanged);
    // Each of these four calls is just outside its range: axes are 0 to 4, buttons 0 to 9, and
    // functions run from 0 to below their count.
    gamepad.setAxisFunction(5, GamepadLayout::AxisZoom);
    gamepad.setAxisFunction(0, GamepadLayout::AxisFunctionCount);
    gamepad.setButtonFunction(10, GamepadLayout::ButtonPhoto);
    gamepad.setButtonFunction(0, -1);
    // A refused call neither signals a change nor creates the file.
    QCOMPARE(layout.size(), 0);
    QVERIFY(!QFile::exists(path));
    gamepad.setDeadZone(80);
    QCOMPARE(gamepad.deadZone(), int(GamepadLayout::deadZoneMax));
    // The limited value still differs from the default, so it counts as one change.
    QCOMPARE(layout.size(), 1);
}

QTEST_GUILESS_MAIN(TestGamepadSettings)
#include "tst_gamepadsettings.moc"
