// VideoRenderer in a real window and against real peers: painting, status
// texts, error filtering, loss and reconnection, cancelling attempts.
#include "DelayedUdpSender.h"
#include "FFmpegPlayer.h"
#include "LogCapture.h"
#include "RefusingPort.h"
#include "RtspServer.h"
#include "SilentServer.h"
#include "UdpTsSender.h"
#include "QuickBackend.h"
#include "VideoRenderer.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

#include <memory>

namespace {

// A picture of one colour with a white frame one pixel wide, so the edges
// of the drawn area are visible.
QImage testPicture(int w, int h, QColor fill)
{
    QImage img(w, h, QImage::Format_RGBA8888);
    img.fill(fill);
    return img;
}

bool near(QColor a, QColor b, int tol = 6)
{
    return qAbs(a.red() - b.red()) <= tol && qAbs(a.green() - b.green()) <= tol
           && qAbs(a.blue() - b.blue()) <= tol;
}

// Number of bright (text) pixels in a band of rows.
int brightPixels(const QImage &img, int y0, int y1, int x0 = 0, int x1 = -1)
{
    if (x1 < 0)
        x1 = img.width();
    int n = 0;
    for (int y = qMax(0, y0); y < qMin(img.height(), y1); ++y)
        for (int x = x0; x < x1; ++x)
            if (qGray(img.pixel(x, y)) > 200)
                ++n;
    return n;
}

// Records every status text the item passes through.
struct StatusLog
{
    explicit StatusLog(VideoRenderer *item)
    {
        QObject::connect(item, &VideoRenderer::statusChanged, item,
                         [this, item] { texts << item->status(); });
    }
    QStringList texts;
};

} // namespace

class tst_VideoRenderer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { LogCapture::clear(); }

    void painting();
    void properties();
    void errorFilter_data();
    void errorFilter();
    void playWithEmptySource();
    void openFailureWithoutReconnect();
    void firstFailureRetriesUntilTheMaximum();
    void lossAndRecovery();
    void rtspLossAndRecovery();
    void aLeftoverPictureIsNoRecovery();
    void lossWithoutAutoReconnect();
    void stopCancelsAPendingRetry();
    void stopCancelsARunningAttempt();
    void stoppedPaintsLikeNeverPlayed();
    void gpuAndCpuColourAgree_data();
    void gpuAndCpuColourAgree();
    void stopWhileTheWorkerWaitsForTheGuiThread();
    void reconnectWithEmptySourceEndsTheWait();
    void silentUdpSourceIsNoShownError();
    void anAttemptLeavesTheTimeoutAlone();
    void logLinesCarryNoQuotes();
    void softwareRenderers_data();
    void softwareRenderers();
    void repaintWithoutTheIdleWait();

private:
    void grab(QQuickWindow &w, QImage *out);
    std::unique_ptr<LogCapture> m_log;
};

void tst_VideoRenderer::initTestCase()
{
    m_log = std::make_unique<LogCapture>();
}

void tst_VideoRenderer::grab(QQuickWindow &w, QImage *out)
{
    QTest::qWait(50);
    *out = w.grabWindow().convertToFormat(QImage::Format_RGB32);
}

