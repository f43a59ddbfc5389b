/*
 * Drives the controller through connecting, losing, resetting and switching its link, and counts
 * the signals each step emits. Pod plays the device over a loopback TCP server; the serial tests
 * put a serial port on the far end of a socat pty pair. Where real traffic would make the timing
 * uncertain, tests emit the link's signals themselves or call the controller's private slots by
 * name. Links connect and deliver through the event loop, so tests wait with a time-out for what
 * should happen, and allow a short pause before asserting that nothing did.
 */
#include "CMain.h"
#include "ICommunication.h"
#include "Invoke.h"
#include "RefusingPort.h"
#include "ReplyBytes.h"
#include "SocatPair.h"

#include <QPointer>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

// The controller's connection management over real links: a TCP server on
// loopback and a socat pty pair as the pod.
class TestCMainConnection : public QObject
{
    Q_OBJECT

private slots:
    void typeSwitching_data();
    void typeSwitching();
    void tcpConnectAndPeerClose();
    void tcpRefused();
    void tcpReplySplitOverReads();
    void disconnectGuard();
    void resetConnectionAlwaysAnnounces();
    void resetConnectionUnhooksTheOldLink();
    void halfReplyIsForgotten_data();
    void halfReplyIsForgotten();
    void serialReopenOnAnotherPortStartsClean();
    void duplicateDisconnectIgnored();
    void sendWhileDisconnected();
    void linkErrors_data();
    void linkErrors();
    void messages();
    void interfaceProperties();
    void serialBurst();
    void serialToTcpClosesThePort();
};

namespace {

// Waits for the attempt just started to connect.
bool connected(CMain &main)
{
    // Starting a connection returns before it is established, so the event loop has to run here.
    // An already connected controller returns at once; a failed attempt gives false after five
    // seconds.
    return QTest::qWaitFor([&main] { return main.isConnected(); }, 5000);
}

// The session owns the link and replaces it on a reset or a change of type. Ask again after such a
// step, or hold the result in a QPointer.
ICommunication *link(CMain &main)
{
    return main.session().link();
}

// The device's side of a TCP connection. Call listen() before port(), and accept() before send(),
// which uses peer without checking it.
struct Pod
{
    QTcpServer server;
    // The latest accepted connection, null before the first. The socket is a child of the server
    // and is destroyed with it.
    QTcpSocket *peer = nullptr;

    // Port 0 lets the system pick a free port, so tests running side by side do not collide.
    bool listen() { return server.listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return server.serverPort(); }
    bool accept()
    {
        // The connection may already have been queued while the event loop ran in connected(); it
        // is then taken without waiting for another.
        if (!server.hasPendingConnections() && !server.waitForNewConnection(3000))
            return false;
        peer = server.nextPendingConnection();
        return peer != nullptr;
    }
    // Connects `main` to this pod over TCP and takes the connection here.
    bool connect(CMain &main)
    {
        // The order matters: start the attempt, run the event loop until the controller reports
        // success, then pick up the server's end. A failure stops the chain at that step.
        return main.connectTCP(QStringLiteral("127.0.0.1"), port()) && connected(main) && accept();
    }
    void send(const QByteArray &bytes)
    {
        peer->write(bytes);
        // Hands the bytes to the system now, without waiting for the event loop, so that
        // consecutive sends go out as separate writes.
        peer->flush();
    }
};


} // namespace

