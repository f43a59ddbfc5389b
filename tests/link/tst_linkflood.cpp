#include "CMain.h"
#include "PeerProcess.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

// A pod line that sends nothing but garbage as fast as a LAN carries it,
// while the log goes to a terminal that reads only 1 MB/s: the controller's
// thread keeps its heartbeat, because nothing it logs about the garbage can
// outrun the terminal.
class TestLinkFlood : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void garbageKeepsTheHeartbeat_data();
    void garbageKeepsTheHeartbeat();

private:
    int m_savedStderr = -1;
    int m_pipeRead = -1;
    QThread *m_drain = nullptr;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_drained{0};
};

namespace {

// Serves one connection on a loopback port it prints, then writes the
// pattern at the rate asked for, until killed.
const char Flooder[] = R"(
import socket, sys, time
pattern = bytes.fromhex(sys.argv[1]); rate = int(sys.argv[2])
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(1)
print(s.getsockname()[1], flush=True)
c, _ = s.accept()
block = (pattern * (65536 // len(pattern) + 1))[:65536]
start = time.monotonic(); sent = 0
while True:
    sent += c.send(block)
    ahead = sent / rate - (time.monotonic() - start)
    if ahead > 0:
        time.sleep(ahead)
)";

constexpr qint64 DrainBytesPerSecond = 1000 * 1000;
constexpr int HeartbeatMs = 10;
constexpr int HeartbeatBoundMs = 100;

// Writes each line to fd 2 as Qt's own handler does outside a test (QtTest
// would send them to its log on stdout instead).
void toStderr(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    std::fflush(stderr);
}

} // namespace

// Fd 2 becomes a pipe that a thread empties at 1 MB/s, as a slow terminal.
void TestLinkFlood::initTestCase()
{
    int fds[2];
    QVERIFY(::pipe(fds) == 0);
    m_pipeRead = fds[0];
    m_savedStderr = ::dup(2);
    QVERIFY(::dup2(fds[1], 2) >= 0);
    ::close(fds[1]);
    m_drain = QThread::create([this] {
        char buf[4096];
        QElapsedTimer clock;
        clock.start();
        while (!m_stop.load()) {
            const qint64 allowed = clock.elapsed() * DrainBytesPerSecond / 1000 - m_drained.load();
            if (allowed < qint64(sizeof buf)) {
                QThread::msleep(2);
                continue;
            }
            const ssize_t n = ::read(m_pipeRead, buf, sizeof buf);
            if (n <= 0)
                break;
            m_drained += n;
        }
    });
    m_drain->start();
    qInstallMessageHandler(toStderr);
}

void TestLinkFlood::cleanupTestCase()
{
    qInstallMessageHandler(nullptr);
    ::dup2(m_savedStderr, 2); // closes the pipe's write end: the drain ends
    ::close(m_savedStderr);
    m_stop = true;
    m_drain->wait();
    delete m_drain;
    ::close(m_pipeRead);
}

void TestLinkFlood::garbageKeepsTheHeartbeat_data()
{
    QTest::addColumn<QByteArray>("pattern");
    QTest::newRow("noise") << QByteArray::fromHex("0102030405060708090A0B0C0D0E0FFF");
    QTest::newRow("header-only stream") << QByteArray::fromHex("EE011D");
    QTest::newRow("stray header bytes") << QByteArray::fromHex("EE");
}

void TestLinkFlood::garbageKeepsTheHeartbeat()
{
    QFETCH(QByteArray, pattern);
    constexpr qint64 Rate = 10 * 1000 * 1000;
    QProcess flooder;
    PeerProcess::killWithParent(flooder);
    flooder.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(Flooder),
                                               QString::fromLatin1(pattern.toHex()), QString::number(Rate)});
    QVERIFY(flooder.waitForReadyRead(10000));
    const int port = flooder.readLine().trimmed().toInt();
    QVERIFY(port > 0);

    CMain main;
    QVERIFY(main.connectTCP(QStringLiteral("127.0.0.1"), port));
    qint64 worstGapMs = 0;
    QElapsedTimer sinceTick;
    sinceTick.start();
    QTimer heartbeat;
    heartbeat.setInterval(HeartbeatMs);
    connect(&heartbeat, &QTimer::timeout, this, [&] {
        worstGapMs = qMax(worstGapMs, sinceTick.restart());
    });
    const qint64 drainedBefore = m_drained.load();
    heartbeat.start();
    QElapsedTimer run;
    run.start();
    QTest::qWait(3000);
    heartbeat.stop();
    const qint64 elapsed = run.elapsed();
    main.disconnect();
    flooder.kill();
    flooder.waitForFinished();

    // Stdout: stderr is the slow terminal.
    std::printf("%s: heartbeat worst gap %lld ms; log written %lld bytes in %lld ms\n",
                QTest::currentDataTag(), worstGapMs, m_drained.load() - drainedBefore, elapsed);
    std::fflush(stdout);
    QVERIFY2(worstGapMs < HeartbeatBoundMs, qPrintable(QString::number(worstGapMs)));
}

QTEST_MAIN(TestLinkFlood)
#include "tst_linkflood.moc"
