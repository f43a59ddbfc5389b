// The gamepad end to end: an SDL virtual game controller, the gamepad
// thread, the steering, the controller and a TCP link to the podsim
// program, which logs every command it receives.

#include "CMain.h"
#include "DeviceConfig.h"
#include "GamepadController.h"
#include "PodsimProcess.h"
#include "VirtualPad.h"

#include <SDL.h>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The pod's log since `from`, one command per line.
QStringList commandsSince(PodsimProcess &pod, int from)
{
    // Lines starting with a space or "->" are left out as not being commands. The test comes
    // before trimmed(), which would remove the leading space it looks for.
    QStringList lines;
    const QStringList all = pod.output().mid(from).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : all) {
        if (!line.startsWith(QLatin1Char(' ')) && !line.startsWith(QLatin1String("->")))
            lines << line.trimmed();
    }
    return lines;
}

int countOf(const QStringList &lines, const QString &prefix)
{
    // Each match adds 1. The prefix "move" counts moves in all directions, and "moveRight" would
    // count moveRightUp as well.
    int n = 0;
    for (const QString &line : lines)
        n += line.startsWith(prefix);
    return n;
}

} // namespace

// Each test and each data row gets a new pod, link, controller and pad from init(). Commands
// arrive some time after the input that caused them, so a test waits for an expected one with
// waitCommand(), and sleeps for a fixed time before it checks that nothing more came.
class TestGamepadPod : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void steersAndStops();
    void safetyStops_data();
    void safetyStops();
    void buttonsAndZoom();
    void buttonFunctions_data();
    void buttonFunctions();
    void togglesFollowThePod();
    void sweepIsRateBound();

private:
    void waitCommand(const QString &text);

    // Outlives the objects that init() rebuilds, and so does the settings file in it: a button
    // function changed by one test is still set for the tests after it.
    QTemporaryDir m_dir;
    std::unique_ptr<PodsimProcess> m_pod;
    std::unique_ptr<CMain> m_main;
    std::unique_ptr<DeviceConfig> m_config;
    std::unique_ptr<GamepadController> m_gamepad;
    std::unique_ptr<VirtualPad> m_pad;
    // Offset into the pod's output; commandsSince() ignores what was logged before it. Tests move
    // it forward to leave out commands they have already dealt with.
    int m_mark = 0;
};

void TestGamepadPod::initTestCase()
{
    QVERIFY(VirtualPad::initSdl());
}