void TestCMainConnection::typeSwitching_data()
{
    // The rows list the types written in order, the types announced for them, the type left at the
    // end, and whether the first link was replaced.
    QTest::addColumn<QStringList>("writes");
    QTest::addColumn<QStringList>("announced");
    QTest::addColumn<QString>("finalType");
    QTest::addColumn<bool>("linkReplaced");

    QTest::newRow("lower case ignored") << QStringList{"tcp"} << QStringList{} << "Serial" << false;
    // Neither an unknown name nor an empty one is accepted, and neither causes a signal.
    QTest::newRow("unknown ignored") << QStringList{"Udp", ""} << QStringList{} << "Serial" << false;
    QTest::newRow("same type keeps the link") << QStringList{"Serial"} << QStringList{} << "Serial" << false;
    QTest::newRow("to TCP") << QStringList{"TCP"} << QStringList{"TCP"} << "TCP" << true;
    QTest::newRow("to TCP twice") << QStringList{"TCP", "TCP"} << QStringList{"TCP"} << "TCP" << true;
    // The type ends where it began, yet the first link is gone: it was deleted on the way to TCP
    // and the way back made a new one.
    QTest::newRow("there and back") << QStringList{"TCP", "Serial"} << QStringList{"TCP", "Serial"} << "Serial"
                                    << true;
}

void TestCMainConnection::typeSwitching()
{
    QFETCH(QStringList, writes);
    QFETCH(QStringList, announced);
    QFETCH(QString, finalType);
    QFETCH(bool, linkReplaced);

    CMain main;
    // A QPointer turns null when its object is deleted, which is how the test sees the replacement
    // without touching a dead link.
    QPointer<ICommunication> first = link(main);
    QVERIFY(first);
    QSignalSpy types(&main, &CMain::connectionTypeChanged);
    // Written through the property, as the interface does. setProperty() returns true even for a
    // name the controller ignores, so the result shows no more than that the property exists and
    // can be written.
    for (const QString &type : writes)
        QVERIFY(main.setProperty("connectionType", type));
    QStringList got;
    for (const auto &args : types)
        got << args.at(0).toString();
    QCOMPARE(got, announced);
    QCOMPARE(main.connectionType(), finalType);
    QCOMPARE(main.session().findChildren<ICommunication *>().size(), 1); // exactly one link, always
    QCOMPARE(link(main)->communicationType(), finalType);
    // A replaced link is deleted at once.
    QCOMPARE(first.isNull(), linkReplaced);
}

void TestCMainConnection::tcpConnectAndPeerClose()
{
    Pod pod;
    QVERIFY(pod.listen());
    CMain main;
    // The spies come before connectTCP(), which switches a fresh controller from Serial to TCP;
    // the type signal would otherwise be missed.
    QSignalSpy changes(&main, &CMain::connectionChanged);
    QSignalSpy types(&main, &CMain::connectionTypeChanged);
    QSignalSpy errors(&main, &CMain::sbusDataError);

    QVERIFY(main.connectTCP(QStringLiteral("127.0.0.1"), pod.port()));

    QVERIFY(connected(main));
    QVERIFY(pod.accept());
    QCOMPARE(types.count(), 1);
    QCOMPARE(types.at(0).at(0).toString(), QStringLiteral("TCP"));
    QVERIFY(main.isConnected());
    QVERIFY(main.property("isConnected").toBool());
    // Announced once.
    QCOMPARE(changes.count(), 1);
    for (const auto &args : changes)
        QCOMPARE(args.at(0).toBool(), true);

    // Identity learnt while connected...
    QSignalSpy versions(&main, &CMain::versionChanged);
    QSignalSpy kvn(&main, &CMain::kvnIPAddressChanged);
    // Three replies in one write: version, network settings, telemetry. The parser has to find the
    // borders itself. The yaw of 450 reads back as 45.0, tenths being the unit on the wire.
    pod.send(withSum("EE060B002E0102030405") + withSum("EE090FC0A80105010302C0A80101")
             + telemetry(0x01, [] { Tele t; t.yaw = 450; return t; }()));
    // The version stands before the network reply in the stream, so once this wait succeeds the
    // version has been handled too and can be compared directly.
    QTRY_COMPARE(kvn.count(), 1);
    QTRY_COMPARE(main.yaw(), 45.0);
    QCOMPARE(main.versionno(), QStringLiteral("T-KV32-0102030405"));
    QCOMPARE(main.kvnBitRateIndex(), 0);
    QCOMPARE(main.podModel(), QStringLiteral("KV32"));
    // The capabilities follow the model learnt from the version, and reach the interface as a map.
    QCOMPARE(main.property("podCapabilities").toMap().value("thermalMix"), QVariant(false));
    QCOMPARE(main.property("podCapabilities").toMap().value("laserLight"), QVariant(true));

    // ...is forgotten when the pod goes away; telemetry stays.
    QSignalSpy models(&main, &CMain::podModelChanged);
    // Emptied so that the counts below belong to the loss alone.
    changes.clear();
    versions.clear();
    kvn.clear();
    // The device closes its end here, not the controller, so the loss has to be noticed from the
    // socket.
    pod.peer->close();
    QTRY_COMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).toBool(), false);
    QVERIFY(!main.isConnected());
    // Forgetting is announced as well, once for the version and once for the network settings, so
    // the interface can clear its fields.
    QCOMPARE(versions.count(), 1);
    QCOMPARE(kvn.count(), 1);
    QCOMPARE(main.versionno(), QString());
    QCOMPARE(main.kvnIPAddress(), QString());
    QCOMPARE(main.kvnGateWay(), QString());
    // -1 stands for "not known"; 0 would be a real choice, as the bit rate above shows.
    QCOMPARE(main.kvnBitRateIndex(), -1);
    QCOMPARE(main.kvnResolutionIndex(), -1);
    QCOMPARE(main.kvnEncodeTypeIndex(), -1);
    QCOMPARE(main.yaw(), 45.0);
    // An orderly close by the device is a disconnection, not an error.
    QCOMPARE(errors.count(), 0);
    QVERIFY(models.count() > 0);
    QCOMPARE(main.podModel(), QString());
    QCOMPARE(main.property("podCapabilities").toMap().value("laserLight"), QVariant(false));

    // The same link object serves the next connection.
    QPointer<ICommunication> before = link(main);
    QVERIFY(pod.connect(main));
    QCOMPARE(link(main), before.data());
    // Still the one announcement from the first connection: reconnecting over TCP changes no type.
    QCOMPARE(types.count(), 1);
}