void tst_VideoRenderer::painting()
{
    QQuickWindow window;
    window.resize(400, 400);
    auto *item = new VideoRenderer(window.contentItem());
    item->setSize(QSizeF(400, 400));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // No picture: black with the status centred, no retry line.
    QImage img;
    grab(window, &img);
    QCOMPARE(img.size(), QSize(400, 400));
    QVERIFY(near(img.pixelColor(10, 10), Qt::black));
    QVERIFY(brightPixels(img, 185, 215) > 20);   // "就绪"
    QCOMPARE(brightPixels(img, 360, 400), 0);

    // A 16:9 picture in a square item: full width, bars above and below.
    const QColor red(220, 30, 30);
    QSignalSpy restored(item, &VideoRenderer::connectionRestored);
    QVERIFY(QMetaObject::invokeMethod(item, "onFrameReady", Q_ARG(QImage, testPicture(640, 360, red))));
    QCOMPARE(item->status(), QStringLiteral("播放中"));
    QCOMPARE(restored.count(), 0); // nothing was lost
    grab(window, &img);
    img.save(QStringLiteral("/tmp/video_paint_playing.png"));
    // Drawn rows: 400 / (16/9) = 225 high, from 87.5 to 312.5.
    QVERIFY(near(img.pixelColor(200, 80), Qt::black));
    QVERIFY(near(img.pixelColor(200, 320), Qt::black));
    QVERIFY(near(img.pixelColor(200, 95), red));
    QVERIFY(near(img.pixelColor(2, 200), red));
    QVERIFY(near(img.pixelColor(397, 305), red));
    QCOMPARE(brightPixels(img, 0, 400), 0); // no overlay text while playing

    // The same picture again only repaints.
    QVERIFY(QMetaObject::invokeMethod(item, "onFrameReady", Q_ARG(QImage, testPicture(640, 360, red))));
    QCOMPARE(restored.count(), 0);

    // Any other status darkens the picture (black at alpha 150) and shows it.
    QVERIFY(QMetaObject::invokeMethod(item, "onErrorOccurred",
                                      Q_ARG(FFmpegPlayer::Error, FFmpegPlayer::Error::NoVideoStream),
                                      Q_ARG(QString, QStringLiteral("未找到视频流"))));
    QCOMPARE(item->status(), QStringLiteral("错误: 未找到视频流"));
    grab(window, &img);
    const QColor dark(red.red() * 105 / 255, red.green() * 105 / 255, red.blue() * 105 / 255);
    QVERIFY2(near(img.pixelColor(20, 100), dark),
             qPrintable(img.pixelColor(20, 100).name()));
    QVERIFY(near(img.pixelColor(200, 80), Qt::black));
    QVERIFY(brightPixels(img, 185, 215) > 20);
    QCOMPARE(brightPixels(img, 290, 313), 0); // no retry line yet

    // A failed attempt sets the counter: the retry line sits at the bottom
    // of the picture.
    item->setReconnectInterval(60000);
    QVERIFY(QMetaObject::invokeMethod(item, "onReconnectFailed"));
    QCOMPARE(item->reconnectAttempts(), 1);
    QCOMPARE(item->status(), QStringLiteral("重连失败，60秒后重试... (1/10)"));
    grab(window, &img);
    img.save(QStringLiteral("/tmp/video_paint_retry.png"));
    QVERIFY(brightPixels(img, 290, 313) > 10);
    QCOMPARE(brightPixels(img, 313, 400), 0);
    item->stop();

    // A 4:3 picture in a wide item: full height, bars left and right.
    {
        QQuickWindow wide;
        wide.resize(400, 200);
        auto *wideItem = new VideoRenderer(wide.contentItem());
        wideItem->setSize(QSizeF(400, 200));
        wide.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wide));
        QVERIFY(QMetaObject::invokeMethod(wideItem, "onFrameReady",
                                          Q_ARG(QImage, testPicture(320, 240, Qt::green))));
        QImage w;
        grab(wide, &w);
        // Drawn columns: 200 * 4/3 = 266.7 wide, from 66.7 to 333.3.
        QCOMPARE(w.size(), QSize(400, 200));
        QVERIFY(near(w.pixelColor(60, 100), Qt::black));
        QVERIFY(near(w.pixelColor(340, 100), Qt::black));
        QVERIFY2(near(w.pixelColor(70, 100), Qt::green), qPrintable(w.pixelColor(70, 100).name()));
        QVERIFY(near(w.pixelColor(200, 2), Qt::green));
    }

    // No picture, a counter: the retry line at the bottom of the item.
    QVERIFY(QMetaObject::invokeMethod(item, "onReconnectFailed"));
    grab(window, &img);
    img.save(QStringLiteral("/tmp/video_paint_noframe_retry.png"));
    QVERIFY(brightPixels(img, 370, 400) > 10);
    QVERIFY(brightPixels(img, 185, 215) > 10);
    item->stop();
}

void tst_VideoRenderer::properties()
{
    VideoRenderer item;
    QCOMPARE(item.status(), QStringLiteral("就绪"));
    QVERIFY(item.autoReconnect());
    QCOMPARE(item.reconnectInterval(), 5000);
    QCOMPARE(item.maxReconnectAttempts(), 10);
    QVERIFY(!item.isPlaying());
    QVERIFY(!item.isReconnecting());

    QSignalSpy interval(&item, &VideoRenderer::reconnectIntervalChanged);
    QSignalSpy maximum(&item, &VideoRenderer::maxReconnectAttemptsChanged);
    QSignalSpy source(&item, &VideoRenderer::sourceChanged);
    item.setReconnectInterval(999);
    item.setReconnectInterval(5000);
    QCOMPARE(item.reconnectInterval(), 5000);
    QCOMPARE(interval.count(), 0);
    item.setReconnectInterval(1500);
    QCOMPARE(interval.count(), 1);
    item.setMaxReconnectAttempts(0);
    item.setMaxReconnectAttempts(10);
    QCOMPARE(maximum.count(), 0);
    item.setMaxReconnectAttempts(1);
    QCOMPARE(item.maxReconnectAttempts(), 1);
    QCOMPARE(maximum.count(), 1);
    item.setSource(QStringLiteral("rtsp://user:secret@127.0.0.1/x"));
    item.setSource(QStringLiteral("rtsp://user:secret@127.0.0.1/x"));
    QCOMPARE(source.count(), 1);
    // The password never reaches the log.
    QCOMPARE(LogCapture::count(QStringLiteral("secret")), 0);
    QCOMPARE(LogCapture::count(QStringLiteral("[VideoRenderer] 视频源已设置:")), 1);
}

