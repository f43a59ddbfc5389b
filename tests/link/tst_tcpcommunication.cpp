/*
 * Runs a TCPCommunication against real sockets on loopback, with the test playing the server. Each
 * test starts with a fresh listening server and an unconnected link; where a connection is needed,
 * connectLink makes it and returns the server's end. The tests then compare what the link
 * signalled, recorded by signal spies, with what the other end saw. Attempts meant to fail aim at
 * a RefusingPort or a FullListener instead. A spy set up before connectDevice also records the
 * false announced for closing any earlier connection, so the expected state lists begin with false
 * there.
 */
#include "FullListener.h"
#include "GuiHeartbeat.h"
#include "RefusingPort.h"
#include "LinkLog.h"
#include "Spies.h"
#include "TCPCommunication.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

#include <arpa/inet.h>
#include <cerrno>
#include <poll.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// The TCP link against a real QTcpServer on loopback.
using Spies::joined;
using Spies::states;

class TestTcpCommunication : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in this order, each test between init and cleanup. A slot
    // ending in _data is not a test: it supplies the rows for the slot of the same name.
    void initTestCase();
    void init();
    void cleanup();

    void connectsAndAnnounces();
    void refusedConnectFailsOnce();
    void connectTimeoutLeavesNoAttemptBehind();
    void disconnectCancelsAnAttempt();
    void hostNameIsResolvedAside();
    void newAttemptOutlivesTheLastOnesFailure();
    void peerCloseIsReportedOnceWithoutError();
    void sendWritesAndFlushesAtOnce_data();
    void sendWritesAndFlushesAtOnce();
    void chunksPassUnchanged_data();
    void chunksPassUnchanged();
    void sendWhileDisconnected_data();
    void sendWhileDisconnected();
    void disconnectDevice();
    void destroyingConnectedLinkIsSilent();

private:
    // Connects m_link to m_server and returns the server's end.
    QTcpSocket *connectLink();

    // Declared before m_link, so member destruction also takes the link down first, as cleanup
    // does.
    std::unique_ptr<QTcpServer> m_server;
    std::unique_ptr<TCPCommunication> m_link;
};

void TestTcpCommunication::initTestCase()
{
    // Per-frame lines are off unless asked for; the tests read them.
    QVERIFY(!lcLinkFrames().isDebugEnabled());
    // The defaults have to be checked before the rule below is set, since the rule stays in force
    // for the whole process and all later tests.
    QVERIFY(lcLink().isDebugEnabled());
    QLoggingCategory::setFilterRules(QStringLiteral("podscope.link.frames.debug=true"));
}

void TestTcpCommunication::init()
{
    // Port 0 lets the system choose a free port, so serverPort() is meaningful only once listen
    // has succeeded.
    m_server = std::make_unique<QTcpServer>();
    QVERIFY(m_server->listen(QHostAddress::LocalHost, 0));
    m_link = std::make_unique<TCPCommunication>();
}

void TestTcpCommunication::cleanup()
{
    // The link goes while the server still lives. The peers handed out by nextPendingConnection
    // are children of the server and are deleted with it. After destroyingConnectedLinkIsSilent
    // the link is already null, and the reset does nothing.
    m_link.reset();
    m_server.reset();
}

// Null means the attempt did not start or one side was not ready within 3 s, so callers check the
// result. The socket belongs to m_server: it must not be deleted and is valid until cleanup.
QTcpSocket *TestTcpCommunication::connectLink()
{
    if (!m_link->connectDevice(QStringLiteral("127.0.0.1"), m_server->serverPort()))
        return nullptr;
    // Both ends are awaited because the kernel completes the handshake before QTcpServer accepts:
    // the link can be connected while the server has nothing pending yet.
    if (!QTest::qWaitFor([this] { return m_link->isConnected() && m_server->hasPendingConnections(); }, 3000))
        return nullptr;
    return m_server->nextPendingConnection();
}