void TestCMainConnection::tcpRefused()
{
    CMain main;
    QSignalSpy changes(&main, &CMain::connectionChanged);
    QSignalSpy errors(&main, &CMain::sbusDataError);
    QSignalSpy messages(&main, &CMain::messageChanged);

    QSignalSpy finished(&main, &CMain::connectFinished);
    // The attempt starts, then fails: said once, by its outcome.
    QVERIFY(main.connectTCP(QStringLiteral("127.0.0.1"), RefusingPort::reserved()));
    // Checked before the event loop runs again: the attempt must be pending at this point, with
    // the refusal arriving later as a signal.
    QVERIFY(main.connecting());
    QCOMPARE(main.linkState(), LinkSession::Connecting);
    QVERIFY(finished.wait(3000));
    // The first argument is the outcome, the second the error text, which must be the same text
    // that sbusDataError carried.
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QVERIFY(!main.isConnected());
    QVERIFY(!main.connecting());
    // A failed connect is no loss: nothing is retried.
    QCOMPARE(main.linkState(), LinkSession::Disconnected);
    // -1 means that no reconnection is scheduled.
    QCOMPARE(main.reconnectDelayMs(), -1);
    QCOMPARE(errors.count(), 1);
    const QString text = errors.at(0).at(0).toString();
    QVERIFY2(text.contains(QStringLiteral("refused"), Qt::CaseInsensitive), qPrintable(text));
    QCOMPARE(finished.at(0).at(1).toString(), text);
    // The link's error becomes the user message too.
    QCOMPARE(messages.count(), 1);
    QCOMPARE(main.message(), text);
    // Accepts no signal at all as well as repeated "false" ones; what it rules out is a claim of
    // being connected.
    for (const auto &args : changes)
        QCOMPARE(args.at(0).toBool(), false);
}