// The item decides by the player's error kind; the texts are only shown.
void tst_VideoRenderer::errorFilter_data()
{
    using E = FFmpegPlayer::Error;
    QTest::addColumn<FFmpegPlayer::Error>("kind");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("status");   // empty: not shown
    const QString fifty = QString(50, QLatin1Char('x'));
    const QString fiftyOne = QString(51, QLatin1Char('y'));
    QTest::newRow("50 characters") << E::NoVideoStream << fifty << QStringLiteral("错误: ") + fifty;
    QTest::newRow("51 characters") << E::NoVideoStream << fiftyOne
                                   << QStringLiteral("错误: ") + QString(47, QLatin1Char('y')) + "...";
    // A silent source: reconnection deals with it, the status keeps its retry text.
    QTest::newRow("stream info") << E::StreamInfo << "无法获取流信息" << "";
    QTest::newRow("no video") << E::NoVideoStream << "未找到视频流" << "错误: 未找到视频流";
    QTest::newRow("not initialised") << E::NotInitialized << "播放器未初始化" << "错误: 播放器未初始化";
    QTest::newRow("unsupported decoder") << E::UnsupportedDecoder << "不支持的解码器" << "错误: 不支持的解码器";
    QTest::newRow("copy parameters") << E::CopyParameters << "无法复制编解码器参数" << "错误: 无法复制编解码器参数";
    QTest::newRow("open video") << E::OpenStream << "无法打开视频流: Connection refused" << "";
    QTest::newRow("open udp") << E::OpenUdp << "无法打开UDP流: Invalid data" << "";
    QTest::newRow("open decoder") << E::OpenDecoder << "无法打开解码器: x" << "";
    QTest::newRow("empty") << E::NoVideoStream << "" << "";
}

void tst_VideoRenderer::errorFilter()
{
    QFETCH(FFmpegPlayer::Error, kind);
    QFETCH(QString, error);
    QFETCH(QString, status);
    VideoRenderer item;
    QSignalSpy errors(&item, &VideoRenderer::errorOccurred);
    QVERIFY(QMetaObject::invokeMethod(&item, "onErrorOccurred", Q_ARG(FFmpegPlayer::Error, kind),
                                      Q_ARG(QString, error)));
    if (status.isEmpty()) {
        QCOMPARE(item.status(), QStringLiteral("就绪"));
        QCOMPARE(errors.count(), 0);
    } else {
        QCOMPARE(item.status(), status);
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0).at(0).toString(), error); // re-emitted in full
    }
}

void tst_VideoRenderer::playWithEmptySource()
{
    VideoRenderer item;
    QSignalSpy errors(&item, &VideoRenderer::errorOccurred);
    item.play();
    QCOMPARE(item.status(), QStringLiteral("错误: 未设置视频源"));
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("未设置视频源"));
    item.reconnect();
    QCOMPARE(item.status(), QStringLiteral("错误: 未设置视频源"));
    QCOMPARE(errors.count(), 1);
    QVERIFY(!item.isReconnecting());
}

void tst_VideoRenderer::openFailureWithoutReconnect()
{
    VideoRenderer item;
    item.setAutoReconnect(false);
    item.setSource(RefusingPort::rtspUrl());
    QSignalSpy errors(&item, &VideoRenderer::errorOccurred);
    StatusLog log(&item);
    item.play();
    QCOMPARE(item.status(), QStringLiteral("正在连接...")); // play() never waits for the open
    QTRY_COMPARE(item.status(), QStringLiteral("连接失败"));
    QTest::qWait(300); // the player's queued error arrives and is filtered
    QCOMPARE(log.texts, QStringList({"正在连接...", "连接失败"}));
    QCOMPARE(errors.count(), 0);
    QVERIFY(!item.isReconnecting());
}