void TestTcpCommunication::connectsAndAnnounces()
{
    QSignalSpy changed(m_link.get(), &ICommunication::connectionChanged);
    QSignalSpy errors(m_link.get(), &ICommunication::errorOccurred);

    // This is an expectation, not just a filter: the test fails if the line is not logged. It must
    // be in place before the connect starts.
    QTest::ignoreMessage(QtDebugMsg,
                         qPrintable(QStringLiteral("正在连接TCP服务器: 127.0.0.1:%1").arg(m_server->serverPort())));
    QTcpSocket *peer = connectLink();
    QVERIFY(peer);

    QVERIFY(m_link->isConnected());
    QCOMPARE(m_link->communicationType(), QStringLiteral("TCP"));
    // Connecting closes any earlier connection first, then announces the
    // new one once.
    QCOMPARE(states(changed), QList<bool>({false, true}));
    QVERIFY(!m_link->isConnecting());
    // With the attempt over, no time-out may stay armed; -1 is the value for none.
    QCOMPARE(m_link->armedTimeoutMs(), -1);
    QCOMPARE(errors.count(), 0);

    // The socket is reached as a child object of the link. LowDelayOption turns Nagle's algorithm
    // off, so a short frame does not wait for earlier data to be acknowledged.
    auto *socket = m_link->findChild<QTcpSocket *>();
    QVERIFY(socket);
    QCOMPARE(socket->socketOption(QAbstractSocket::LowDelayOption).toInt(), 1);
}

void TestTcpCommunication::refusedConnectFailsOnce()
{
    const RefusingPort refusing;
    const quint16 port = refusing.port();
    QVERIFY(port != 0);

    QSignalSpy changed(m_link.get(), &ICommunication::connectionChanged);
    QSignalSpy errors(m_link.get(), &ICommunication::errorOccurred);
    QSignalSpy failed(m_link.get(), &ICommunication::connectFailed);
    // True means only that the attempt has begun. The refusal is handled in the event loop, which
    // first runs in failed.wait below, so the connecting state can still be seen in between.
    QVERIFY(m_link->connectDevice(QStringLiteral("127.0.0.1"), port));
    QVERIFY(m_link->isConnecting());
    QCOMPARE(m_link->armedTimeoutMs(), TCPCommunication::ConnectTimeoutMs);
    QVERIFY(failed.wait(3000));

    QVERIFY(!m_link->isConnected());
    QVERIFY(!m_link->isConnecting());
    QCOMPARE(m_link->armedTimeoutMs(), -1);
    // The one false is from the start of connectDevice; the failure itself adds no state change,
    // only connectFailed.
    QCOMPARE(states(changed), QList<bool>({false}));
    // Lets the event loop run on, so that a second report of the same failure would be counted.
    QTest::qWait(20);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(errors.count(), 0);
    auto *socket = m_link->findChild<QTcpSocket *>();
    QVERIFY(socket);
    QCOMPARE(socket->error(), QAbstractSocket::ConnectionRefusedError);
    // The reported text is the socket's own, so the failure handling must leave the socket's error
    // in place.
    QCOMPARE(failed.at(0).at(0).toString(), socket->errorString());
}

void TestTcpCommunication::connectTimeoutLeavesNoAttemptBehind()
{
    // With the backlog full, the connect is neither accepted nor refused, so only the link's
    // time-out can end it.
    FullListener listener;
    if (!listener.start())
        QSKIP("the listen backlog could not be filled");
    const quint16 port = listener.port;

    QSignalSpy changed(m_link.get(), &ICommunication::connectionChanged);
    QSignalSpy errors(m_link.get(), &ICommunication::errorOccurred);
    QSignalSpy failed(m_link.get(), &ICommunication::connectFailed);
    QVERIFY(m_link->connectDevice(QStringLiteral("127.0.0.1"), port));
    QCOMPARE(m_link->armedTimeoutMs(), TCPCommunication::ConnectTimeoutMs);

    // The caller's thread goes on meanwhile: a 10 ms heartbeat keeps time.
    GuiHeartbeat heartbeat;
    // The beat needs the event loop of this thread. A connect that blocked the caller would stop
    // it and show up as one gap as long as the attempt.
    heartbeat.start();
    QVERIFY(failed.wait(6000));
    qInfo("heartbeat during a connect that is never answered: longest gap %lld ms", heartbeat.longestGapMs());
    // Five beats of 10 ms: room for a busy machine, yet far below the length of a blocked attempt.
    QVERIFY(heartbeat.longestGapMs() < 50);

    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("Socket operation timed out"));
    QCOMPARE(states(changed), QList<bool>({false}));
    QCOMPARE(errors.count(), 0);
    auto *socket = m_link->findChild<QTcpSocket *>();
    QVERIFY(socket);
    // No attempt goes on that could announce a connection after the failure.
    QCOMPARE(socket->state(), QAbstractSocket::UnconnectedState);
    QVERIFY(!m_link->isConnected());
    // Gives a late connection time to announce itself; the count of 1 below is still the false
    // from the start.
    QTest::qWait(100);
    QVERIFY(!m_link->isConnected());
    QCOMPARE(changed.count(), 1);
}