void TestCMainConnection::tcpReplySplitOverReads()
{
    Pod pod;
    QVERIFY(pod.listen());
    CMain main;
    QVERIFY(pod.connect(main));
    QSignalSpy versions(&main, &CMain::versionChanged);
    QSignalSpy attitude(&main, &CMain::attitudeChanged);

    const QByteArray version = withSum("EE060B012D1000000001");
    // The version reply arrives one byte per write. The pause runs the event loop, so the
    // controller usually gets the bytes in many small reads and must collect them until the reply
    // is complete.
    for (char c : version) {
        pod.send(QByteArray(1, c));
        QTest::qWait(2);
    }
    QTRY_COMPARE(versions.count(), 1);
    // The last five bytes are printed in decimal with two digits each: hexadecimal 10 becomes 16,
    // giving 1600000001.
    QCOMPARE(main.versionno(), QStringLiteral("F-KVN-1600000001"));

    // A telemetry reply whose tail travels with the next one.
    const QByteArray a = telemetry(0x01, [] { Tele t; t.yaw = 100; return t; }());
    const QByteArray b = telemetry(0x03, [] { Tele t; t.yaw = 200; return t; }());
    pod.send(a.left(5));
    QTest::qWait(20);
    // The second read holds the remaining 24 of the first reply's 29 bytes and the whole second
    // reply. Both must be reported, and the later yaw of 200 stands as 20.0.
    pod.send(a.mid(5) + b);
    QTRY_COMPARE(attitude.count(), 2);
    QCOMPARE(main.yaw(), 20.0);
    QCOMPARE(versions.count(), 1);
}

// A disconnect starts a guard time of 100 ms in which a further call is ignored. The waits of 150
// ms below step over it.
void TestCMainConnection::disconnectGuard()
{
    Pod pod;
    QVERIFY(pod.listen());
    CMain main;
    QVERIFY(pod.connect(main));
    QSignalSpy changes(&main, &CMain::connectionChanged);

    main.disconnect();
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).toBool(), false);
    QVERIFY(!main.isConnected());

    // Reconnected at once: a second disconnect within 100 ms is ignored.
    QVERIFY(pod.connect(main));
    changes.clear();
    // Besides hiding the message, this makes the test fail if it does not appear, so the skip is
    // proven to come from the guard.
    QTest::ignoreMessage(QtDebugMsg, "Already disconnecting, skip");
    main.disconnect();
    QVERIFY(main.isConnected());
    QCOMPARE(changes.count(), 0);

    // Once the guard has run out the call is served again.
    QTest::qWait(150);
    main.disconnect();
    QVERIFY(!main.isConnected());
    QCOMPARE(changes.count(), 1);

    // On an idle link disconnect announces nothing.
    QTest::qWait(150);
    changes.clear();
    main.disconnect();
    QCOMPARE(changes.count(), 0);
}

void TestCMainConnection::resetConnectionAlwaysAnnounces()
{
    CMain main;
    // Switched before the spies exist, so that the reset alone is counted.
    main.setConnectionType(QStringLiteral("TCP"));
    QPointer<ICommunication> old = link(main);
    QSignalSpy changes(&main, &CMain::connectionChanged);
    QSignalSpy types(&main, &CMain::connectionTypeChanged);

    main.resetConnection();
    // The reset reports "not connected" although nothing was connected, so an interface that has
    // lost track is put right in any state.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).toBool(), false);
    QCOMPARE(types.count(), 0);
    QCOMPARE(main.connectionType(), QStringLiteral("TCP"));
    // The old link goes through the event loop, the new one is TCP too.
    QVERIFY(!old.isNull());
    QVERIFY(link(main) != old.data());
    QTRY_VERIFY(old.isNull());
    QVERIFY(link(main));
    QCOMPARE(link(main)->communicationType(), QStringLiteral("TCP"));

    // The fresh link works.
    Pod pod;
    QVERIFY(pod.listen());
    QVERIFY(pod.connect(main));
    // The same call on a live connection has to close it before returning.
    main.resetConnection();
    QVERIFY(!main.isConnected());
    QCOMPARE(changes.last().at(0).toBool(), false);
}

