// The gamepad thread against SDL virtual devices: found when plugged in
// (before or after the start), read as whole frames, lost when unplugged.

#include "GamepadInput.h"
#include "GamepadPoller.h"
#include "VirtualPad.h"

#include <SDL.h>

#include <QSignalSpy>
#include <QTest>
#include <QThread>

class TestGamepadInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void devices_data();
    void devices();
    void readsOnItsOwnThread();
    void pollsQuicklyOnlyWithADevice();

private:
    static GamepadFrame last(const QSignalSpy &spy) { return spy.last().at(0).value<GamepadFrame>(); }
};

void TestGamepadInput::initTestCase()
{
    QVERIFY(VirtualPad::initSdl());
}

void TestGamepadInput::devices_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("plugFirst");
    QTest::addColumn<int>("yawAxis");     // the device's axis read as X
    QTest::addColumn<int>("zoomAxis");    // the device's axis read as U
    QTest::addColumn<int>("thirdButton"); // the device's button read as Button3
    QTest::newRow("plain joystick, plugged in while running")
        << int(VirtualPad::Joystick) << false << 0 << 4 << 2;
    QTest::newRow("plain joystick, present at start") << int(VirtualPad::Joystick) << true << 0 << 4 << 2;
    QTest::newRow("game controller: left stick, right trigger, X")
        << int(VirtualPad::GameController) << false << int(SDL_CONTROLLER_AXIS_LEFTX)
        << int(SDL_CONTROLLER_AXIS_TRIGGERRIGHT) << int(SDL_CONTROLLER_BUTTON_X);
}

void TestGamepadInput::devices()
{
    QFETCH(int, kind);
    QFETCH(bool, plugFirst);
    QFETCH(int, yawAxis);
    QFETCH(int, zoomAxis);
    QFETCH(int, thirdButton);
    std::unique_ptr<VirtualPad> pad;
    if (plugFirst)
        pad.reset(new VirtualPad(VirtualPad::Kind(kind)));
    GamepadInput input;
    QSignalSpy frames(&input, &GamepadInput::frameChanged);
    input.start();
    if (!plugFirst) {
        QTest::qWait(50);
        QCOMPARE(frames.size(), 0); // no device, nothing to say
        pad.reset(new VirtualPad(VirtualPad::Kind(kind)));
    }
    QVERIFY2(pad->attached(), qPrintable(pad->error()));
    QTRY_VERIFY(!frames.isEmpty() && last(frames).present);
    QCOMPARE(last(frames).name, QStringLiteral("podscope test pad"));
    QCOMPARE(last(frames).gameController, kind == VirtualPad::GameController);
    QCOMPARE(last(frames).axes, (std::array<double, 5>{}));
    QCOMPARE(last(frames).buttons, 0u);

    pad->setAxis(yawAxis, -1.0);
    pad->setAxis(zoomAxis, 1.0);
    pad->setButton(thirdButton, true);
    QTRY_VERIFY(last(frames).axes[0] == -1.0 && last(frames).axes[4] == 1.0 && last(frames).buttons == 4u);
    const GamepadFrame held = last(frames);
    QCOMPARE(held.axes[1], 0.0);
    QCOMPARE(held.axes[3], 0.0);

    // A reading that did not change is not sent again.
    const int count = frames.size();
    QTest::qWait(50);
    QCOMPARE(frames.size(), count);

    pad->detach();
    QTRY_VERIFY(!last(frames).present);
    QCOMPARE(last(frames), GamepadFrame());
}

void TestGamepadInput::readsOnItsOwnThread()
{
    GamepadInput input;
    QCOMPARE(input.pollIntervalMs(), 4);
    QThread *reader = nullptr;
    QObject probe;
    connect(&input, &GamepadInput::frameChanged, &probe, [&](const GamepadFrame &) {
        reader = QThread::currentThread();
    });
    input.start();
    VirtualPad pad(VirtualPad::Joystick);
    QTRY_VERIFY(reader != nullptr);
    // Read on a thread of its own, handed over to the thread that owns the input.
    QVERIFY(input.readerThread()->isRunning());
    QVERIFY(input.readerThread() != QThread::currentThread());
    QCOMPARE(reader, QThread::currentThread());
}

// The poller on the test's thread: it looks for a device ten times a
// second, and reads an open one every 4 ms.
void TestGamepadInput::pollsQuicklyOnlyWithADevice()
{
    GamepadPoller poller;
    poller.start();
    QCOMPARE(poller.pollInterval(), GamepadPoller::idlePollIntervalMs);
    QCOMPARE(GamepadPoller::idlePollIntervalMs, 100);
    auto pad = std::make_unique<VirtualPad>(VirtualPad::Joystick);
    QTRY_COMPARE(poller.pollInterval(), GamepadPoller::pollIntervalMs);
    pad.reset();
    QTRY_COMPARE(poller.pollInterval(), GamepadPoller::idlePollIntervalMs);
    poller.stop();
}

QTEST_GUILESS_MAIN(TestGamepadInput)
#include "tst_gamepadinput.moc"