// With maximum 2: the failed first connection counts as attempt 1, so one
// reopen attempt follows, then the item gives up once.
void tst_VideoRenderer::firstFailureRetriesUntilTheMaximum()
{
    VideoRenderer item;
    item.setReconnectInterval(1000);
    item.setMaxReconnectAttempts(2);
    item.setSource(RefusingPort::rtspUrl());
    QSignalSpy errors(&item, &VideoRenderer::errorOccurred);
    QSignalSpy lost(&item, &VideoRenderer::connectionLost);
    StatusLog log(&item);
    item.play();
    const QString slow = QStringLiteral("重连失败，已达最大重试次数，30秒后再试...");
    QTRY_VERIFY(item.isReconnecting());
    QCOMPARE(item.state(), VideoRenderer::State::Reconnecting);
    QTRY_COMPARE_WITH_TIMEOUT(item.status(), slow, 10000);
    QCOMPARE(log.texts, QStringList({"正在连接...", "连接失败", "连接失败，1秒后重试...",
                                     "重连中... (2/2)", slow}));
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("重连失败，已达最大重试次数"));
    QCOMPARE(lost.count(), 0);
    // The attempts go on, slowly, and say so.
    QVERIFY(item.isReconnecting());
    QCOMPARE(item.state(), VideoRenderer::State::RetryingSlowly);
    QCOMPARE(item.pendingRetryInterval(), VideoRenderer::kSlowRetryMs);
    QCOMPARE(item.pendingRetryInterval(), 30000);
    QCOMPARE(item.shownAttempt(), 2);

    // Manual reconnection with maximum 2 makes two attempts, 1/2 and 2/2.
    log.texts.clear();
    item.reconnect();
    QTRY_COMPARE_WITH_TIMEOUT(item.status(), slow, 10000);
    QCOMPARE(log.texts, QStringList({"重连中... (1/2)", "重连失败，1秒后重试... (1/2)",
                                     "重连中... (2/2)", slow}));
    QCOMPARE(errors.count(), 2);

    // play() (what applying the same address does) starts again at once.
    item.play();
    QCOMPARE(item.status(), QStringLiteral("正在连接..."));
    QCOMPARE(item.state(), VideoRenderer::State::Connecting);
    QCOMPARE(item.shownAttempt(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(item.status(), QStringLiteral("连接失败，1秒后重试..."), 5000);
    item.stop();
    QCOMPARE(item.pendingRetryInterval(), -1);
    QCOMPARE(LogCapture::count(QStringLiteral("[VideoRenderer] 强制终止重连线程")), 0);
}

// The sender is killed while playing and comes back only after the first
// attempt has begun, so the item goes the whole way: loss, wait, attempt,
// success, playing.
void tst_VideoRenderer::lossAndRecovery()
{
    const quint16 port = UdpTsSender::freeUdpPort();
    DelayedUdpSender sender(port, UdpTsSender::Options());
    QVERIFY(sender.start(0));
    VideoRenderer item;
    item.setReconnectInterval(1000);
    item.setMaxReconnectAttempts(100);
    item.setSource(UdpTsSender::receiverUrl(port));
    QSignalSpy lost(&item, &VideoRenderer::connectionLost);
    QSignalSpy restored(&item, &VideoRenderer::connectionRestored);
    StatusLog log(&item);
    item.play();
    QTRY_COMPARE_WITH_TIMEOUT(item.status(), QStringLiteral("播放中"), 10000);
    QTRY_VERIFY(item.isPlaying());

    sender.stop(); // the cable is pulled
    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, 8000);
    QCOMPARE(item.status(), QStringLiteral("连接中断，1秒后重连..."));
    QVERIFY(item.isReconnecting());
    QVERIFY(sender.start(1500));
    // The repeated last picture does not count as a restored stream.
    QTest::qWait(300);
    QCOMPARE(item.status(), QStringLiteral("连接中断，1秒后重连..."));

    restored.clear();
    QTRY_COMPARE_WITH_TIMEOUT(item.status(), QStringLiteral("播放中"), 30000);
    const int attemptAt = log.texts.indexOf(QStringLiteral("重连中... (2/100)"));
    QVERIFY2(attemptAt > 0, qPrintable(log.texts.join(QLatin1Char('|'))));
    QCOMPARE(log.texts.mid(attemptAt - 1),
             QStringList({"连接中断，1秒后重连...", "重连中... (2/100)", "重连成功", "播放中"}));
    QCOMPARE(restored.count(), 1); // once, though both the success and the restart follow
    QVERIFY(!item.isReconnecting());
    QCOMPARE(lost.count(), 1);
    QCOMPARE(item.reconnectAttempts(), 0);
    QTRY_VERIFY(item.isPlaying());
    item.stop();
    QCOMPARE(item.status(), QStringLiteral("已停止"));
}

// The RTSP server dies while the item plays and comes back on the same
// address after a failed attempt: one loss, then playing again with fresh
// pictures.
void tst_VideoRenderer::rtspLossAndRecovery()
{
    RtspServer first;
    QVERIFY2(first.start(), qPrintable(first.errorString()));
    RtspServer::Options o;
    o.port = first.port();
    RtspServer second(o);

    VideoRenderer item;
    item.setReconnectInterval(1000);
    item.setMaxReconnectAttempts(100);
    item.setSource(first.url());
    auto *player = item.findChild<FFmpegPlayer *>();
    QVERIFY(player);
    QSignalSpy frames(player, &FFmpegPlayer::frameReady);
    QSignalSpy lost(&item, &VideoRenderer::connectionLost);
    QSignalSpy restored(&item, &VideoRenderer::connectionRestored);
    StatusLog log(&item);
    item.play();
    QTRY_COMPARE_WITH_TIMEOUT(item.status(), QStringLiteral("播放中"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() > 0, 10000);

    first.stop(); // the camera goes away
    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, 8000);
    QCOMPARE(item.status(), QStringLiteral("连接中断，1秒后重连..."));
    QVERIFY(item.isReconnecting());
    // While it is down the attempts fail and are counted.
    QTRY_VERIFY_WITH_TIMEOUT(
        log.texts.contains(QStringLiteral("重连失败，1秒后重试... (2/100)")), 10000);

    QVERIFY2(second.start(), qPrintable(second.errorString()));
    QCOMPARE(second.url(), item.source()); // the same address again
    restored.clear();
    QTRY_COMPARE_WITH_TIMEOUT(item.status(), QStringLiteral("播放中"), 30000);
    QCOMPARE(log.texts.mid(log.texts.size() - 2),
             QStringList({"重连成功", "播放中"}));
    QVERIFY2(log.texts.at(log.texts.size() - 3).startsWith(QStringLiteral("重连中... (")),
             qPrintable(log.texts.join(QLatin1Char('|'))));
    QCOMPARE(restored.count(), 1);
    QCOMPARE(lost.count(), 1);
    QVERIFY(!item.isReconnecting());
    frames.clear();
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() > 5, 10000);
    QCOMPARE(frames.last().at(0).value<QImage>().size(), QSize(640, 360));
    QCOMPARE(lost.count(), 1);
    item.stop();
    QCOMPARE(item.status(), QStringLiteral("已停止"));
}

