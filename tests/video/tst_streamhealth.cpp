// The stream-health readout of the video item against a real sender: the
// rates it reads, and the frozen-picture warning when the sender is paused
// (SIGSTOP) and resumed, while the stream should be playing, and not while
// the item is paused.
#include "StreamHealth.h"
#include "UdpTsSender.h"
#include "VideoRenderer.h"

#include <QSignalSpy>
#include <QtTest>

class tst_StreamHealth : public QObject
{
    Q_OBJECT

private slots:
    void frozenSeconds_data();
    void frozenSeconds();
    void readsALiveStream();
    void frozenWhileTheSenderIsStopped();
    void notFrozenWhilePaused();
};

void tst_StreamHealth::frozenSeconds_data()
{
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("everShown");
    QTest::addColumn<qint64>("ageMs");
    QTest::addColumn<int>("expected");
    QTest::newRow("fresh picture") << true << true << qint64(40) << 0;
    QTest::newRow("just under a second") << true << true << qint64(999) << 0;
    QTest::newRow("one second") << true << true << qint64(1000) << 1;
    QTest::newRow("two and a half") << true << true << qint64(2500) << 2;
    QTest::newRow("not playing") << false << true << qint64(5000) << 0;
    QTest::newRow("no picture yet") << true << false << qint64(5000) << 0;
}

void tst_StreamHealth::frozenSeconds()
{
    QFETCH(bool, active);
    QFETCH(bool, everShown);
    QFETCH(qint64, ageMs);
    QFETCH(int, expected);
    QCOMPARE(StreamHealth::frozenSecondsFor(active, everShown, ageMs), expected);
}

void tst_StreamHealth::readsALiveStream()
{
    const quint16 port = UdpTsSender::freeUdpPort();
    UdpTsSender sender(port);
    QVERIFY(sender.start());
    VideoRenderer item;
    StreamHealth *health = item.health();
    QCOMPARE(health->sampleInterval(), 0);
    item.setSource(UdpTsSender::receiverUrl(port));
    item.play();
    QCOMPARE(health->sampleInterval(), StreamHealth::kSampleIntervalMs);
    QTRY_VERIFY_WITH_TIMEOUT(item.health()->picturesShown() > 0, 20000);
    QTest::qWait(2000);
    // The sender makes 25 pictures a second of 640x360 H.264.
    QVERIFY2(health->receivedFps() > 18 && health->receivedFps() < 32, qPrintable(QString::number(health->receivedFps())));
    QVERIFY2(health->shownFps() > 18 && health->shownFps() < 32, qPrintable(QString::number(health->shownFps())));
    QVERIFY(health->bitrateKbps() > 10);
    QVERIFY(health->decodeMs() > 0 && health->decodeMs() < 40);
    QCOMPARE(health->width(), 640);
    QCOMPARE(health->height(), 360);
    QCOMPARE(health->codec(), QStringLiteral("h264"));
    QVERIFY(health->pictureAgeMs() >= 0 && health->pictureAgeMs() < 500);
    QVERIFY(!health->isFrozen());
}

void tst_StreamHealth::frozenWhileTheSenderIsStopped()
{
    const quint16 port = UdpTsSender::freeUdpPort();
    UdpTsSender sender(port);
    QVERIFY(sender.start());
    VideoRenderer item;
    StreamHealth *health = item.health();
    QSignalSpy frozen(health, &StreamHealth::frozenChanged);
    QSignalSpy lost(&item, &VideoRenderer::connectionLost);
    item.setSource(UdpTsSender::receiverUrl(port));
    item.play();
    QTRY_VERIFY_WITH_TIMEOUT(item.health()->picturesShown() > 0, 20000);
    QTest::qWait(500);
    QCOMPARE(frozen.size(), 0);

    QVERIFY(sender.suspend());
    QTRY_VERIFY_WITH_TIMEOUT(health->isFrozen(), 3000);
    QCOMPARE(health->frozenSeconds(), 1);
    QVERIFY(item.health()->picturesShown() > 0); // the last picture stays under the warning
    QTRY_COMPARE_WITH_TIMEOUT(health->frozenSeconds(), 2, 2000);
    QVERIFY(sender.resume());
    QTRY_VERIFY_WITH_TIMEOUT(!health->isFrozen(), 3000);
    QCOMPARE(health->frozenSeconds(), 0);
    // Frozen before the loss report: the warning comes first.
    QCOMPARE(lost.size(), 0);
}

void tst_StreamHealth::notFrozenWhilePaused()
{
    const quint16 port = UdpTsSender::freeUdpPort();
    UdpTsSender sender(port);
    QVERIFY(sender.start());
    VideoRenderer item;
    item.setSource(UdpTsSender::receiverUrl(port));
    item.play();
    QTRY_VERIFY_WITH_TIMEOUT(item.health()->picturesShown() > 0, 20000);
    item.pause();
    QCOMPARE(item.health()->sampleInterval(), 0);
    QTest::qWait(1500);
    QVERIFY(!item.health()->isFrozen());
}

QTEST_MAIN(tst_StreamHealth)
#include "tst_streamhealth.moc"