void TestCMainConnection::resetConnectionUnhooksTheOldLink()
{
    CMain main;
    QPointer<ICommunication> old = link(main);
    main.resetConnection();
    // The event loop has not run since the reset, so the old link is alive and can still emit.
    // That is the moment this test is about.
    QVERIFY(!old.isNull());
    QSignalSpy versions(&main, &CMain::versionChanged);
    QSignalSpy changes(&main, &CMain::connectionChanged);
    QSignalSpy errors(&main, &CMain::sbusDataError);

    // Whatever the old link still says before it goes reaches nobody.
    emit old->dataReceived(withSum("EE060B002E0102030405"));
    emit old->connectionChanged(true);
    emit old->errorOccurred(QStringLiteral("late"));
    QCOMPARE(versions.count(), 0);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(errors.count(), 0);
    QCOMPARE(main.versionno(), QString());
}

void TestCMainConnection::halfReplyIsForgotten_data()
{
    // The event between the two halves. Each of the three must clear the receive buffer by its own
    // means.
    QTest::addColumn<QString>("between");
    QTest::newRow("disconnection") << "disconnection";
    QTest::newRow("reset") << "reset";
    QTest::newRow("type switch") << "type switch";
}

// A half reply, then an event that ends the line, then bytes that would
// complete it: they belong to another connection and must not be joined.
void TestCMainConnection::halfReplyIsForgotten()
{
    QFETCH(QString, between);
    const QByteArray version = withSum("EE060B002E0102030405");
    CMain main;
    // Only the disconnection row is connected first: a reset or a switch
    // from an idle link announces no change, so its own clearing counts.
    const bool disconnection = between == QLatin1String("disconnection");
    if (disconnection)
        emit link(main)->connectionChanged(true);
    // Five of the eleven bytes of a version reply. The private slot is called by name, as the
    // link's signal would reach it.
    QVERIFY(invokeByName(&main, "handleDataReceived", {version.left(5)}));
    if (disconnection) {
        emit link(main)->connectionChanged(false);
    } else if (between == QLatin1String("reset")) {
        main.resetConnection();
    } else {
        main.setConnectionType(QStringLiteral("TCP"));
    }
    QSignalSpy versions(&main, &CMain::versionChanged);
    // The remaining six bytes. Had the first five been kept, this would complete a valid reply
    // with a correct sum.
    QVERIFY(invokeByName(&main, "handleDataReceived", {version.mid(5)}));
    QCOMPARE(versions.count(), 0);

    // The next whole reply is read as usual.
    QVERIFY(invokeByName(&main, "handleDataReceived", {version}));
    QCOMPARE(versions.count(), 1);
    QCOMPARE(main.versionno(), QStringLiteral("T-KV32-0102030405"));
}