// A picture decoded just before the loss may reach the item only after the
// loss was handled. It is no sign of a stream that is back: the retry stays
// scheduled and runs, instead of a dead stream showing "播放中".
void tst_VideoRenderer::aLeftoverPictureIsNoRecovery()
{
    const quint16 port = UdpTsSender::freeUdpPort();
    UdpTsSender::Options o;
    o.width = 320;
    o.height = 180;
    UdpTsSender sender(port, o);
    QVERIFY(sender.start());
    VideoRenderer item;
    item.setReconnectInterval(1000);
    item.setMaxReconnectAttempts(100);
    item.setSource(UdpTsSender::receiverUrl(port));
    auto *player = item.findChild<FFmpegPlayer *>();
    QVERIFY(player);
    QSignalSpy frames(player, &FFmpegPlayer::frameReady);
    QSignalSpy lost(&item, &VideoRenderer::connectionLost);
    StatusLog log(&item);
    item.play();
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() > 0, 10000);

    QVERIFY(sender.suspend());
    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, 8000);
    QSignalSpy restored(&item, &VideoRenderer::connectionRestored);
    QVERIFY(QMetaObject::invokeMethod(&item, "onFrameReady",
                                      Q_ARG(QImage, testPicture(320, 180, Qt::blue))));
    QCOMPARE(item.status(), QStringLiteral("连接中断，1秒后重连..."));
    QVERIFY(item.isReconnecting());
    QCOMPARE(restored.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(item.status(), QStringLiteral("重连中... (2/100)"), 3000);
    QVERIFY(sender.resume());
    QTRY_COMPARE_WITH_TIMEOUT(item.status(), QStringLiteral("播放中"), 20000);
    QCOMPARE(log.texts.mid(log.texts.size() - 4),
             QStringList({"连接中断，1秒后重连...", "重连中... (2/100)", "重连成功", "播放中"}));
    item.stop();
}

void tst_VideoRenderer::lossWithoutAutoReconnect()
{
    const quint16 port = UdpTsSender::freeUdpPort();
    UdpTsSender sender(port);
    QVERIFY(sender.start());
    VideoRenderer item;
    item.setAutoReconnect(false);
    item.setSource(UdpTsSender::receiverUrl(port));
    QSignalSpy lost(&item, &VideoRenderer::connectionLost);
    QSignalSpy restored(&item, &VideoRenderer::connectionRestored);
    item.play();
    QTRY_VERIFY(item.isPlaying());
    QTRY_COMPARE_WITH_TIMEOUT(item.status(), QStringLiteral("播放中"), 5000);
    QCOMPARE(restored.count(), 0); // a first start restores nothing
    QTest::qWait(300);
    sender.stop();
    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, 8000);
    restored.clear();
    QTest::qWait(1500);
    QCOMPARE(item.status(), QStringLiteral("连接中断"));
    QCOMPARE(item.state(), VideoRenderer::State::Failed);
    QCOMPARE(restored.count(), 0);
    QVERIFY(!item.isReconnecting());
    QCOMPARE(LogCapture::count(QStringLiteral("[VideoRenderer] performReconnect")), 0);
    item.stop();
}

void tst_VideoRenderer::stopCancelsAPendingRetry()
{
    VideoRenderer item;
    item.setReconnectInterval(1000);
    item.setSource(RefusingPort::rtspUrl());
    item.play();
    QTRY_COMPARE(item.status(), QStringLiteral("连接失败，1秒后重试..."));
    item.stop();
    QTest::qWait(1500);
    QCOMPARE(item.status(), QStringLiteral("已停止"));
    QCOMPARE(LogCapture::count(QStringLiteral("[VideoRenderer] performReconnect")), 0);
}

// A silent RTSP server keeps the attempt's open busy for its 0.5 s time-out;
// stop() during the attempt's settling pause cancels it: it never opens and
// its outcome never arrives. A later attempt runs normally.
// After stop() nothing of the stream before it shows: not its picture, not
// its retry count. The item paints what a never-played item paints once
// stopped.
void tst_VideoRenderer::stoppedPaintsLikeNeverPlayed()
{
    QQuickWindow played;
    QQuickWindow fresh;
    VideoRenderer *items[2];
    QQuickWindow *windows[2] = {&played, &fresh};
    for (int i = 0; i < 2; ++i) {
        windows[i]->resize(320, 240);
        items[i] = new VideoRenderer(windows[i]->contentItem());
        items[i]->setSize(QSizeF(320, 240));
        windows[i]->show();
        QVERIFY(QTest::qWaitForWindowExposed(windows[i]));
    }
    VideoRenderer *item = items[0];
    item->setReconnectInterval(60000);
    item->setSource(RefusingPort::rtspUrl());
    item->play();
    QTRY_COMPARE_WITH_TIMEOUT(item->status(), QStringLiteral("连接失败，60秒后重试..."), 5000);
    QVERIFY(QMetaObject::invokeMethod(item, "onFrameReady",
                                      Q_ARG(QImage, testPicture(320, 240, Qt::blue))));
    QVERIFY(QMetaObject::invokeMethod(item, "onReconnectFailed"));
    QCOMPARE(item->shownAttempt(), 1);
    item->stop();
    items[1]->stop();
    QCOMPARE(item->state(), VideoRenderer::State::Stopped);
    QCOMPARE(items[1]->state(), VideoRenderer::State::Stopped);
    QImage after;
    QImage never;
    grab(played, &after);
    grab(fresh, &never);
    after.save(QStringLiteral("/tmp/video_paint_stopped.png"));
    QCOMPARE(after, never);
}

