// The steering rules as a machine: scenarios of readings, holds and time
// against the commands each step gives.

#include "GamepadSteering.h"

#include <QTest>

namespace {

// Gives a command the short form used in the expected lists. Moves carry their direction and both
// speeds, buttons their function number, and the other kinds just a word.
QString text(const GamepadCommand &c)
{
    switch (c.kind) {
    case GamepadCommand::Move:
        return QStringLiteral("move %1 %2 %3")
            .arg(GamepadShaping::directionWord(c.move.direction)).arg(c.move.xspeed).arg(c.move.yspeed);
    case GamepadCommand::StopMove: return QStringLiteral("stop");
    case GamepadCommand::ZoomIn: return QStringLiteral("zoomIn");
    case GamepadCommand::ZoomOut: return QStringLiteral("zoomOut");
    case GamepadCommand::ZoomStop: return QStringLiteral("zoomStop");
    case GamepadCommand::FocusNear: return QStringLiteral("near");
    case GamepadCommand::FocusFar: return QStringLiteral("far");
    case GamepadCommand::FocusStop: return QStringLiteral("focusStop");
    case GamepadCommand::Button: return QStringLiteral("button %1").arg(c.function);
    }
    // Reached only by a kind not listed above. With no default label, a compiler can warn when a
    // new kind is left out.
    return {};
}

QString text(const QList<GamepadCommand> &commands)
{
    // The order of the commands is kept, so "stop, zoomStop" also checks which comes first. "-"
    // stands for no command at all.
    QStringList parts;
    for (const GamepadCommand &c : commands)
        parts << text(c);
    return parts.isEmpty() ? QStringLiteral("-") : parts.join(QStringLiteral(", "));
}

// "f x y z r u [buttons]": a reading with the device present.
GamepadFrame frame(const QStringList &words)
{
    // Words 0 and 1 are the time and the operation, so the axes start at word 2 and the buttons
    // are word 7, a bit mask in decimal. Words left out count as 0: "100 f 1 0" is full right with
    // the rest of the pad untouched.
    GamepadFrame f;
    f.present = true;
    f.name = QStringLiteral("pad");
    for (int a = 0; a < GamepadFrame::axisCount; ++a)
        f.axes[a] = words.value(2 + a, QStringLiteral("0")).toDouble();
    f.buttons = words.value(7, QStringLiteral("0")).toUInt();
    return f;
}

GamepadSteering::Hold hold(const QString &name)
{
    // A name that is neither "link" nor "drawer" counts as lost focus.
    return name == QLatin1String("link") ? GamepadSteering::LinkDown
         : name == QLatin1String("drawer") ? GamepadSteering::DrawerOpen
                                           : GamepadSteering::FocusLost;
}

// One step "<ms> <op> ...", its output as text.
QString step(GamepadSteering &machine, const QString &line)
{
    // Time comes from the step itself and not from a clock, so a scenario runs without waiting and
    // gives the same result each time.
    const QStringList w = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const qint64 now = w.at(0).toLongLong();
    const QString op = w.at(1);
    if (op == QLatin1String("f"))
        return text(machine.update(frame(w), now));
    // A default frame has no device present, which is what unplugging looks like to the machine.
    if (op == QLatin1String("gone"))
        return text(machine.update(GamepadFrame(), now));
    if (op == QLatin1String("tick"))
        return text(machine.tick(now));
    if (op == QLatin1String("hold"))
        return text(machine.setHold(hold(w.at(2)), w.at(3) == QLatin1String("on"), now));
    // Only asks for the time left and sends nothing.
    if (op == QLatin1String("due"))
        return QStringLiteral("due %1").arg(machine.msUntilDue(now));
    if (op == QLatin1String("speed")) {
        // The setter itself returns no commands; the tick after it brings out what the new speed
        // changes. The layout operations below do the same.
        machine.setMoveSpeed(w.at(2).toInt());
        return text(machine.tick(now));
    }
    if (op == QLatin1String("deadzone")) {
        // A changed copy of the current layout, so the other settings stay as they are.
        GamepadLayout layout = machine.layout();
        layout.deadZone = w.at(2).toInt();
        machine.setLayout(layout);
        return text(machine.tick(now));
    }
    if (op == QLatin1String("focus")) {
        // Z focuses; X (4) near and Y (8) far while held.
        GamepadLayout layout = machine.layout();
        layout.axisFunction[2] = GamepadLayout::AxisFocus;
        layout.buttonFunction[2] = GamepadLayout::ButtonFocusNear;
        layout.buttonFunction[3] = GamepadLayout::ButtonFocusFar;
        machine.setLayout(layout);
        return text(machine.tick(now));
    }
    // Matches no expected text, so a misspelt operation fails and shows its line.
    return QStringLiteral("bad step ") + line;
}

// The default layout without dead-zone and expo, so speeds are plain.
GamepadSteering plainMachine()
{
    // With move speed 128 a full deflection gives 128 and half gives 64, as the expected lists
    // assume.
    GamepadSteering machine;
    GamepadLayout layout;
    layout.deadZone = 0;
    layout.expo = 0;
    machine.setLayout(layout);
    machine.setMoveSpeed(128);
    return machine;
}

} // namespace

