// The GUI thread never waits on the network: a 10 ms timer on the GUI thread
// keeps ticking while the video item opens a silent UDP port, an RTSP server
// that never answers and a refused port, and through five reconnect
// attempts; destroying the item during an attempt ends at once.
#include "GuiHeartbeat.h"
#include "LogCapture.h"
#include "RefusingPort.h"
#include "SilentServer.h"
#include "UdpTsSender.h"
#include "VideoRenderer.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Beyond this a key press would visibly lag; scheduling on a busy shared
// machine stays well below it.
constexpr qint64 kGapLimitMs = 50;

// The source a row names: a silent UDP port ("udp"), an RTSP server that
// never answers ("silent-rtsp", started on `silent`; empty if it cannot
// start) or a refused port ("refused").
QString sourceOfKind(const QString &kind, SilentServer &silent)
{
    if (kind == QLatin1String("udp"))
        return UdpTsSender::receiverUrl(UdpTsSender::freeUdpPort());
    if (kind == QLatin1String("silent-rtsp"))
        return silent.start() ? silent.rtspUrl() : QString();
    return RefusingPort::rtspUrl();
}

} // namespace

class tst_VideoHeartbeat : public QObject
{
    Q_OBJECT

private slots:
    // After QtTest has installed its own handler.
    void initTestCase() { m_log = std::make_unique<LogCapture>(); }
    void init() { LogCapture::clear(); }
    void openingNeverStallsTheGuiThread_data();
    void openingNeverStallsTheGuiThread();
    void fiveReconnectAttempts();
    void destroyingDuringAnAttemptEndsAtOnce_data();
    void destroyingDuringAnAttemptEndsAtOnce();

private:
    std::unique_ptr<LogCapture> m_log;
};

void tst_VideoHeartbeat::openingNeverStallsTheGuiThread_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("silent UDP port") << "udp";
    QTest::newRow("RTSP server that never answers") << "silent-rtsp";
    QTest::newRow("refused port") << "refused";
}

void tst_VideoHeartbeat::openingNeverStallsTheGuiThread()
{
    QFETCH(QString, kind);
    SilentServer silent;
    const QString source = sourceOfKind(kind, silent);
    QVERIFY(!source.isEmpty());

    VideoRenderer item;
    item.setReconnectInterval(1000);
    item.setMaxReconnectAttempts(100);
    item.setRtspTransport(QStringLiteral("tcp"));
    item.setSource(source);
    GuiHeartbeat heartbeat;
    heartbeat.start();
    QElapsedTimer playTook;
    playTook.start();
    item.play();
    const qint64 playMs = playTook.elapsed();
    QCOMPARE(item.status(), QStringLiteral("正在连接..."));
    QTest::qWait(4000);
    qInfo().noquote() << kind << ": play() returned after" << playMs
                      << "ms; longest GUI gap" << heartbeat.longestGapMs() << "ms; status"
                      << item.status();
    QVERIFY2(heartbeat.longestGapMs() < kGapLimitMs, qPrintable(QString::number(heartbeat.longestGapMs())));
    item.stop();
}

void tst_VideoHeartbeat::fiveReconnectAttempts()
{
    SilentServer silent; // each attempt's open waits out its 0.5 s time-out
    QVERIFY(silent.start());
    VideoRenderer item;
    item.setReconnectInterval(1000);
    item.setMaxReconnectAttempts(100);
    item.setRtspTransport(QStringLiteral("tcp"));
    item.setSource(silent.rtspUrl());
    GuiHeartbeat heartbeat;
    heartbeat.start();
    item.reconnect();
    QTRY_VERIFY_WITH_TIMEOUT(
        LogCapture::count(QStringLiteral("[VideoRenderer] 重连失败，尝试次数:")) >= 5, 30000);
    qInfo().noquote() << "five reconnect attempts: longest GUI gap" << heartbeat.longestGapMs()
                      << "ms";
    QVERIFY2(heartbeat.longestGapMs() < kGapLimitMs, qPrintable(QString::number(heartbeat.longestGapMs())));
    QCOMPARE(item.status().left(5), QStringLiteral("重连失败，"));
    item.stop();
}

void tst_VideoHeartbeat::destroyingDuringAnAttemptEndsAtOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("silent UDP port") << "udp";
    QTest::newRow("RTSP server that never answers") << "silent-rtsp";
}

// Closing the window destroys the item; the process can end only after the
// player's decode thread has. It gives up the open at once.
void tst_VideoHeartbeat::destroyingDuringAnAttemptEndsAtOnce()
{
    QFETCH(QString, kind);
    SilentServer silent;
    const QString source = sourceOfKind(kind, silent);
    QVERIFY(!source.isEmpty());
    auto *item = new VideoRenderer;
    item->setRtspTransport(QStringLiteral("tcp"));
    item->setTimeout(30000000); // the open would otherwise go on for 30 s
    item->setSource(source);
    item->reconnect();
    QTRY_COMPARE(LogCapture::count(QStringLiteral("[ReconnectWorker] 尝试打开:")), 1);
    QTest::qWait(200); // inside the open
    QElapsedTimer took;
    took.start();
    delete item;
    const qint64 ms = took.elapsed();
    qInfo().noquote() << kind << ": destroying the item during an attempt took" << ms << "ms";
    QVERIFY2(ms < 5000, qPrintable(QString::number(ms)));
}

QTEST_MAIN(tst_VideoHeartbeat)
#include "tst_videoheartbeat.moc"
