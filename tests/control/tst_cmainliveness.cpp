// Whether the pod is alive, seen through the controller: podsim over TCP
// stopped and resumed, killed and started again; a peer that answers
// garbage; a peer that never accepts. The intervals the controller arms are
// compared as values; the times an operator would wait are printed.
#include "CMain.h"
#include "FullListener.h"
#include "GuiHeartbeat.h"
#include "PodsimProcess.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <csignal>

// Each test makes its own CMain and peer, so no link state or retry count passes from one to the
// next.
class TestCMainLiveness : public QObject
{
    Q_OBJECT

private slots:
    void nothingOpensByItself();
    void retryDelays_data();
    void retryDelays();
    void stoppedPodTurnsSilent();
    void killedPodIsRetriedUntilBack();
    void operatorDisconnectEndsRetries();
    void garbagePeerStaysWaiting();
    void connectThatIsNeverAnsweredKeepsTheWindowLive();
};

namespace {

using State = LinkSession::State;

// Polls while the event loop runs, and returns at once if the state is already reached. A state
// that lasts for less than one poll can be missed.
bool waitForState(CMain &main, State state, int timeoutMs = 5000)
{
    return QTest::qWaitFor([&] { return main.linkState() == state; }, timeoutMs);
}

// With the default port 0 the tests ask pod.port() where to connect; a given port lets a new
// process take the place of an earlier one.
bool startPod(PodsimProcess &pod, quint16 port = 0)
{
    return pod.start({QStringLiteral("--port"), QString::number(port), QStringLiteral("--rate"),
                      QStringLiteral("10"), QStringLiteral("--quiet")});
}

// Connects to podsim and waits for its first answer.
bool connectAndAnswer(CMain &main, quint16 port)
{
    if (!main.connectTCP(QStringLiteral("127.0.0.1"), port))
        return false;
    // Waiting can turn into Answering between two polls. The second test accepts that case, though
    // only after the wait has run out.
    if (!waitForState(main, LinkSession::Waiting) && main.linkState() != LinkSession::Answering)
        return false;
    // A link in Waiting moves on when a reply is recognised, so one is asked for here.
    main.queryVersion();
    return waitForState(main, LinkSession::Answering);
}

} // namespace

void TestCMainLiveness::nothingOpensByItself()
{
    CMain main;
    QSignalSpy states(&main, &CMain::linkStateChanged);
    // Longer than the first retry delay of 1000 ms, so a retry timer armed by mistake would have
    // fired.
    QTest::qWait(1200);
    QCOMPARE(main.linkState(), LinkSession::Disconnected);
    QCOMPARE(states.count(), 0);
    QVERIFY(!main.connecting());
    // -1 stands for no retry planned, and for telemetryAge() below for no age to give.
    QCOMPARE(main.reconnectDelayMs(), -1);
    QVERIFY(main.telemetryStale());
    QCOMPARE(main.telemetryAge(), -1);
    QCOMPARE(main.linkStateText(LinkSession::Disconnected, false), QStringLiteral("未连接"));
}

void TestCMainLiveness::retryDelays_data()
{
    QTest::addColumn<int>("retries");
    QTest::addColumn<int>("delayMs");
    QTest::newRow("first") << 0 << 1000;
    QTest::newRow("second") << 1 << 2000;
    QTest::newRow("third") << 2 << 4000;
    QTest::newRow("fourth") << 3 << 8000;
    QTest::newRow("fifth") << 4 << 16000;
    // Doubling would give 1000 * 32 = 32000 here, the first value above the limit of 30000.
    QTest::newRow("sixth, capped") << 5 << 30000;
    // Far beyond what doubling can hold in an int, so the limit must also apply at counts where
    // 1000 * 2^40 would overflow.
    QTest::newRow("later, capped") << 40 << 30000;
}

void TestCMainLiveness::retryDelays()
{
    QFETCH(int, retries);
    QTEST(LinkSession::retryDelayFor(retries), "delayMs");
}

