// The arithmetic from a stick to a move: normalising, dead-zone and expo,
// the drag's sectors and its per-axis speed rule.

#include "GamepadShaping.h"

#include <QTest>


// Checks the functions that turn a stick reading into a move, one stage at a time: the SDL value
// is brought to -1..1, shaped by dead-zone and expo, given one of eight directions or stop, and
// given its two speeds. Each test has a table of inputs with results worked out by hand, so a
// failure points at one stage. The functions keep no state between calls that the tests would have
// to set up.
class TestGamepadShaping : public QObject
{
    Q_OBJECT

private slots:
    void normalize_data();
    void normalize();
    void shape_data();
    void shape();
    void direction_data();
    void direction();
    void move_data();
    void move();
};

void TestGamepadShaping::normalize_data()
{
    QTest::addColumn<int>("sdl");
    QTest::addColumn<double>("expected");
    QTest::newRow("rest") << 0 << 0.0;
    QTest::newRow("full positive") << 32767 << 1.0;
    // -32768 / 32767 is slightly below -1, so without the clamp full left would exceed full
    // travel.
    QTest::newRow("full negative is clamped") << -32768 << -1.0;
    QTest::newRow("half") << -16384 << -16384 / 32767.0;
}

void TestGamepadShaping::normalize()
{
    QFETCH(int, sdl);
    QFETCH(double, expected);
    QCOMPARE(GamepadShaping::normalize(sdl), expected);
}

void TestGamepadShaping::shape_data()
{
    QTest::addColumn<double>("raw");
    QTest::addColumn<double>("deadZone");
    QTest::addColumn<double>("expo");
    QTest::addColumn<double>("expected");
    QTest::newRow("inside the dead-zone") << 0.05 << 0.1 << 0.3 << 0.0;
    // The edge itself still belongs to the dead-zone.
    QTest::newRow("on the dead-zone's edge") << -0.1 << 0.1 << 0.0 << 0.0;
    QTest::newRow("full travel stays full") << 1.0 << 0.1 << 0.3 << 1.0;
    QTest::newRow("full negative") << -1.0 << 0.1 << 0.3 << -1.0;
    // The travel left after the dead-zone is stretched to the full range: (0.55 - 0.1) / (1 - 0.1)
    // = 0.5.
    QTest::newRow("linear, halfway past the dead-zone") << 0.55 << 0.1 << 0.0 << 0.5;
    QTest::newRow("cubic") << 0.55 << 0.1 << 1.0 << 0.125;
    // Expo mixes the linear value with its cube: 0.5 * 0.5 + 0.5 * 0.125 = 0.3125. With expo 1
    // only the cube 0.125 is left, as in the row above.
    QTest::newRow("half expo") << 0.55 << 0.1 << 0.5 << 0.3125;
    QTest::newRow("sign kept") << -0.55 << 0.1 << 0.5 << -0.3125;
    QTest::newRow("no dead-zone, no expo") << 0.3 << 0.0 << 0.0 << 0.3;
    QTest::newRow("beyond full travel") << 1.5 << 0.1 << 0.3 << 1.0;
    // 0.9 is limited to 0.5, so (0.75 - 0.5) / (1 - 0.5) = 0.5.
    QTest::newRow("dead-zone above half is taken as half") << 0.75 << 0.9 << 0.0 << 0.5;
    QTest::newRow("expo above 1 is taken as 1") << 0.55 << 0.1 << 3.0 << 0.125;
}

void TestGamepadShaping::shape()
{
    QFETCH(double, raw);
    QFETCH(double, deadZone);
    QFETCH(double, expo);
    QFETCH(double, expected);
    // An absolute tolerance, which also works where 0 is expected; rounding keeps 0.45 / 0.9 from
    // being exactly one half.
    QVERIFY2(qAbs(GamepadShaping::shape(raw, deadZone, expo) - expected) < 1e-9,
             qPrintable(QString::number(GamepadShaping::shape(raw, deadZone, expo))));
}

void TestGamepadShaping::direction_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<QString>("word");
    QTest::newRow("right") << 1.0 << 0.0 << "right";
    // Sectors are 45 degrees wide and centred on their direction, so the border is at 22.5: 0.41
    // lies at about 22.3 degrees and 0.42 at about 22.8.
    QTest::newRow("right, just below 22.5") << 1.0 << 0.41 << "right";
    QTest::newRow("rightdown, just above 22.5") << 1.0 << 0.42 << "rightdown";
    QTest::newRow("down (y grows downwards)") << 0.0 << 1.0 << "down";
    QTest::newRow("leftdown") << -1.0 << 1.0 << "leftdown";
    QTest::newRow("left") << -1.0 << 0.0 << "left";
    // About -179.4 degrees: the left sector lies across the jump from 180 to -180 and has to take
    // in both sides.
    QTest::newRow("left, just above -180") << -1.0 << -0.01 << "left";
    QTest::newRow("leftup, the drag's (-30, -40)") << -0.3 << -0.4 << "leftup";
    QTest::newRow("up (stick pushed forward)") << 0.0 << -1.0 << "up";
    QTest::newRow("rightup") << 0.4 << -0.3 << "rightup";
    // Rest needs a case of its own, since an angle of 0 would otherwise read as right.
    QTest::newRow("rest") << 0.0 << 0.0 << "stop";
}

void TestGamepadShaping::direction()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(QString, word);
    QCOMPARE(GamepadShaping::directionWord(GamepadShaping::direction(x, y)), word);
}

void TestGamepadShaping::move_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<int>("moveSpeed");
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("xspeed");
    QTest::addColumn<int>("yspeed");
    // Full speed round(128 * 0.4) = 51; the smaller axis 51 * 0.3 / 0.4 = 38.25.
    QTest::newRow("leftup, pitch larger") << -0.3 << -0.4 << 128 << "leftup" << 38 << 51;
    QTest::newRow("rightup, yaw larger") << 0.4 << -0.3 << 128 << "rightup" << 51 << 38;
    QTest::newRow("full right") << 1.0 << 0.0 << 128 << "right" << 128 << 0;
    // y is inside the right sector, so its share, 128 * 0.1 = 12.8, is dropped.
    QTest::newRow("right keeps no pitch speed") << 1.0 << 0.1 << 128 << "right" << 128 << 0;
    QTest::newRow("full up at 200") << 0.0 << -1.0 << 200 << "up" << 0 << 200;
    // 128 * 0.001 rounds to 0, which would be a move without speed, so it is raised to 1.
    QTest::newRow("the least deflection still moves") << 0.001 << 0.0 << 128 << "right" << 1 << 0;
    // On an even diagonal both axes get the full speed; it is not divided between them.
    QTest::newRow("never above moveSpeed") << -1.0 << 1.0 << 255 << "leftdown" << 255 << 255;
    QTest::newRow("rest") << 0.0 << 0.0 << 128 << "stop" << 0 << 0;
}

void TestGamepadShaping::move()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(int, moveSpeed);
    QFETCH(QString, word);
    QFETCH(int, xspeed);
    QFETCH(int, yspeed);
    const GamepadShaping::Move m = GamepadShaping::move(x, y, moveSpeed);
    QCOMPARE(GamepadShaping::directionWord(m.direction), word);
    QCOMPARE(m.xspeed, xspeed);
    QCOMPARE(m.yspeed, yspeed);
}

// No application object is created, as plain arithmetic needs no event loop.
QTEST_APPLESS_MAIN(TestGamepadShaping)
#include "tst_gamepadshaping.moc"