void TestGamepadPod::init()
{
    m_pod.reset(new PodsimProcess);
    // Port 0 leaves the choice of a free port to the system, so the tests connect to what port()
    // reports.
    QVERIFY2(m_pod->start({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--rate"), QStringLiteral("10")}),
             qPrintable(m_pod->output()));
    m_main.reset(new CMain);
    QVERIFY(m_main->connectTCP(QStringLiteral("127.0.0.1"), m_pod->port()));
    m_config.reset(new DeviceConfig(m_dir.filePath(QStringLiteral("device_config.ini"))));
    m_gamepad.reset(new GamepadController(m_main.get(), m_config.get()));
    // Plain speeds: no dead-zone, no expo.
    m_gamepad->setDeadZone(0);
    m_gamepad->setExpo(0);
    m_gamepad->start();
    // Plugged in at rest, which matters: the steering ignores a stick until it has seen it at
    // rest.
    m_pad.reset(new VirtualPad(VirtualPad::GameController));
    QVERIFY2(m_pad->attached(), qPrintable(m_pad->error()));
    QTRY_VERIFY(m_gamepad->present());
    // Taken last, so that commands sent while connecting and setting up are not counted in the
    // test.
    m_mark = m_pod->output().size();
}

void TestGamepadPod::cleanup()
{
    // Users go before what they use: the controller before the config and CMain it holds pointers
    // to, and the pod after the link to it.
    m_pad.reset();
    m_gamepad.reset();
    m_config.reset();
    m_main.reset();
    m_pod.reset();
}

void TestGamepadPod::waitCommand(const QString &text)
{
    // A failing QVERIFY2 returns from this helper only: the test is marked as failed, but the
    // caller runs on. The message lists the commands that did come since the mark.
    QVERIFY2(m_pod->waitForOutput(text), qPrintable(commandsSince(*m_pod, m_mark).join(QLatin1Char('\n'))));
}

void TestGamepadPod::steersAndStops()
{
    // Shaped (-0.6, -0.8) at speed 128: pitch full round(128 * 0.8) = 102,
    // yaw 102 * 0.6 / 0.8 = 76.5, whole part 76.
    m_pad->setAxis(SDL_CONTROLLER_AXIS_LEFTX, -0.6);
    m_pad->setAxis(SDL_CONTROLLER_AXIS_LEFTY, -0.8);
    // The two axes are set one after the other, so a reading in between may first send a plain
    // move to the left. That is why the checks below accept any number of moves.
    waitCommand(QStringLiteral("moveLeftUp xspeed=76 yspeed=102"));
    m_pad->setAxis(SDL_CONTROLLER_AXIS_LEFTX, 0.0);
    m_pad->setAxis(SDL_CONTROLLER_AXIS_LEFTY, 0.0);
    waitCommand(QStringLiteral("stopMove"));
    // Time for a second, unwanted stop to show up before the count.
    QTest::qWait(200);
    const QStringList got = commandsSince(*m_pod, m_mark);
    QCOMPARE(countOf(got, QStringLiteral("stopMove")), 1);
    QCOMPARE(got.last(), QStringLiteral("stopMove"));
    // Nothing was sent but moves and that one stop.
    QCOMPARE(countOf(got, QStringLiteral("move")) + 1, got.size());
}

void TestGamepadPod::safetyStops_data()
{
    // The word picks the branch in safetyStops(); one that matches none of the first three is
    // treated as a dropped link.
    QTest::addColumn<QString>("hold");
    QTest::newRow("unplugged") << "unplug";
    QTest::newRow("drawer opened") << "drawer";
    QTest::newRow("window no longer active") << "focus";
    QTest::newRow("link dropped: the stop goes when it is back") << "link";
}

void TestGamepadPod::safetyStops()
{
    QFETCH(QString, hold);
    m_pad->setAxis(SDL_CONTROLLER_AXIS_LEFTX, 1.0);
    waitCommand(QStringLiteral("moveRight speed=128"));
    if (hold == QLatin1String("unplug")) {
        m_pad->detach();
    } else if (hold == QLatin1String("drawer")) {
        m_gamepad->setDrawerOpen(true);
    } else if (hold == QLatin1String("focus")) {
        m_gamepad->setWindowActive(false);
    } else {
        m_main->disconnect();
        // The pod process has kept running, so it is reached on the same port, and its log goes on
        // from where it was, which keeps m_mark valid.
        QVERIFY(m_main->connectTCP(QStringLiteral("127.0.0.1"), m_pod->port()));
    }
    waitCommand(QStringLiteral("stopMove"));
    // The hold ends with the stick still deflected: nothing moves.
    m_gamepad->setDrawerOpen(false);
    m_gamepad->setWindowActive(true);
    // A changed deflection that would give a new move if the steering did not first ask for a
    // return to rest.
    m_pad->setAxis(SDL_CONTROLLER_AXIS_LEFTX, 0.9);
    QTest::qWait(200);
    const QStringList got = commandsSince(*m_pod, m_mark);
    QCOMPARE(got.last(), QStringLiteral("stopMove"));
    // The one counted is the move from before the hold.
    QCOMPARE(countOf(got, QStringLiteral("moveRight")), 1);
}

void TestGamepadPod::buttonsAndZoom()
{
    // A is photo: once per press.
    m_pad->setButton(SDL_CONTROLLER_BUTTON_A, true);
    waitCommand(QStringLiteral("takePhoto"));
    // Held over many readings, so that a photo repeated per reading would be counted below.
    QTest::qWait(100);
    m_pad->setButton(SDL_CONTROLLER_BUTTON_A, false);
    QTest::qWait(100);
    QCOMPARE(countOf(commandsSince(*m_pod, m_mark), QStringLiteral("takePhoto")), 1);

    // The triggers are the zoom axis: in while pressed, one stop.
    m_pad->setAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.7);
    // The zoom speed does not follow the trigger: 0.7 already gives speed=4, the same as the
    // shoulder button below.
    waitCommand(QStringLiteral("zoomIn speed=4"));
    m_pad->setAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.0);
    m_pad->setAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.0);
    waitCommand(QStringLiteral("zoomStop"));

    // The left shoulder zooms out while held.
    m_mark = m_pod->output().size();
    m_pad->setButton(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
    waitCommand(QStringLiteral("zoomOut speed=4"));
    m_pad->setButton(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, false);
    waitCommand(QStringLiteral("zoomStop"));
    QTest::qWait(100);
    // The whole list is compared, so a repeated or extra command fails as well; the pause before
    // it lets such a command arrive.
    QCOMPARE(commandsSince(*m_pod, m_mark), QStringList({"zoomOut speed=4", "zoomStop"}));
}