// The same still picture (colour bars) from two senders, one item
// converting the colour on the GPU (OpenGL on llvmpipe here) and one on the
// CPU, shown 1:1: their screenshots agree within a small tolerance, for
// the colour standards and ranges the stream flags.
void tst_VideoRenderer::gpuAndCpuColourAgree_data()
{
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<bool>("bt709");
    QTest::addColumn<bool>("full");
    const QStringList bt709{"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709"};
    QTest::newRow("BT.601 limited, unflagged") << QStringList() << false << false;
    QTest::newRow("BT.709 limited") << bt709 << true << false;
    QTest::newRow("BT.709 full") << (bt709 + QStringList{"-color_range", "pc"}) << true << true;
    QTest::newRow("BT.601 full, JPEG format") << QStringList{"-pix_fmt", "yuvj420p"} << false << true;
}

void tst_VideoRenderer::gpuAndCpuColourAgree()
{
    QFETCH(QStringList, flags);
    QFETCH(bool, bt709);
    QFETCH(bool, full);
    if (QQuickWindow::graphicsApi() != QSGRendererInterface::OpenGL)
        QSKIP("the GPU path draws with OpenGL only");
    QQuickWindow windows[2];
    VideoRenderer *items[2];
    std::unique_ptr<UdpTsSender> senders[2];
    VideoPlanes seen;
    for (int i = 0; i < 2; ++i) {
        UdpTsSender::Options o;
        o.lavfiSource = QStringLiteral("smptehdbars=size=320x180:rate=25");
        o.muxerArgs = flags;
        const quint16 port = UdpTsSender::freeUdpPort();
        senders[i] = std::make_unique<UdpTsSender>(port, o);
        QVERIFY2(senders[i]->start(), qPrintable(senders[i]->errorString()));
        windows[i].resize(320, 180);
        items[i] = new VideoRenderer(windows[i].contentItem());
        items[i]->setSize(QSizeF(320, 180));
        items[i]->setGpuColourConversion(i == 0);
        if (i == 0) {
            // What the GPU is told about the stream's colour.
            connect(items[i]->findChild<FFmpegPlayer *>(), &FFmpegPlayer::planesReady, this,
                    [&seen](const VideoPlanes &p) { seen = p; });
        }
        items[i]->setSource(UdpTsSender::receiverUrl(port));
        windows[i].show();
        QVERIFY(QTest::qWaitForWindowExposed(&windows[i]));
        items[i]->play();
    }
    for (VideoRenderer *item : items)
        QTRY_COMPARE_WITH_TIMEOUT(item->status(), QStringLiteral("播放中"), 10000);
    QTest::qWait(300);
    QVERIFY(items[0]->convertsOnGpu());
    QVERIFY(!items[1]->convertsOnGpu());
    QVERIFY(!seen.isNull());
    QCOMPARE(seen.standard() == ColourMatrix::Standard::Bt709, bt709);
    QCOMPARE(seen.fullRange(), full);
    QImage gpu;
    QImage cpu;
    grab(windows[0], &gpu);
    grab(windows[1], &cpu);
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
    gpu.save(QStringLiteral("/tmp/video_colour_gpu_%1.png").arg(tag));
    cpu.save(QStringLiteral("/tmp/video_colour_cpu_%1.png").arg(tag));
    // Away from the bars' edges (where the two chroma upsamplings differ)
    // every channel within a few steps.
    int worst = 0;
    qint64 sum = 0;
    int counted = 0;
    for (int y = 2; y < cpu.height() - 2; ++y) {
        for (int x = 2; x < cpu.width() - 2; ++x) {
            const QRgb c = cpu.pixel(x, y);
            if (cpu.pixel(x - 2, y) != c || cpu.pixel(x + 2, y) != c || cpu.pixel(x, y - 2) != c
                || cpu.pixel(x, y + 2) != c)
                continue;
            const QRgb g = gpu.pixel(x, y);
            const int d = qMax(qAbs(qRed(c) - qRed(g)),
                               qMax(qAbs(qGreen(c) - qGreen(g)), qAbs(qBlue(c) - qBlue(g))));
            worst = qMax(worst, d);
            sum += d;
            ++counted;
        }
    }
    qInfo() << counted << "flat pixels compared, largest difference" << worst << "mean"
            << (counted ? double(sum) / counted : 0.0);
    QVERIFY(counted > cpu.width() * cpu.height() / 2);
    QVERIFY2(worst <= 4, qPrintable(QString::number(worst)));
    for (VideoRenderer *item : items)
        item->stop();
}

