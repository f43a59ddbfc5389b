/*
 * Drives a TcpClient over loopback and checks its framing, its error reports and when it
 * reconnects. init() gives each test a fresh server; connectClient() joins a client to it and
 * keeps the server's end in m_peer, through which the tests send raw bytes or break the link. The
 * reconnect tests wait in real time around the 5 s delay. Clients are locals of the test, so they
 * are gone before cleanup() deletes the server.
 */
#include "RefusingPort.h"
#include "TcpClient.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

// The upgrade server's client against a real loopback server.
class TestTcpClient : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void sendsFramedPackets();
    void framingErrorKeepsTheConnection_data();
    void framingErrorKeepsTheConnection();
    void dropGivesOneReconnect();
    void connectSupersedesScheduledReconnect();
    void manualDisconnectStaysDown();
    void refusedConnectionIsReported();

private:
    bool connectClient(TcpClient &client);

    QTcpServer *m_server = nullptr;
    // Owned by m_server, as nextPendingConnection() returns a child of the server. It is valid
    // only until cleanup().
    QTcpSocket *m_peer = nullptr;
};

void TestTcpClient::init()
{
    m_server = new QTcpServer;
    // Port 0 lets the system pick a free port, so test programs running at the same time do not
    // collide; connectClient() reads it back.
    QVERIFY(m_server->listen(QHostAddress::LocalHost, 0));
}

void TestTcpClient::cleanup()
{
    delete m_server;
    m_server = nullptr;
    m_peer = nullptr;
}

// Returns false on a timeout, so callers wrap it in QVERIFY. A second call in one test replaces
// m_peer; the earlier socket lives on until the server is deleted.
bool TestTcpClient::connectClient(TcpClient &client)
{
    QSignalSpy connected(&client, &TcpClient::connected);
    client.connectToServer(QStringLiteral("127.0.0.1"), m_server->serverPort());
    // The two ends finish connecting at different moments, so both are awaited. Taking the pending
    // connection also empties the queue, so a later hasPendingConnections() means a new
    // connection.
    if (!QTest::qWaitFor([&] { return m_server->hasPendingConnections() && !connected.isEmpty(); }, 5000))
        return false;
    m_peer = m_server->nextPendingConnection();
    return m_peer != nullptr && client.isConnected();
}

void TestTcpClient::sendsFramedPackets()
{
    TcpClient client;
    QVERIFY(!client.sendPacket("early"));
    QVERIFY(connectClient(client));
    QVERIFY(client.sendPacket(QByteArray()));
    QVERIFY(client.sendUid(QByteArray(12, 'u')));
    QByteArray got;
    // Each retry appends what has arrived, as TCP may deliver the bytes in pieces. 32 is 8 for the
    // empty packet plus 24 for the UID packet.
    QTRY_VERIFY((got += m_peer->readAll()).size() >= 32);
    // The length is little-endian and counts what follows it: 10000000 is 16, the 4 bytes 01000000
    // plus the 12 of the UID. An empty packet is the header and a zero length.
    QCOMPARE(got, QByteArray::fromHex("33AA55FC00000000" "33AA55FC1000000001000000") + QByteArray(12, 'u'));
}

void TestTcpClient::framingErrorKeepsTheConnection_data()
{
    QTest::addColumn<QByteArray>("bad");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("text");
    // The right header bytes in reverse order. The message prints the value read as little-endian,
    // so FC 55 AA 33 shows as 33aa55fc.
    QTest::newRow("wrong header") << QByteArray::fromHex("FC55AA3303000000414243")
                                  << QStringLiteral("Invalid packet header: 33aa55fc")
                                  << QStringLiteral("报文头无效: 33aa55fc");
    QTest::newRow("negative length") << QByteArray::fromHex("33AA55FCFFFFFFFF41")
                                     << QStringLiteral("Invalid packet length: -1") << QStringLiteral("报文长度无效: -1");
    // 00000010 read as little-endian is 0x10000000, which is 268435456 bytes or 256 MiB.
    QTest::newRow("length over 64 MiB") << QByteArray::fromHex("33AA55FC00000010") + QByteArray(1000, 'x')
                                        << QStringLiteral("Invalid packet length: 268435456")
                                        << QStringLiteral("报文长度无效: 268435456");
}