void TestGamepadPod::buttonFunctions_data()
{
    // The commands expected for the function; an empty onRelease means that letting go sends
    // nothing.
    QTest::addColumn<int>("function");
    QTest::addColumn<QString>("onPress");
    QTest::addColumn<QString>("onRelease");
    QTest::newRow("photo") << int(GamepadLayout::ButtonPhoto) << "takePhoto" << "";
    QTest::newRow("record, not recording") << int(GamepadLayout::ButtonRecord) << "startRecord" << "";
    QTest::newRow("centre") << int(GamepadLayout::ButtonCentre) << "oneKeyCenter" << "";
    QTest::newRow("one-key down") << int(GamepadLayout::ButtonOneKeyDown) << "oneKeyDown" << "";
    QTest::newRow("stop tracking") << int(GamepadLayout::ButtonStopTracking) << "pointtrackstop" << "";
    QTest::newRow("zoom in, held") << int(GamepadLayout::ButtonZoomIn) << "zoomIn speed=4" << "zoomStop";
    QTest::newRow("focus near, held") << int(GamepadLayout::ButtonFocusNear) << "manualFocusNear" << "manualFocusStop";
    QTest::newRow("focus far, held") << int(GamepadLayout::ButtonFocusFar) << "manualFocusFar" << "manualFocusStop";
    QTest::newRow("first picture-in-picture layout") << int(GamepadLayout::ButtonPip) << "setHZH type=0" << "";
    QTest::newRow("first thermal palette") << int(GamepadLayout::ButtonPalette) << "setWC type=0" << "";
    QTest::newRow("mode after follow") << int(GamepadLayout::ButtonModeCycle) << "modeYawLock" << "";
}

// Button Y given each function in turn: its command on the press, and on
// the release only for held functions.
void TestGamepadPod::buttonFunctions()
{
    QFETCH(int, function);
    QFETCH(QString, onPress);
    QFETCH(QString, onRelease);
    // The mode button chooses the next mode from the one the pod reports, so the "modeYawLock" row
    // needs Follow to be known before the press.
    QTRY_COMPARE(m_main->workMode(), QStringLiteral("Follow")); // telemetry has arrived
    // Index 3 is Y in SDL's numbering.
    m_gamepad->setButtonFunction(3, function);
    m_pad->setButton(SDL_CONTROLLER_BUTTON_Y, true);
    waitCommand(onPress);
    m_pad->setButton(SDL_CONTROLLER_BUTTON_Y, false);
    if (!onRelease.isEmpty())
        waitCommand(onRelease);
    QTest::qWait(150);
    // For a function that is not held the list has one entry, so a command sent on the release
    // makes the comparison fail.
    QStringList expected{onPress};
    if (!onRelease.isEmpty())
        expected << onRelease;
    QCOMPARE(commandsSince(*m_pod, m_mark), expected);
}

