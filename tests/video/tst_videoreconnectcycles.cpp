// Many loss and recovery cycles in a row: the UDP sender is killed while
// the item plays and restarted once the reconnect attempt is under way. Run under AddressSanitizer too; nothing
// may crash or leak, and threads and attempt objects must not pile up.
#include "DelayedUdpSender.h"
#include "LogCapture.h"
#include "UdpTsSender.h"
#include "VideoRenderer.h"

#include <QFile>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

namespace {

int processThreads()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("Threads:"))
            return line.mid(8).trimmed().toInt();
    return -1;
}

} // namespace

class tst_VideoReconnectCycles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_log = std::make_unique<LogCapture>(); }
    void twentyCycles();

private:
    std::unique_ptr<LogCapture> m_log;
};

void tst_VideoReconnectCycles::twentyCycles()
{
    const int cycles = qEnvironmentVariableIntValue("PODSCOPE_RECONNECT_CYCLES") > 0
                           ? qEnvironmentVariableIntValue("PODSCOPE_RECONNECT_CYCLES")
                           : 20;
    const quint16 port = UdpTsSender::freeUdpPort();
    UdpTsSender::Options o;
    o.width = 320;
    o.height = 180;
    DelayedUdpSender sender(port, o);
    QVERIFY(sender.start(0));

    VideoRenderer item;
    item.setReconnectInterval(1000);
    item.setMaxReconnectAttempts(100);
    item.setSource(UdpTsSender::receiverUrl(port));
    QSignalSpy lost(&item, &VideoRenderer::connectionLost);
    QSignalSpy frames(&item, &VideoRenderer::connectionRestored);
    item.play();
    QTRY_COMPARE_WITH_TIMEOUT(item.status(), QStringLiteral("播放中"), 10000);
    QTest::qWait(500);
    const int baseline = processThreads();
    int highest = baseline;

    for (int i = 1; i <= cycles; ++i) {
        sender.stop();
        QTRY_COMPARE_WITH_TIMEOUT(lost.count(), i, 10000);
        QVERIFY(item.status().startsWith(QStringLiteral("连接中断")));
        // Back only once the attempt is under way: each cycle goes through
        // a reconnect attempt.
        QVERIFY(sender.start(1500));
        QTRY_COMPARE_WITH_TIMEOUT(item.status(), QStringLiteral("播放中"), 30000);
        QCOMPARE(LogCapture::count(QStringLiteral("[VideoRenderer] 重连成功")), i);
        QVERIFY(!item.isReconnecting());
        // Let the attempt end and its objects go.
        QTRY_VERIFY_WITH_TIMEOUT(item.findChildren<QThread *>().isEmpty(), 5000);
        highest = qMax(highest, processThreads());
        qInfo() << "cycle" << i << "threads" << processThreads();
    }
    QCOMPARE(lost.count(), cycles);
    QCOMPARE(LogCapture::count(QStringLiteral("[VideoRenderer] 强制终止重连线程")), 0);
    // Pool threads may come and go; threads must not accumulate with the attempts.
    QVERIFY2(highest <= baseline + 3,
             qPrintable(QStringLiteral("baseline %1, highest %2").arg(baseline).arg(highest)));
    item.stop();
}

QTEST_MAIN(tst_VideoReconnectCycles)
#include "tst_videoreconnectcycles.moc"