void TestTcpClient::framingErrorKeepsTheConnection()
{
    QFETCH(QByteArray, bad);
    TcpClient client;
    QVERIFY(connectClient(client));
    QSignalSpy packets(&client, &TcpClient::packetReceived);
    QSignalSpy framing(&client, &TcpClient::framingError);
    QSignalSpy disconnected(&client, &TcpClient::disconnected);
    m_peer->write(bad);
    // wait() counts only signals sent after it starts, so the spies must exist before the write
    // and the error must come in through the event loop.
    QVERIFY(framing.wait(5000));
    QTEST(framing.first().at(0).toString(), "error");
    QTEST(framing.first().at(1).value<UpdateText>().text(), "text");
    // A good packet on the same connection: it arrives only if the client has got past the bad
    // bytes and found the framing again.
    m_peer->write(QByteArray::fromHex("33AA55FC03000000414243"));
    QTRY_COMPARE(packets.size(), 1);
    QCOMPARE(packets.first().at(0).value<NetPacket>().payload, QByteArray("ABC"));
    QVERIFY(client.isConnected());
    QCOMPARE(disconnected.size(), 0);
}

// A drop that was not asked for: exactly one reconnect, 5 s later.
void TestTcpClient::dropGivesOneReconnect()
{
    TcpClient client;
    QVERIFY(connectClient(client));
    QSignalSpy disconnected(&client, &TcpClient::disconnected);
    m_peer->abort();
    QVERIFY(disconnected.wait(5000));
    QTest::qWait(3000);
    // At 3 s nothing may have come yet. The next wait runs to about 7 s, so the two checks
    // together bracket the 5 s delay.
    QVERIFY(!m_server->hasPendingConnections());
    QTRY_VERIFY_WITH_TIMEOUT(m_server->hasPendingConnections(), 4000);
    QTRY_VERIFY(client.isConnected());
}

// A connection made while a reconnect is scheduled is not replaced when
// the reconnect would have fired.
void TestTcpClient::connectSupersedesScheduledReconnect()
{
    TcpClient client;
    QVERIFY(connectClient(client));
    QSignalSpy disconnected(&client, &TcpClient::disconnected);
    m_peer->abort();
    QVERIFY(disconnected.wait(5000));
    QVERIFY(connectClient(client));
    // The peer of the second connection. If the old schedule still fired, this socket would close
    // or another connection would queue up at the server.
    QTcpSocket *peer = m_peer;
    QSignalSpy peerGone(peer, &QTcpSocket::disconnected);
    // Longer than the 5 s delay, so a reconnect left over from the first drop would have shown
    // itself.
    QTest::qWait(6000);
    QVERIFY(client.isConnected());
    QCOMPARE(peerGone.size(), 0);
    QVERIFY(!m_server->hasPendingConnections());
}

void TestTcpClient::manualDisconnectStaysDown()
{
    TcpClient client;
    QVERIFY(connectClient(client));
    QSignalSpy disconnected(&client, &TcpClient::disconnected);
    client.disconnectFromServer();
    // Unlike wait(), this also accepts a signal sent during disconnectFromServer() itself.
    QTRY_COMPARE(disconnected.size(), 1);
    QTest::qWait(5500);
    QVERIFY(!m_server->hasPendingConnections());
    QVERIFY(client.isDisconnected());

    // A manual disconnect made with no connection leaves the flag set: the
    // next connect is refused.
    TcpClient idle;
    idle.disconnectFromServer();
    idle.connectToServer(QStringLiteral("127.0.0.1"), m_server->serverPort());
    QVERIFY(idle.isDisconnected());
}

void TestTcpClient::refusedConnectionIsReported()
{
    TcpClient client;
    QSignalSpy errors(&client, &TcpClient::errorOccurred);
    QSignalSpy connected(&client, &TcpClient::connected);
    client.connectToServer(QStringLiteral("127.0.0.1"), RefusingPort::reserved());
    QVERIFY(errors.wait(5000));
    // Only checked for being there, since the wording of a socket error depends on the system.
    QVERIFY(!errors.first().at(0).toString().isEmpty());
    QVERIFY(client.isDisconnected());
    QCOMPARE(connected.size(), 0);
}

QTEST_GUILESS_MAIN(TestTcpClient)
#include "tst_tcpclient.moc"