void tst_VideoRenderer::stopCancelsARunningAttempt()
{
    SilentServer silent;
    QVERIFY(silent.start());
    VideoRenderer item;
    item.setReconnectInterval(1000);
    item.setRtspTransport(QStringLiteral("tcp"));
    item.setSource(silent.rtspUrl());
    StatusLog log(&item);
    item.reconnect();
    QCOMPARE(item.status(), QStringLiteral("重连中... (1/10)"));
    QTRY_COMPARE(LogCapture::count(QStringLiteral("[ReconnectWorker] 开始重连")), 1);
    QTest::qWait(100);
    item.stop();
    QCOMPARE(LogCapture::count(QStringLiteral("[ReconnectWorker] 重连被取消")), 1);
    QTest::qWait(1500);
    QCOMPARE(item.status(), QStringLiteral("已停止"));
    QCOMPARE(LogCapture::count(QStringLiteral("[ReconnectWorker] 尝试打开:")), 0);
    QCOMPARE(LogCapture::count(QStringLiteral("[VideoRenderer] 重连成功")), 0);
    QCOMPARE(LogCapture::count(QStringLiteral("[VideoRenderer] 重连失败")), 0);
    QVERIFY(!item.isReconnecting());

    // The next attempt is not cancelled: it opens, fails on the time-out and
    // schedules the next retry.
    item.reconnect();
    QTRY_COMPARE_WITH_TIMEOUT(item.status(), QStringLiteral("重连失败，1秒后重试... (1/10)"), 8000);
    QCOMPARE(LogCapture::count(QStringLiteral("[ReconnectWorker] 尝试打开:")), 1);
    item.stop();
    QCOMPARE(LogCapture::count(QStringLiteral("[VideoRenderer] 强制终止重连线程")), 0);
}

// stop() during an attempt's first step (the player stopped, the 300 ms
// settling pause running) ends the attempt at once; nothing waits for it.
void tst_VideoRenderer::stopWhileTheWorkerWaitsForTheGuiThread()
{
    VideoRenderer item;
    item.setSource(RefusingPort::rtspUrl());
    item.reconnect();
    QThread::msleep(100); // the attempt is in its settling pause
    QElapsedTimer t;
    t.start();
    item.stop();
    const qint64 ms = t.elapsed();
    qInfo() << "stop() with the worker waiting took" << ms << "ms";
    QVERIFY2(ms < 1000, qPrintable(QString::number(ms)));
    QCOMPARE(LogCapture::count(QStringLiteral("[VideoRenderer] 强制终止重连线程")), 0);
    QCOMPARE(LogCapture::count(QStringLiteral("[ReconnectWorker] 重连被取消")), 1);
    QTest::qWait(500);
    QCOMPARE(item.status(), QStringLiteral("已停止"));
    QCOMPARE(LogCapture::count(QStringLiteral("[VideoRenderer] 重连失败")), 0);
}

// reconnect() with an empty source during the wait for a retry ends
// reconnection: the retry is gone, and a later loss is acted on again.
void tst_VideoRenderer::reconnectWithEmptySourceEndsTheWait()
{
    VideoRenderer item;
    item.setReconnectInterval(1000);
    item.setSource(RefusingPort::rtspUrl());
    item.play();
    QTRY_COMPARE(item.status(), QStringLiteral("连接失败，1秒后重试..."));
    QVERIFY(item.isReconnecting());
    item.setSource(QString());
    item.reconnect();
    QCOMPARE(item.status(), QStringLiteral("错误: 未设置视频源"));
    QVERIFY(!item.isReconnecting());
    QTest::qWait(1500);
    QCOMPARE(LogCapture::count(QStringLiteral("[VideoRenderer] performReconnect")), 0);
    QCOMPARE(item.status(), QStringLiteral("错误: 未设置视频源"));
}

// Nothing arrives on a silent UDP port: "无法获取流信息" is a connection
// problem like a refused port, left to reconnection, never shown or
// re-emitted.
void tst_VideoRenderer::silentUdpSourceIsNoShownError()
{
    VideoRenderer item;
    item.setReconnectInterval(1000);
    item.setSource(UdpTsSender::receiverUrl(UdpTsSender::freeUdpPort()));
    QSignalSpy errors(&item, &VideoRenderer::errorOccurred);
    StatusLog log(&item);
    item.play();
    QTRY_COMPARE_WITH_TIMEOUT(item.status(), QStringLiteral("连接失败，1秒后重试..."), 15000);
    QTest::qWait(300);
    QCOMPARE(LogCapture::count(QStringLiteral("无法获取流信息")), 1); // logged, not shown
    QCOMPARE(errors.count(), 0);
    QCOMPARE(log.texts, QStringList({"正在连接...", "连接失败", "连接失败，1秒后重试..."}));
    item.stop();
}