// Port A sends half a version reply; the operator connects to port B, whose
// device sends bytes that would complete it. No version may be assembled
// from two devices.
void TestCMainConnection::serialReopenOnAnotherPortStartsClean()
{
    // Two pairs, two devices. The controller opens the A end of a pair and the simulated pod the B
    // end.
    SocatPair a, b;
    // Without a working socat the test is skipped, not failed, since that says nothing about the
    // controller.
    if (!a.start() || !b.start())
        QSKIP("socat could not make two pty pairs");
    QSerialPort podA, podB;
    podA.setPortName(a.endB());
    podB.setPortName(b.endB());
    QVERIFY(podA.open(QIODevice::ReadWrite));
    QVERIFY(podB.open(QIODevice::ReadWrite));

    CMain main;
    QVERIFY(main.connectSerial(a.endA()));
    QVERIFY(connected(main));
    // Watches the raw bytes. Waiting for them proves that the first half did reach the controller;
    // otherwise the test could pass without a half reply to forget.
    QSignalSpy fromA(link(main), &ICommunication::dataReceived);
    QSignalSpy versions(&main, &CMain::versionChanged);
    const QByteArray version = withSum("EE060B002E0102030405");
    podA.write(version.left(5));
    QVERIFY(podA.waitForBytesWritten(1000));
    QTRY_COMPARE_WITH_TIMEOUT(fromA.count(), 1, 3000);

    // Leaving port A is announced, and forgets what pod A said.
    QVERIFY(main.connectSerial(b.endA()));
    // Holds straight after the call, before the event loop runs: port A has been left and port B
    // is not yet up.
    QVERIFY(!main.isConnected());
    QVERIFY(connected(main));
    // Signals from forgetting pod A do not matter here; just what pod B's bytes cause is counted.
    versions.clear();
    QSignalSpy fromB(link(main), &ICommunication::dataReceived);
    podB.write(version.mid(5));
    QVERIFY(podB.waitForBytesWritten(1000));
    QTRY_COMPARE_WITH_TIMEOUT(fromB.count(), 1, 3000);
    // Gives a wrongly assembled version time to show up before its absence is asserted.
    QTest::qWait(50);
    QCOMPARE(versions.count(), 0);
    QCOMPARE(main.versionno(), QString());
}

void TestCMainConnection::duplicateDisconnectIgnored()
{
    CMain main;
    // The version is fed in without a connection, so there is something that a mistaken clearing
    // would erase.
    QVERIFY(invokeByName(&main, "handleDataReceived", {withSum("EE060B002E0102030405")}));
    QSignalSpy versions(&main, &CMain::versionChanged);
    QSignalSpy changes(&main, &CMain::connectionChanged);
    QTest::ignoreMessage(QtDebugMsg, "状态相同，忽略重复信号");
    // The controller is already disconnected. Unlike a real loss, the repeated "false" is dropped
    // with a log message, and the version stays.
    QVERIFY(invokeByName(&main, "handleCommunicationConnectionChanged", {false}));
    QCOMPARE(changes.count(), 0);
    QCOMPARE(versions.count(), 0);
    QCOMPARE(main.versionno(), QStringLiteral("T-KV32-0102030405"));
}

void TestCMainConnection::sendWhileDisconnected()
{
    CMain main;
    main.setMessage(QStringLiteral("earlier"));
    QSignalSpy errors(&main, &CMain::sbusDataError);
    QSignalSpy messages(&main, &CMain::messageChanged);
    // Three kinds of command, each refused with one error of its own and nothing queued for later
    // in the message.
    main.takePhoto();
    main.setTime();
    main.gimbalSetToPitchYaw(1, 2);
    QCOMPARE(errors.count(), 3);
    for (const auto &args : errors)
        QCOMPARE(args.at(0).toString(), QStringLiteral("未连接，无法发送数据"));
    // The refusal is not copied into the user message, in contrast to errors from the link, which
    // linkErrors() covers.
    QCOMPARE(messages.count(), 0);
    QCOMPARE(main.message(), QStringLiteral("earlier"));
}

void TestCMainConnection::linkErrors_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("messageSignals");
    // The error signal is emitted in all three rows. The message changes, and is announced, just
    // when the text is neither empty nor the one already shown.
    QTest::newRow("new text") << "" << "串口连接丢失: gone" << "串口连接丢失: gone" << 1;
    QTest::newRow("same text") << "boom" << "boom" << "boom" << 0;
    QTest::newRow("empty text") << "boom" << "" << "boom" << 0;
}

void TestCMainConnection::linkErrors()
{
    QFETCH(QString, before);
    QFETCH(QString, error);
    QFETCH(QString, after);
    QFETCH(int, messageSignals);

    CMain main;
    // Set before the spies are created, so that this change is not among the counted ones.
    main.setMessage(before);
    QSignalSpy errors(&main, &CMain::sbusDataError);
    QSignalSpy messages(&main, &CMain::messageChanged);
    QVERIFY(invokeByName(&main, "handleCommunicationError", {error}));
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).toString(), error);
    QCOMPARE(messages.count(), messageSignals);
    QCOMPARE(main.message(), after);
}