// A stopped process keeps its socket, because the system holds the TCP connection open. The loss
// of replies can thus be told only by time, not by a socket error.
void TestCMainLiveness::stoppedPodTurnsSilent()
{
    PodsimProcess pod;
    QVERIFY2(startPod(pod), qPrintable(pod.output()));
    CMain main;
    QVERIFY(connectAndAnswer(main, pod.port()));
    QVERIFY(main.podAnswering());
    QCOMPARE(main.linkStateText(main.linkState(), true), QStringLiteral("Connected"));
    QCOMPARE(main.session().armedSilenceMs(), LinkSession::SilenceMs);
    QTRY_VERIFY(!main.telemetryStale());

    QElapsedTimer sinceStop;
    // Zero means the signal was sent; without that check a wrong process id would look like a pod
    // that goes on answering.
    QCOMPARE(::kill(pid_t(pod.processId()), SIGSTOP), 0);
    sinceStop.start();
    QVERIFY(waitForState(main, LinkSession::Silent, 6000));
    qInfo("from the pod's silence to \"not responding\": %lld ms", sinceStop.elapsed());
    QCOMPARE(main.linkStateText(main.linkState(), false), QStringLiteral("吊舱无响应"));
    QVERIFY(main.isConnected());
    // Silent still counts as answering here, unlike Waiting in garbagePeerStaysWaiting(), where no
    // reply has ever come.
    QVERIFY(main.podAnswering());
    QVERIFY(main.telemetryStale());
    // The tick that raises the age runs while telemetry is stale; once fresh data arrives it is
    // off again, shown as -1 at the end of this test.
    QCOMPARE(main.telemetryModel().armedAgeTickMs(), TelemetryModel::AgeTickMs);
    QTRY_VERIFY(main.telemetryAge() >= 3);

    QCOMPARE(::kill(pid_t(pod.processId()), SIGCONT), 0);
    QVERIFY(waitForState(main, LinkSession::Answering, 3000));
    QTRY_VERIFY(!main.telemetryStale());
    QCOMPARE(main.telemetryModel().armedAgeTickMs(), -1);
}

// The process sits in a unique_ptr so that it can be ended and replaced in mid-test while the same
// CMain lives on.
void TestCMainLiveness::killedPodIsRetriedUntilBack()
{
    auto pod = std::make_unique<PodsimProcess>();
    QVERIFY2(startPod(*pod), qPrintable(pod->output()));
    // Kept because the object that knows the port is destroyed before its successor starts.
    const quint16 port = pod->port();
    CMain main;
    QVERIFY(connectAndAnswer(main, port));
    // Created after the first connect, so the outcome of that one is not counted.
    QSignalSpy finished(&main, &CMain::connectFinished);

    QElapsedTimer sinceLoss;
    pod.reset();
    sinceLoss.start();
    QVERIFY(waitForState(main, LinkSession::Lost));
    QVERIFY(!main.isConnected());
    QCOMPARE(main.linkStateText(main.linkState(), true), QStringLiteral("Link lost"));
    QCOMPARE(main.reconnectDelayMs(), 1000);
    QVERIFY(main.nextReconnectAt().isValid());
    QVERIFY(main.telemetryStale());

    // The first retry is refused: the next waits twice as long, then four times.
    QSignalSpy stateNotes(&main, &CMain::linkStateChanged);
    // The spy above was made once Lost had been reached, so the signal it counts comes from the
    // start of this attempt.
    QVERIFY(QTest::qWaitFor([&] { return main.connecting(); }, 3000));
    QVERIFY(stateNotes.count() > 0); // `connecting` announced its change
    qInfo("from the loss to the first automatic attempt: %lld ms", sinceLoss.elapsed());
    QVERIFY(QTest::qWaitFor([&] { return main.reconnectDelayMs() == 2000; }, 3000));
    // A retry shows in connecting() while the state stays Lost; Connecting is the state of an
    // operator's own attempt.
    QCOMPARE(main.linkState(), LinkSession::Lost);
    // The 2000 ms delay has to run out before the next refusal arms 4000, hence the longer limit.
    QVERIFY(QTest::qWaitFor([&] { return main.reconnectDelayMs() == 4000; }, 5000));
    // Retries are counted when they are armed: delays of 1000, 2000 and 4000 ms make three,
    // although two attempts have been refused so far.
    QCOMPARE(main.session().retryCount(), 3);
    // Retries are no operator's connect: the drawer hears nothing of them.
    QCOMPARE(finished.count(), 0);

    // The pod comes back on its port; a retry finds it and asks who it is.
    pod = std::make_unique<PodsimProcess>();
    QVERIFY2(startPod(*pod, port), qPrintable(pod->output()));
    // Has to outlast the 4000 ms delay already armed. A successful link then clears both the delay
    // and the count, so a later loss would start from 1000 ms again.
    QVERIFY(waitForState(main, LinkSession::Answering, 8000));
    QTRY_VERIFY(!main.versionno().isEmpty());
    QCOMPARE(main.reconnectDelayMs(), -1);
    QCOMPARE(main.session().retryCount(), 0);
    QCOMPARE(finished.count(), 0);
}