// An attempt opens with its own 0.5 s RTSP time-out; the player's own
// time-out, the one a later play() uses, stays what it was.
void tst_VideoRenderer::anAttemptLeavesTheTimeoutAlone()
{
    SilentServer silent;
    QVERIFY(silent.start());
    VideoRenderer item;
    item.setReconnectInterval(1000);
    item.setRtspTransport(QStringLiteral("tcp"));
    item.setSource(silent.rtspUrl());
    auto *player = item.findChild<FFmpegPlayer *>();
    QVERIFY(player);
    QCOMPARE(player->timeout(), 3000000);
    item.reconnect();
    QTRY_COMPARE_WITH_TIMEOUT(item.status(), QStringLiteral("重连失败，1秒后重试... (1/10)"), 8000);
    QCOMPARE(player->timeout(), 3000000); // after a failed attempt
    QTRY_COMPARE_WITH_TIMEOUT(LogCapture::count(QStringLiteral("[ReconnectWorker] 开始重连")), 2, 5000);
    item.stop(); // cancels the second
    QCOMPARE(player->timeout(), 3000000);
    item.setTimeout(2000000);
    item.reconnect();
    QTRY_COMPARE_WITH_TIMEOUT(item.status(), QStringLiteral("重连失败，1秒后重试... (1/10)"), 8000);
    QCOMPARE(player->timeout(), 2000000);
    item.stop();
}

// Log lines are the literal and the values, separated by single spaces.
void tst_VideoRenderer::logLinesCarryNoQuotes()
{
    VideoRenderer item;
    item.setSource(QStringLiteral("rtsp://127.0.0.1:1/x"));
    QVERIFY(QMetaObject::invokeMethod(&item, "onErrorOccurred",
                                      Q_ARG(FFmpegPlayer::Error, FFmpegPlayer::Error::StreamInfo),
                                      Q_ARG(QString, QStringLiteral("无法获取流信息"))));
    const QStringList lines = LogCapture::lines();
    QVERIFY2(lines.contains(QStringLiteral("[VideoRenderer] 视频源已设置: rtsp://127.0.0.1:1/x")),
             qPrintable(lines.join(QLatin1Char('\n'))));
    const QRegularExpression error(
        QStringLiteral("^\\[VideoRenderer\\] 错误: \\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d 无法获取流信息$"));
    QCOMPARE(lines.filter(error).size(), 1);
}

// OpenGL renderer strings: software rasterizers choose Qt Quick's software
// adaptation, GPUs keep OpenGL.
void tst_VideoRenderer::softwareRenderers_data()
{
    QTest::addColumn<QByteArray>("renderer");
    QTest::addColumn<bool>("software");
    QTest::newRow("llvmpipe") << QByteArray("llvmpipe (LLVM 15.0.6, 256 bits)") << true;
    QTest::newRow("softpipe") << QByteArray("softpipe") << true;
    QTest::newRow("old Mesa") << QByteArray("Software Rasterizer") << true;
    QTest::newRow("SwiftShader") << QByteArray("Google SwiftShader") << true;
    QTest::newRow("Windows without a driver") << QByteArray("GDI Generic / Microsoft Basic Render Driver") << true;
    QTest::newRow("Intel") << QByteArray("Mesa Intel(R) UHD Graphics 620 (KBL GT2)") << false;
    QTest::newRow("AMD") << QByteArray("AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)") << false;
    QTest::newRow("NVIDIA") << QByteArray("NVIDIA GeForce GTX 1650/PCIe/SSE2") << false;
    QTest::newRow("no context") << QByteArray() << false;
}

void tst_VideoRenderer::softwareRenderers()
{
    QFETCH(QByteArray, renderer);
    QFETCH(bool, software);
    QCOMPARE(QuickBackend::isSoftwareRenderer(renderer), software);
}

void tst_VideoRenderer::repaintWithoutTheIdleWait()
{
    const QByteArray saved = qgetenv("QT_QPA_UPDATE_IDLE_TIME");
    const QByteArray backend = qgetenv("QT_QUICK_BACKEND");
    qputenv("QT_QUICK_BACKEND", "software"); // no probe: only the wait is looked at
    qunsetenv("QT_QPA_UPDATE_IDLE_TIME");
    QuickBackend::chooseBeforeFirstWindow();
    QCOMPARE(qEnvironmentVariableIntValue("QT_QPA_UPDATE_IDLE_TIME"), QuickBackend::kUpdateIdleMs);
    QCOMPARE(QuickBackend::kUpdateIdleMs, 0);
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "3"); // the user's value wins
    QuickBackend::chooseBeforeFirstWindow();
    QCOMPARE(qgetenv("QT_QPA_UPDATE_IDLE_TIME"), QByteArray("3"));
    qputenv("QT_QPA_UPDATE_IDLE_TIME", saved);
    if (saved.isNull())
        qunsetenv("QT_QPA_UPDATE_IDLE_TIME");
    qputenv("QT_QUICK_BACKEND", backend);
    if (backend.isNull())
        qunsetenv("QT_QUICK_BACKEND");
}

QTEST_MAIN(tst_VideoRenderer)
#include "tst_videorenderer.moc"