// Tests the machine by itself, with time passed in as plain milliseconds. scenario() plays short
// scripts and compares the output after each step, and sweepIsRateBound() plays a longer run in
// which the spacing of the commands counts more than their content.
class TestGamepadSteering : public QObject
{
    Q_OBJECT

private slots:
    void scenario_data();
    void scenario();
    void sweepIsRateBound();
};

void TestGamepadSteering::scenario_data()
{
    // Both lists run in parallel: entry i of expected is the output of step i alone.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");
    // Buttons of the default layout: 1 = A photo, 16 = LB zoom out (held),
    // 32 = RB zoom in (held). Axes: X yaw, Y pitch, R zoom inverted, U zoom.
    // Function numbers: 1 photo.
    auto row = [](const char *name, const QStringList &steps, const QStringList &expected) {
        QTest::newRow(name) << steps << expected;
    };
    // The first reading at rest is needed in this and most rows, because the machine moves nothing
    // before it has seen the stick at rest. The steps are 100 ms apart, beyond the 50 ms bound, so
    // each is answered at once.
    row("a deflection moves once, its return to rest stops once",
        {"0 f 0 0", "100 f 1 0", "200 f 0.5 0", "300 f 0 0", "400 tick", "500 f 0 0 0 0 0 0"},
        {"-", "move right 128 0", "move right 64 0", "stop", "-", "-"});
    row("a diagonal has the drag's speeds", {"0 f 0 0", "100 f 0.4 -0.3"}, {"-", "move rightup 51 38"});
    // The move at 100 closes the way until 150, so 39 ms remain at 111. Speed 64 from 110 is
    // replaced by 32 at 120 before it could go, and only 32 is sent. Due -1 means nothing is
    // waiting.
    row("the rate bound holds a change back and sends the newest",
        {"0 f 0 0", "100 f 1 0", "110 f 0.5 0", "111 due", "120 f 0.25 0", "149 tick", "150 tick", "151 due"},
        {"-", "move right 128 0", "-", "due 39", "-", "-", "move right 32 0", "due -1"});
    row("a return to rest inside the bound stops when it ends",
        {"0 f 0 0", "100 f 1 0", "120 f 0 0", "150 tick"}, {"-", "move right 128 0", "-", "stop"});
    // The change waiting since 110 is dropped at 120, when the reading again equals the last move
    // sent.
    row("a wobble back to what was sent sends nothing",
        {"0 f 0 0", "100 f 1 0", "110 f 0.5 0", "120 f 1 0", "120 due", "200 tick"},
        {"-", "move right 128 0", "-", "-", "due -1", "-"});
    row("a stick deflected at plug-in moves nothing until it has rested",
        {"0 f 1 0", "100 f 0 0", "200 f 1 0"}, {"-", "-", "move right 128 0"});
    // This stop goes 10 ms after the move, while an ordinary return to rest waits for the bound to
    // end.
    row("unplugged mid-deflection stops at once, bound or not",
        {"0 f 0 0", "100 f 1 0", "110 gone", "200 f 0 0", "300 f 1 0"},
        {"-", "move right 128 0", "stop", "-", "move right 128 0"});
    row("plugged back in deflected stays still until rest",
        {"0 f 0 0", "100 f 1 0", "200 gone", "300 f 1 0", "400 f 0 0", "500 f 0 1"},
        {"-", "move right 128 0", "stop", "-", "-", "move down 0 128"});
    // The stick is still at 0.5 when the drawer closes at 300, so it has to rest at 400 before the
    // push at 500 counts.
    row("the drawer opening stops, nothing moves while it is open or after",
        {"0 f 0 0", "100 f 0 -1", "110 hold drawer on", "200 f 0 0.5", "300 hold drawer off", "400 f 0 0",
         "500 f 0 -1"},
        {"-", "move up 0 128", "stop", "-", "-", "-", "move up 0 128"});
    // The rest at 300 sends nothing, because both stops already went when the focus was lost.
    row("focus lost stops zoom and move together",
        {"0 f 0 0", "100 f 1 0 0 0 1", "110 hold focus on", "200 hold focus off", "300 f 0 0"},
        {"-", "move right 128 0, zoomIn", "stop, zoomStop", "-", "-"});
    // Nothing goes out while the link is down, but the stop is remembered and sent at 400. The
    // rest seen at 300, during the hold, is enough for the move at 500.
    row("a stop owed while the link is down goes when it returns",
        {"0 f 0 0", "100 f 1 0", "200 hold link on", "300 f 0 0", "400 hold link off", "500 f 1 0"},
        {"-", "move right 128 0", "-", "-", "stop", "move right 128 0"});
    row("the link coming and going with nothing moving sends nothing",
        {"0 f 0 0", "100 hold link on", "200 hold link off"}, {"-", "-", "-"});
    // At 400 the lost focus still holds, so the deflection is ignored. The rest at 500 counts
    // although it falls within that hold.
    row("two holds: moving again only after both end",
        {"0 f 0 0", "100 hold drawer on", "200 hold focus on", "300 hold drawer off", "400 f 1 0",
         "500 f 0 0", "600 hold focus off", "700 f 1 0"},
        {"-", "-", "-", "-", "-", "-", "-", "move right 128 0"});
    // Going from 0.5 to 1 sends nothing, since the zoom commands here carry no speed that could
    // change.
    row("zoom on an axis: in while deflected, one stop, out the other way",
        {"0 f 0 0", "100 f 0 0 0 0 0.5", "200 f 0 0 0 0 1", "300 f 0 0 0 0 0", "400 f 0 0 0 0 -0.3"},
        {"-", "zoomIn", "-", "zoomStop", "zoomOut"});
    row("the inverted R axis pushed up zooms in", {"0 f 0 0", "100 f 0 0 0 -1 0"}, {"-", "zoomIn"});
    // R at -0.5 is inverted to 0.5, zoom in; U at -0.8 is zoom out and further from rest, so it
    // decides.
    row("of two zoom axes the one deflected most wins", {"0 f 0 0", "100 f 0 0 0 -0.5 -0.8"}, {"-", "zoomOut"});
    row("a button fires once per press",
        {"0 f 0 0", "100 f 0 0 0 0 0 1", "200 f 0.5 0 0 0 0 1", "300 f 0 0 0 0 0 0", "400 f 0 0 0 0 0 1"},
        {"-", "button 1", "move right 64 0", "stop", "button 1"});
    row("held zoom buttons zoom until released",
        {"0 f 0 0", "100 f 0 0 0 0 0 32", "200 f 0 0 0 0 0 0", "300 f 0 0 0 0 0 16", "400 f 0 0 0 0 0 0"},
        {"-", "zoomIn", "zoomStop", "zoomOut", "zoomStop"});
    // The direction changes without a zoomStop in between. At 300 the axis is at rest but the
    // button is still held, so its zoom in resumes.
    row("a zoom axis wins over a held zoom button",
        {"0 f 0 0", "100 f 0 0 0 0 0 32", "200 f 0 0 0 0 -1 32", "300 f 0 0 0 0 0 32"},
        {"-", "zoomIn", "zoomOut", "zoomIn"});
    // At 400 button Y takes over from the axis without a stop, and at 500 the axis wins over it.
    // At 600 button X asks for near, which is already running, so nothing is sent.
    row("focus on an axis and on held buttons, the axis winning",
        {"0 focus", "0 f 0 0", "100 f 0 0 0.5", "200 f 0 0 0", "300 f 0 0 -1", "400 f 0 0 0 0 0 8",
         "500 f 0 0 -1 0 0 8", "600 f 0 0 0 0 0 4", "700 f 0 0 0 0 0 0"},
        {"-", "-", "far", "focusStop", "near", "far", "near", "-", "focusStop"});
    // A press made during the hold is used up: the button has to come up at 400 before it can fire
    // at 500.
    row("buttons do nothing during a hold, nor when it ends while held",
        {"0 f 0 0", "100 hold drawer on", "200 f 0 0 0 0 0 1", "300 hold drawer off", "400 f 0 0 0 0 0 0",
         "500 f 0 0 0 0 0 1"},
        {"-", "-", "-", "-", "-", "button 1"});
    // No new reading is needed: the tick works out the move again from the last one.
    row("a new move speed moves on at once", {"0 f 0 0", "100 f 1 0", "200 speed 64"},
        {"-", "move right 128 0", "move right 64 0"});
    // The dead-zone is in percent: 0.05 and 0.09 are inside 10 percent, so coming back from full
    // to 0.09 is already a stop.
    row("inside the dead-zone nothing moves",
        {"0 deadzone 10", "0 f 0 0", "100 f 0.05 0", "200 f 1 0", "300 f 0.09 0"},
        {"-", "-", "-", "move right 128 0", "stop"});
}