void TestCMainLiveness::operatorDisconnectEndsRetries()
{
    auto pod = std::make_unique<PodsimProcess>();
    QVERIFY2(startPod(*pod), qPrintable(pod->output()));
    CMain main;
    QVERIFY(connectAndAnswer(main, pod->port()));
    pod.reset();
    QVERIFY(waitForState(main, LinkSession::Lost));
    QCOMPARE(main.reconnectDelayMs(), 1000);

    // CMain's own method, which closes the link; it is not QObject::disconnect(), which would
    // remove signal connections.
    main.disconnect();
    QCOMPARE(main.linkState(), LinkSession::Disconnected);
    QCOMPARE(main.reconnectDelayMs(), -1);
    QVERIFY(!main.nextReconnectAt().isValid());
    // Longer than the 1000 ms that were armed, so a retry left running would show itself.
    QTest::qWait(1500);
    QCOMPARE(main.linkState(), LinkSession::Disconnected);
    QVERIFY(!main.connecting());
}

// Any listener is no pod: an HTTP server's error page is bytes, not replies.
void TestCMainLiveness::garbagePeerStaysWaiting()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    connect(&server, &QTcpServer::newConnection, this, [&server] {
        QTcpSocket *peer = server.nextPendingConnection();
        // The socket is its own context object, so the handler goes away with it.
        connect(peer, &QTcpSocket::readyRead, peer, [peer] {
            peer->readAll();
            peer->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
        });
        peer->write("HTTP/1.1 400 Bad Request\r\nConnection: keep-alive\r\n\r\n");
    });
    CMain main;
    QVERIFY(main.connectTCP(QStringLiteral("127.0.0.1"), server.serverPort()));
    // Read before the event loop runs again, so the state must be set by connectTCP() itself.
    QCOMPARE(main.linkState(), LinkSession::Connecting);
    QCOMPARE(main.linkStateText(main.linkState(), false), QStringLiteral("连接中…"));
    QVERIFY(waitForState(main, LinkSession::Waiting));
    QCOMPARE(main.linkStateText(main.linkState(), false), QStringLiteral("等待吊舱应答"));
    main.setTime();
    main.queryVersion();
    // Outlasts the silence limit while both commands above draw more garbage: neither the bytes
    // nor the time passed may move the link to Answering or Silent.
    QTest::qWait(LinkSession::SilenceMs + 500);
    QCOMPARE(main.linkState(), LinkSession::Waiting);
    QVERIFY(main.isConnected());
    QVERIFY(!main.podAnswering());
    QCOMPARE(main.podModel(), QString());
}

// A listener that never accepts, its backlog full: the attempt hangs until
// its time-out, the window's thread goes on, and a second press cancels.
void TestCMainLiveness::connectThatIsNeverAnsweredKeepsTheWindowLive()
{
    FullListener listener;
    // How many connections a backlog takes depends on the system, so a failure to fill it skips
    // the test instead of failing it.
    if (!listener.start())
        QSKIP("the listen backlog could not be filled");
    const quint16 port = listener.port;

    CMain main;
    QSignalSpy finished(&main, &CMain::connectFinished);
    GuiHeartbeat heartbeat;
    heartbeat.start();
    QVERIFY(main.connectTCP(QStringLiteral("127.0.0.1"), port));
    QVERIFY(main.connecting());
    // The limit lies above the controller's own time-out, whose outcome must arrive as a signal.
    QVERIFY(finished.wait(6000));
    qInfo("GUI heartbeat during a connect that is never answered: longest gap %lld ms", heartbeat.longestGapMs());
    // A blocking connect would stop the event loop, and with it the heartbeat, for the whole
    // attempt.
    QVERIFY(heartbeat.longestGapMs() < 50);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    // An operator's attempt that fails ends in Disconnected, not Lost, so no retries follow.
    QCOMPARE(main.linkState(), LinkSession::Disconnected);

    // Pressed again while connecting: cancelled, with no outcome to report.
    finished.clear();
    QTest::qWait(150); // past the disconnect guard
    QVERIFY(main.connectTCP(QStringLiteral("127.0.0.1"), port));
    QVERIFY(main.connecting());
    main.disconnect();
    QVERIFY(!main.connecting());
    QCOMPARE(main.linkState(), LinkSession::Disconnected);
    // Gives an outcome that is queued or late the time to reach the spy.
    QTest::qWait(200);
    QCOMPARE(finished.count(), 0);
}

QTEST_GUILESS_MAIN(TestCMainLiveness)
#include "tst_cmainliveness.moc"