// A second press while connecting: the attempt ends without a word, and
// nothing of it comes later.
void TestTcpCommunication::disconnectCancelsAnAttempt()
{
    FullListener listener;
    if (!listener.start())
        QSKIP("the listen backlog could not be filled");
    QSignalSpy changed(m_link.get(), &ICommunication::connectionChanged);
    QSignalSpy failed(m_link.get(), &ICommunication::connectFailed);
    QVERIFY(m_link->connectDevice(QStringLiteral("127.0.0.1"), listener.port));
    QVERIFY(m_link->isConnecting());
    // The checks after this call run without the event loop, so the cancelling must be complete
    // when it returns.
    m_link->disconnectDevice();
    QVERIFY(!m_link->isConnecting());
    QCOMPARE(m_link->armedTimeoutMs(), -1);
    listener.fillers.clear(); // the backlog frees up: a live attempt would now connect
    QTest::qWait(300);
    QCOMPARE(failed.count(), 0);
    // The first false comes from connectDevice, the second from disconnectDevice; the freed
    // backlog must not add a true.
    QCOMPARE(states(changed), QList<bool>({false, false}));
    QVERIFY(!m_link->isConnected());

    // The link serves the next attempt.
    QVERIFY(connectLink());
}

// A name is resolved off the caller's thread under the lookup time-out;
// "localhost" comes from the hosts file, so nothing leaves the machine.
void TestTcpCommunication::hostNameIsResolvedAside()
{
    QSignalSpy changed(m_link.get(), &ICommunication::connectionChanged);
    QVERIFY(m_link->connectDevice(QStringLiteral("localhost"), m_server->serverPort()));
    QCOMPARE(m_link->armedTimeoutMs(), TCPCommunication::LookupTimeoutMs);
    // An IPv6 ::1 tried first is refused; the IPv4 address then serves.
    QTRY_VERIFY_WITH_TIMEOUT(m_link->isConnected(), 5000);
    // A refused first address must leave no trace here: the list is the same as for a literal
    // address.
    QCOMPARE(states(changed), QList<bool>({false, true}));
    QCOMPARE(m_link->armedTimeoutMs(), -1);
}

// A new attempt started while the last one's refusal is still being
// handled: what was left of the old attempt must not end the new one.
void TestTcpCommunication::newAttemptOutlivesTheLastOnesFailure()
{
    const RefusingPort refusing;
    QSignalSpy failed(m_link.get(), &ICommunication::connectFailed);
    QVERIFY(m_link->connectDevice(QStringLiteral("127.0.0.1"), refusing.port()));
    auto *socket = m_link->findChild<QTcpSocket *>();
    QVERIFY(socket);
    bool restarted = false;
    connect(socket, &QAbstractSocket::errorOccurred, this, [&] {
        // The server listens on IPv4 only, so the new attempt may itself meet a refusal on ::1 and
        // raise errorOccurred again. The flag keeps that from starting yet another attempt.
        if (!restarted) {
            restarted = true;
            // Called from inside the socket's error signal, so whatever else handles the old
            // refusal runs with the new attempt already under way.
            m_link->connectDevice(QStringLiteral("localhost"), m_server->serverPort());
        }
    });
    QTRY_VERIFY_WITH_TIMEOUT(m_link->isConnected(), 5000);
    QVERIFY(restarted);
    // The first refusal goes unreported too, since a newer attempt has taken its place.
    QCOMPARE(failed.count(), 0);
}