// Record and mode go by what the pod reports; tracking and speed are the
// interface's own.
void TestGamepadPod::togglesFollowThePod()
{
    // The pad is read every 4 ms, so 30 ms down and 30 ms up let readings see both edges; a press
    // falling between two readings would be lost. The mark moves first, so a failure lists only
    // what followed this press.
    auto press = [this](SDL_GameControllerButton button) {
        m_mark = m_pod->output().size();
        m_pad->setButton(button, true);
        QTest::qWait(30);
        m_pad->setButton(button, false);
        QTest::qWait(30);
    };
    press(SDL_CONTROLLER_BUTTON_B);
    waitCommand(QStringLiteral("startRecord"));
    // The second press gives a stop only once the pod has reported that it is recording.
    QTRY_VERIFY(m_main->recording());
    press(SDL_CONTROLLER_BUTTON_B);
    waitCommand(QStringLiteral("stopRecord"));

    QTRY_COMPARE(m_main->workMode(), QStringLiteral("Follow"));
    press(SDL_CONTROLLER_BUTTON_START);
    waitCommand(QStringLiteral("modeYawLock"));
    // The next press steps on from the reported mode; pressed too early it would start from Follow
    // again.
    QTRY_COMPARE(m_main->workMode(), QStringLiteral("Lock"));
    press(SDL_CONTROLLER_BUTTON_START);
    waitCommand(QStringLiteral("modeFPV"));
    // Checks only that Lock has been left, which is enough for the third press to close the
    // circle: follow, lock, FPV, follow.
    QTRY_VERIFY(m_main->workMode() != QLatin1String("Lock"));
    press(SDL_CONTROLLER_BUTTON_START);
    waitCommand(QStringLiteral("modeYawFollow"));

    // Compared with the starting value, not a fixed one: one step is 16, so 128 would go to 144
    // and back.
    const int speed = m_main->moveSpeed();
    press(SDL_CONTROLLER_BUTTON_RIGHTSTICK);
    QTRY_COMPARE(m_main->moveSpeed(), speed + 16);
    press(SDL_CONTROLLER_BUTTON_LEFTSTICK);
    QTRY_COMPARE(m_main->moveSpeed(), speed);

    // A takes photos by default; with the tracking function each press turns tracking on or off.
    m_gamepad->setButtonFunction(0, GamepadLayout::ButtonTracking);
    press(SDL_CONTROLLER_BUTTON_A);
    QTRY_VERIFY(m_main->isTracking());
    press(SDL_CONTROLLER_BUTTON_A);
    QTRY_VERIFY(!m_main->isTracking());
}

// The stick swept end to end 100 times a second for a second.
void TestGamepadPod::sweepIsRateBound()
{
    QTimer sweep;
    int n = 0;
    // Odd counts go full right and even ones full left, so every timeout is a complete reversal.
    connect(&sweep, &QTimer::timeout, this, [&]() { m_pad->setAxis(SDL_CONTROLLER_AXIS_LEFTX, ++n % 2 ? 1.0 : -1.0); });
    QElapsedTimer clock;
    clock.start();
    sweep.start(10);
    QTest::qWait(1000);
    sweep.stop();
    m_pad->setAxis(SDL_CONTROLLER_AXIS_LEFTX, 0.0);
    // Measured, not assumed to be 1000, because qWait() may take longer and more commands are then
    // allowed.
    const qint64 elapsed = clock.elapsed();
    waitCommand(QStringLiteral("stopMove"));
    QTest::qWait(200);
    const QStringList got = commandsSince(*m_pod, m_mark);
    qInfo("%d sweeps in %lld ms gave %lld commands", n, elapsed, qint64(got.size()));
    // With the bound at 50 ms, 1000 ms have room for 20 commands; the 2 added are for the first
    // one, sent without waiting, and the final stop.
    QVERIFY2(got.size() <= elapsed / GamepadSteering::minimumIntervalMs + 2, qPrintable(got.join(QLatin1Char('\n'))));
    // A throttle that swallowed the sweep would also pass the upper limit, so some commands have
    // to get through.
    QVERIFY(got.size() >= 5);
    QCOMPARE(got.last(), QStringLiteral("stopMove"));
    // The throttle waits no longer than the bound.
    QVERIFY(m_gamepad->throttleTimer().interval() <= GamepadSteering::minimumIntervalMs);
}

QTEST_GUILESS_MAIN(TestGamepadPod)
#include "tst_gamepadpod.moc"