void TestCMainConnection::messages()
{
    CMain main;
    QSignalSpy messages(&main, &CMain::messageChanged);
    QVERIFY(main.setProperty("message", QStringLiteral("a")));
    // Neither the same text again nor an empty one changes the message, so "a" has caused one
    // signal so far.
    main.setMessage(QStringLiteral("a"));
    main.setMessage(QString());
    QCOMPARE(main.message(), QStringLiteral("a"));
    QTest::ignoreMessage(QtDebugMsg, "显示: b");
    main.onShowMessage(UpdateText::verbatim(QStringLiteral("b")));
    // An empty update text is ignored as well and leaves "b". The two signals counted below are
    // for "a" and "b".
    main.onShowMessage(UpdateText());
    QCOMPARE(main.message(), QStringLiteral("b"));
    QCOMPARE(messages.count(), 2);
    QCOMPARE(messages.at(1).at(0).toString(), QStringLiteral("b"));

    QSignalSpy progress(&main, &CMain::upgradeProgressChanged);
    // 0 is the starting value and stays silent, 40 is announced once for two calls, and 101 is
    // passed on without being cut to 100: two signals in all.
    main.updateProgress(0);
    main.updateProgress(40);
    main.updateProgress(40);
    main.updateProgress(101);
    QCOMPARE(progress.count(), 2);
    QCOMPARE(progress.at(1).at(0).toInt(), 101);
    QCOMPARE(main.upgradeProgress(), 101);
}

void TestCMainConnection::interfaceProperties()
{
    CMain main;
    // One write and the number of notifications it must cause. The cases share one controller, so
    // their order matters: 200 is news the first time and silent the second.
    struct Case
    {
        const char *property;
        QVariant value;
        int notifications;
    };
    // "On change" properties stay quiet for their current value; the
    // interface flags announce every write.
    const Case cases[] = {
        {"moveSpeed", 128, 0}, {"moveSpeed", 200, 1}, {"moveSpeed", 200, 0},
        {"isTracking", false, 1}, {"isTracking", false, 1},
        {"isManualFocus", false, 1}, {"isManualFocus", true, 1},
        {"isEE0A", false, 1}, {"isEE0A", true, 1},
    };
    for (const Case &c : cases) {
        const QMetaProperty property =
            main.metaObject()->property(main.metaObject()->indexOfProperty(c.property));
        QVERIFY(property.hasNotifySignal());
        // A new spy per case counts that write alone. The signal is looked up through the
        // property, so the test checks the one that QML bindings listen to.
        QSignalSpy spy(&main, property.notifySignal());
        QVERIFY(main.setProperty(c.property, c.value));
        // The property's name is the failure text, since the loop would not otherwise show which
        // case failed.
        QVERIFY2(spy.count() == c.notifications, c.property);
        QCOMPARE(main.property(c.property), c.value);
    }
    // Read-only to the interface.
    for (const char *name : {"yaw", "versionno", "kvnIPAddress", "sbusOsdIndex", "upgradeProgress", "isConnected"})
        QVERIFY2(!main.metaObject()->property(main.metaObject()->indexOfProperty(name)).isWritable(), name);
    QCOMPARE(main.property("zoomint").typeId(), int(QMetaType::Double));
    QCOMPARE(main.property("zoomint").toDouble(), 1.0);
    QCOMPARE(main.property("workMode").toString(), QStringLiteral("Unknown"));
    const QMetaEnum type = QMetaEnum::fromType<CMain::ConnectionType>();
    // Saved or scripted numbers rely on these values, so reordering the enum would break them.
    QCOMPARE(type.keyToValue("Serial"), 0);
    QCOMPARE(type.keyToValue("TCP"), 1);
}