void TestTcpCommunication::peerCloseIsReportedOnceWithoutError()
{
    QTcpSocket *peer = connectLink();
    QVERIFY(peer);
    // Set up after connecting, so the lists hold only what the close causes.
    QSignalSpy changed(m_link.get(), &ICommunication::connectionChanged);
    QSignalSpy errors(m_link.get(), &ICommunication::errorOccurred);

    peer->close();
    QVERIFY(changed.wait(3000));
    QCOMPARE(states(changed), QList<bool>({false}));
    QVERIFY(!m_link->isConnected());
    QTest::qWait(50); // a late repetition would show up here
    QCOMPARE(changed.count(), 1);
    // A QTcpSocket raises RemoteHostClosedError when the peer closes; the link must not pass that
    // on as an error.
    QCOMPARE(errors.count(), 0);
}

void TestTcpCommunication::sendWritesAndFlushesAtOnce_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("logged");
    // fromHex skips the blank, which only sets the last byte apart: the frame is 7 bytes. The
    // logged form is upper-case hex with single blanks between bytes and none at the end.
    QTest::newRow("takePhoto") << QByteArray::fromHex("ff0112000000 13")
                               << QStringLiteral("TCP发送: FF 01 12 00 00 00 13");
    QTest::newRow("long frame") << QByteArray::fromHex("ee0304010203 0a")
                                << QStringLiteral("TCP发送: EE 03 04 01 02 03 0A");
    QTest::newRow("single byte") << QByteArray::fromHex("00") << QStringLiteral("TCP发送: 00");
}

void TestTcpCommunication::sendWritesAndFlushesAtOnce()
{
    QFETCH(QByteArray, frame);
    QFETCH(QString, logged);
    QTcpSocket *peer = connectLink();
    QVERIFY(peer);
    QSignalSpy errors(m_link.get(), &ICommunication::errorOccurred);

    QTest::ignoreMessage(QtDebugMsg, qPrintable(logged));
    m_link->sendData(frame);
    // The link's event loop does not run here: the bytes must already be on
    // their way when sendData returns.
    QByteArray got;
    // TCP may deliver the frame in parts, so reading goes on until its size is reached. After 3 s
    // without data the loop ends and the comparison shows what is missing.
    while (got.size() < frame.size() && peer->waitForReadyRead(3000))
        got += peer->readAll();
    QCOMPARE(got, frame);
    QCOMPARE(errors.count(), 0);
}

void TestTcpCommunication::chunksPassUnchanged_data()
{
    QTest::addColumn<QList<QByteArray>>("segments");
    // The two literals join into one string, giving 14 bytes: two 7-byte frames in a single write.
    QTest::newRow("two frames in one segment")
            << QList<QByteArray>{QByteArray::fromHex("ff0112000000 13" "ff0110008080 11")};
    // Each segment is compared by itself, so the link has to hand on the first 3 bytes without
    // waiting for the other 4.
    QTest::newRow("frame split over two segments")
            << QList<QByteArray>{QByteArray::fromHex("ee0304"), QByteArray::fromHex("0102030a")};
    QTest::newRow("garbage passes too")
            << QList<QByteArray>{QByteArray::fromHex("00ff00"), QByteArray(1, '\xee')};
    QTest::newRow("large segment") << QList<QByteArray>{QByteArray(4000, '\x5a')};
}

void TestTcpCommunication::chunksPassUnchanged()
{
    QFETCH(QList<QByteArray>, segments);
    QTcpSocket *peer = connectLink();
    QVERIFY(peer);
    QSignalSpy received(m_link.get(), &ICommunication::dataReceived);

    for (const QByteArray &segment : segments) {
        // Forgets the previous segment's chunks, so the joined bytes belong to this segment alone.
        received.clear();
        peer->write(segment);
        QVERIFY(peer->waitForBytesWritten(3000));
        // Waits for at least the size, not the exact size, so that surplus bytes fail in the
        // comparison below rather than as a time-out.
        QTRY_VERIFY_WITH_TIMEOUT(joined(received).size() >= segment.size(), 3000);
        QCOMPARE(joined(received), segment);
        if (segment.size() < 100) // small segments arrive as one chunk
            QCOMPARE(received.count(), 1);
    }
}