void TestGamepadSteering::scenario()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    // Checked first, because at() must not go past the end of the shorter list.
    QCOMPARE(steps.size(), expected.size());
    GamepadSteering machine = plainMachine();
    // The step is added to both sides, so a failure names it without affecting the comparison.
    for (int i = 0; i < steps.size(); ++i)
        QCOMPARE(step(machine, steps.at(i)) + QStringLiteral("   <- ") + steps.at(i),
                 expected.at(i) + QStringLiteral("   <- ") + steps.at(i));
}

// The stick swept end to end 100 times a second for a second: commands no
// closer than the bound, and the last state (rest) reaches the pod.
void TestGamepadSteering::sweepIsRateBound()
{
    GamepadSteering machine = plainMachine();
    // One reading at rest, without which the sweep would move nothing.
    machine.update(frame({"0", "f", "0", "0"}), 0);
    QList<qint64> sentAt;
    for (qint64 t = 0; t <= 1000; ++t) {
        QList<GamepadCommand> out;
        if (t % 10 == 0) {
            // Tens of milliseconds alternate between full left and full right, starting on the
            // left at 0.
            const double x = (t / 10) % 2 ? 1.0 : -1.0;
            out = machine.update(frame({"0", "f", QString::number(x), "0"}), t);
        } else if (machine.msUntilDue(t) == 0) {
            // Between readings the machine is ticked only when something is due, as a timer set
            // from msUntilDue() would do.
            out = machine.tick(t);
        }
        // One entry per command, so two in the same millisecond would fail the spacing check
        // below.
        for (int i = 0; i < out.size(); ++i)
            sentAt << t;
    }
    QList<GamepadCommand> last = machine.update(frame({"0", "f", "0", "0"}), 1001);
    const int due = machine.msUntilDue(1001);
    // The stop has to be waiting, not already sent: with moves going out on the 50 ms marks up to
    // 1000, 49 ms remain at 1001.
    QVERIFY(due >= 0 && due <= GamepadSteering::minimumIntervalMs);
    last += machine.tick(1001 + due);
    QCOMPARE(text(last), QStringLiteral("stop"));
    // 1000 / 50 + 1 = 21: one command per interval and one more because both ends of the range
    // count.
    QVERIFY2(sentAt.size() <= 1000 / GamepadSteering::minimumIntervalMs + 1, qPrintable(QString::number(sentAt.size())));
    for (int i = 1; i < sentAt.size(); ++i)
        QVERIFY(sentAt.at(i) - sentAt.at(i - 1) >= GamepadSteering::minimumIntervalMs);
    // Keeps a machine that sends far too little from passing, as the two checks above would accept
    // it.
    QVERIFY(sentAt.size() >= 15);
}

// Time is only a number here, so no application object or event loop is needed.
QTEST_APPLESS_MAIN(TestGamepadSteering)
#include "tst_gamepadsteering.moc"