void TestCMainConnection::serialBurst()
{
    SocatPair pair;
    // Skipped with socat's own reason when no pty pair can be made.
    if (!pair.start())
        QSKIP(qPrintable(pair.errorString()));
    CMain main;
    QSignalSpy changes(&main, &CMain::connectionChanged);
    QVERIFY(main.connectSerial(pair.endA()));
    QVERIFY(connected(main));
    QVERIFY(main.isConnected());
    QCOMPARE(changes.count(), 1);

    QSerialPort pod;
    pod.setPortName(pair.endB());
    QVERIFY(pod.open(QIODevice::ReadWrite));

    QSignalSpy attitude(&main, &CMain::attitudeChanged);
    QSignalSpy versions(&main, &CMain::versionChanged);
    QSignalSpy zoom(&main, &CMain::zoomChanged);
    // 29 + 37 + 11 + 3 = 80 bytes in one write; every reply counts.
    const QByteArray burst = telemetry(0x01, [] { Tele t; t.yaw = 100; return t; }())
                             + telemetry(0x03, [] { Tele t; t.yaw = 200; t.step = 9; return t; }())
                             + withSum("EE060B002E0102030405") + QByteArray::fromHex("00FF12");
    // Checks the sum of the parts, so that a change in the reply helpers shows up here and not as
    // a puzzling count further down.
    QCOMPARE(burst.size(), 80);
    pod.write(burst);
    QVERIFY(pod.waitForBytesWritten(1000));
    // The version is the last whole reply in the burst, so both telemetry replies have been
    // handled by the time it is reported.
    QTRY_COMPARE(versions.count(), 1);
    QCOMPARE(attitude.count(), 2);
    // The step of 9 in the second telemetry reply is the one zoom change, read back as 9.0. The
    // three trailing bytes form no reply and cause no signal.
    QCOMPARE(zoom.count(), 1);
    QCOMPARE(main.yaw(), 20.0);
    QCOMPARE(main.zoomint(), 9.0);
    QCOMPARE(main.versionno(), QStringLiteral("T-KV32-0102030405"));
    // A second look after a pause catches replies reported twice from a buffer that was not
    // emptied.
    QTest::qWait(50);
    QCOMPARE(versions.count(), 1);
    QCOMPARE(attitude.count(), 2);

    // Commands go the other way on the same line.
    main.takePhoto();
    QByteArray got;
    // The command may arrive in pieces. The condition is evaluated again and again, and each pass
    // adds what has come in until seven bytes are there.
    QTRY_VERIFY((got += pod.readAll()).size() >= 7);
    // Compared as spaced hexadecimal text, so a failure shows readable bytes.
    QCOMPARE(got.toHex(' '), QByteArray::fromHex("FF011200000013").toHex(' '));
}

void TestCMainConnection::serialToTcpClosesThePort()
{
    SocatPair pair;
    if (!pair.start())
        QSKIP(qPrintable(pair.errorString()));
    CMain main;
    QVERIFY(main.connectSerial(pair.endA(), 9600));
    QVERIFY(connected(main));
    // Tracks the serial link through the switch, to show below that it is destroyed and not just
    // put aside.
    QPointer<ICommunication> serial = link(main);
    QSignalSpy types(&main, &CMain::connectionTypeChanged);

    Pod pod;
    QVERIFY(pod.listen());
    QVERIFY(main.connectTCP(QStringLiteral("127.0.0.1"), pod.port()));
    QVERIFY(connected(main));
    QCOMPARE(types.count(), 1);
    QCOMPARE(types.at(0).at(0).toString(), QStringLiteral("TCP"));
    // The old link has to be gone by now, as its destruction is what lets go of the port.
    QVERIFY(serial.isNull());
    QVERIFY(main.isConnected());
    // The pty end is free again: another client can open it.
    QSerialPort again;
    again.setPortName(pair.endA());
    // QSerialPort opens a port for exclusive use, so this would fail if the controller still held
    // it.
    QVERIFY(again.open(QIODevice::ReadWrite));
}

QTEST_GUILESS_MAIN(TestCMainConnection)
#include "tst_cmainconnection.moc"