void TestTcpCommunication::sendWhileDisconnected_data()
{
    QTest::addColumn<bool>("connectFirst");
    QTest::newRow("never connected") << false;
    QTest::newRow("after disconnectDevice") << true;
}

void TestTcpCommunication::sendWhileDisconnected()
{
    QFETCH(bool, connectFirst);
    QTcpSocket *peer = nullptr;
    if (connectFirst) {
        peer = connectLink();
        QVERIFY(peer);
        m_link->disconnectDevice();
    }
    // Created after the disconnect, so its own announcements are not counted.
    QSignalSpy changed(m_link.get(), &ICommunication::connectionChanged);
    QSignalSpy errors(m_link.get(), &ICommunication::errorOccurred);

    m_link->sendData(QByteArray::fromHex("ff011200000013"));
    // No event loop has run since sendData: the error is emitted within the call.
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("TCP未连接"));
    QCOMPARE(changed.count(), 0);
    if (peer) {
        // The wait normally ends with false, as the peer sees the close or 100 ms pass. Should it
        // report data, there must be no bytes to read.
        QVERIFY(!peer->waitForReadyRead(100) || peer->readAll().isEmpty());
    }
}

void TestTcpCommunication::disconnectDevice()
{
    // Idle: still announced.
    {
        QSignalSpy changed(m_link.get(), &ICommunication::connectionChanged);
        m_link->disconnectDevice();
        QCOMPARE(states(changed), QList<bool>({false}));
    }
    // Connected: the peer sees the close, the owner sees false twice: the
    // socket's own notification (nothing is left to write, so the socket
    // closes at once), then disconnectDevice's.
    QTcpSocket *peer = connectLink();
    QVERIFY(peer);
    QSignalSpy changed(m_link.get(), &ICommunication::connectionChanged);
    QSignalSpy errors(m_link.get(), &ICommunication::errorOccurred);
    m_link->disconnectDevice();
    // Compared before the event loop runs, so both announcements must come from within the call.
    // The peer, in contrast, learns of the close only through the event loop below.
    QCOMPARE(states(changed), QList<bool>({false, false}));
    QVERIFY(!m_link->isConnected());
    QTRY_COMPARE_WITH_TIMEOUT(peer->state(), QAbstractSocket::UnconnectedState, 3000);
    QCOMPARE(errors.count(), 0);
}

void TestTcpCommunication::destroyingConnectedLinkIsSilent()
{
    QTcpSocket *peer = connectLink();
    QVERIFY(peer);
    int emitted = 0;
    connect(m_link.get(), &ICommunication::connectionChanged, this, [&] { ++emitted; });
    connect(m_link.get(), &ICommunication::errorOccurred, this, [&] { ++emitted; });
    connect(m_link.get(), &ICommunication::dataReceived, this, [&] { ++emitted; });

    m_link.reset();
    QCOMPARE(emitted, 0);
    // Aborted, not closed in order: the peer reads a reset, not an end of
    // stream. Read the descriptor directly, before Qt's notifier takes it.
    const int fd = int(peer->socketDescriptor());
    // A reset also wakes poll, which reports error conditions without being asked for them.
    pollfd p{fd, POLLIN, 0};
    QCOMPARE(::poll(&p, 1, 3000), 1);
    char byte = 0;
    // Cleared so that a value left by an earlier call cannot pass for the reset.
    errno = 0;
    // An orderly close would give 0 here; -1 with ECONNRESET tells the abort from it.
    const ssize_t got = ::recv(fd, &byte, 1, 0);
    QCOMPARE(got, ssize_t(-1));
    QCOMPARE(errno, ECONNRESET);
}

// Sockets and timers need an event loop, but no display.
QTEST_GUILESS_MAIN(TestTcpCommunication)
#include "tst_tcpcommunication.moc"
