#include "VideoRenderer.h"

#include "FFmpegPlayer.h"

#include "FfmpegLog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDebug>
#include <QFont>
#include <QPainter>
#include <QThread>
#include <QTimer>

namespace {

const QString kPlaying = QStringLiteral("播放中");
constexpr int kStopWaitMs = 3000;
constexpr int kAttemptTimeoutUs = 500000;
constexpr int kNormalTimeoutUs = 3000000;

} // namespace

// One reconnect attempt, shared by the item and the attempt's worker. The
// worker only reads the copies and the flag; the pointers are dereferenced
// solely on the GUI thread (inside calls queued there), except for
// FFmpegPlayer::setTimeout, which is atomic. The item outlives every worker:
// it never lets an attempt thread outlive stopReconnectThread().
struct VideoRenderer::ReconnectAttempt
{
    std::atomic<bool> cancelled{false};
    QString source;
    int attempt = 0;
    FFmpegPlayer *player = nullptr;
    VideoRenderer *item = nullptr;
};

VideoRenderer::VideoRenderer(QQuickItem *parent)
    : QQuickPaintedItem(parent)
    , m_status(QStringLiteral("就绪"))
{
    setRenderTarget(QQuickPaintedItem::FramebufferObject);
    setPerformanceHint(QQuickPaintedItem::FastFBOResizing, true);
    setAntialiasing(false);
    setOpaquePainting(true);

    m_reconnectTimer = new QTimer(this);
    m_reconnectTimer->setSingleShot(true);
    connect(m_reconnectTimer, &QTimer::timeout, this, &VideoRenderer::performReconnect);

    m_player = new FFmpegPlayer(this);
    connect(m_player, &FFmpegPlayer::frameReady, this, &VideoRenderer::onFrameReady,
            Qt::QueuedConnection);
    connect(m_player, &FFmpegPlayer::errorOccurred, this, &VideoRenderer::onErrorOccurred,
            Qt::QueuedConnection);
    connect(m_player, &FFmpegPlayer::playingStateChanged, this,
            &VideoRenderer::onPlayingStateChanged, Qt::QueuedConnection);
    connect(m_player, &FFmpegPlayer::connectionLost, this, &VideoRenderer::onConnectionLost,
            Qt::QueuedConnection);
    qDebug() << "[VideoRenderer] 初始化完成";
}

VideoRenderer::~VideoRenderer()
{
    // What stop() does, minus the status and repaint of an item that is
    // going away.
    stopReconnectThread();
    if (m_reconnectTimer->isActive())
        m_reconnectTimer->stop();
    if (m_player) {
        m_player->disconnect(this);
        m_player->stop();
        delete m_player;
        m_player = nullptr;
    }
}

// ---------------------------------------------------------------- properties

void VideoRenderer::setSource(const QString &source)
{
    if (source == m_source)
        return;
    m_source = source;
    emit sourceChanged();
    qDebug() << "[VideoRenderer] 视频源已设置:" << FfmpegLog::redact(source);
}

bool VideoRenderer::isPlaying() const
{
    return m_player ? m_player->isPlaying() : false;
}

void VideoRenderer::setAutoReconnect(bool enabled)
{
    if (enabled == m_autoReconnect)
        return;
    m_autoReconnect = enabled;
    emit autoReconnectChanged();
    if (!enabled && m_reconnectTimer->isActive()) {
        m_reconnectTimer->stop();
        m_reconnectAttempts = 0;
        setReconnecting(false);
        qDebug() << "[VideoRenderer] 自动重连已禁用";
    }
}

void VideoRenderer::setReconnectInterval(int msec)
{
    if (msec == m_reconnectInterval || msec < 1000)
        return;
    m_reconnectInterval = msec;
    emit reconnectIntervalChanged();
    qDebug() << "[VideoRenderer] 重连间隔设置为:" << msec << "毫秒";
}

void VideoRenderer::setMaxReconnectAttempts(int attempts)
{
    if (attempts == m_maxReconnectAttempts || attempts < 1)
        return;
    m_maxReconnectAttempts = attempts;
    emit maxReconnectAttemptsChanged();
    qDebug() << "[VideoRenderer] 最大重连次数设置为:" << attempts;
}

void VideoRenderer::setStatus(const QString &text)
{
    if (text == m_status)
        return;
    m_status = text;
    emit statusChanged();
    update();
}

void VideoRenderer::setReconnecting(bool reconnecting)
{
    m_isReconnecting = reconnecting;
    emit isReconnectingChanged();
}

// ------------------------------------------------------------------ painting

void VideoRenderer::paint(QPainter *painter)
{
    const QRectF r = boundingRect();
    painter->fillRect(r, Qt::black);

    const QString retryLine =
        QStringLiteral("重试 %1/%2").arg(m_reconnectAttempts).arg(m_maxReconnectAttempts);

    if (m_currentFrame.isNull()) {
        if (m_status.isEmpty())
            return;
        painter->setPen(Qt::white);
        painter->setFont(QFont(QStringLiteral("Arial"), 16, QFont::Bold));
        painter->drawText(r.toRect(), Qt::AlignHCenter | Qt::AlignVCenter, m_status);
        if (m_reconnectAttempts >= 1) {
            painter->setFont(QFont(QStringLiteral("Arial"), 12));
            painter->drawText(r.toRect(), Qt::AlignHCenter | Qt::AlignVCenter | Qt::AlignBottom,
                              retryLine);
        }
        return;
    }

    const QRectF s = m_currentFrame.rect();
    const qreal aspect = s.width() / s.height();
    QRectF t = r;
    if (aspect > t.width() / t.height()) {
        const qreal h = t.width() / aspect;
        t.setTop(t.top() + (t.height() - h) * 0.5);
        t.setHeight(h);
    } else {
        const qreal w = t.height() * aspect;
        t.setLeft(t.left() + (t.width() - w) * 0.5);
        t.setWidth(w);
    }
    painter->drawImage(t, m_currentFrame, s);

    if (m_status == kPlaying)
        return;
    painter->setBrush(QColor(0, 0, 0, 150));
    painter->setPen(Qt::NoPen);
    painter->drawRect(t);
    painter->setPen(Qt::white);
    painter->setFont(QFont(QStringLiteral("Arial"), 14, QFont::Bold));
    painter->drawText(t, Qt::AlignHCenter | Qt::AlignVCenter, m_status);
    if (m_reconnectAttempts >= 1) {
        painter->setFont(QFont(QStringLiteral("Arial"), 10));
        painter->drawText(t, Qt::AlignHCenter | Qt::AlignVCenter | Qt::AlignBottom, retryLine);
    }
}

// --------------------------------------------------------------- player side

void VideoRenderer::onFrameReady(const QImage &frame)
{
    if (frame.isNull())
        return;
    // The render timer repeats the last picture until the player is stopped;
    // after a loss such a repeat must not count as a restored stream. While
    // an attempt stops and re-opens the player, nothing is shown either.
    if (m_staleFrameKey != 0 && frame.cacheKey() == m_staleFrameKey)
        return;
    // Nor does a picture decoded just before the loss and rendered only after
    // it was handled: while no packet has arrived since the loss, the stream
    // is not back, and taking it for back would cancel the pending retry and
    // leave a dead stream showing "播放中".
    if (m_player && m_player->isLossPending())
        return;
    if (m_reconnectThread)
        return;
    m_staleFrameKey = 0;
    m_currentFrame = frame;
    update();
    if (m_status != kPlaying) {
        // A new picture during the wait for a retry: the stream is back.
        if (m_reconnectTimer->isActive())
            m_reconnectTimer->stop();
        setStatus(kPlaying);
        m_reconnectAttempts = 0;
        setReconnecting(false);
        emit connectionRestored();
    }
}

bool VideoRenderer::isConnectionError(const QString &text)
{
    static const char *const words[] = {"读取帧失败", "超时", "断开", "中断", "流结束",
                                        "连接",       "无法打开", "打开视频流", "网络", "socket"};
    for (const char *w : words) {
        if (text.contains(QString::fromUtf8(w)))
            return true;
    }
    return false;
}

QString VideoRenderer::shortenError(const QString &text)
{
    if (text.size() <= 50)
        return text;
    return text.left(47) + QStringLiteral("...");
}

void VideoRenderer::onErrorOccurred(const QString &error)
{
    qDebug() << "[VideoRenderer] 错误:" << QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"))
             << FfmpegLog::redact(error);
    if (error.isEmpty() || isConnectionError(error))
        return;
    setStatus(QStringLiteral("错误: ") + shortenError(error));
    emit errorOccurred(error);
}

void VideoRenderer::onPlayingStateChanged(bool playing)
{
    qDebug() << "[VideoRenderer] 播放状态改变:" << playing;
    emit playingChanged();
    if (playing) {
        m_wasPlayingBeforeError = true;
        setStatus(kPlaying);
        m_reconnectAttempts = 0;
        setReconnecting(false);
        emit connectionRestored();
        return;
    }
    if (m_isReconnecting)
        return;
    m_wasPlayingBeforeError = false;
    setStatus(QStringLiteral("已停止"));
    m_currentFrame = QImage();
    update();
}

// ------------------------------------------------------------------ controls

void VideoRenderer::play()
{
    if (m_source.isEmpty()) {
        setStatus(QStringLiteral("错误: 未设置视频源"));
        emit errorOccurred(QStringLiteral("未设置视频源"));
        return;
    }
    if (!m_player) {
        setStatus(QStringLiteral("错误: 播放器未初始化"));
        qDebug() << "[VideoRenderer] 播放器为空";
        return;
    }
    if (m_player->isPlaying()) {
        qDebug() << "[VideoRenderer] 已经在播放中";
        return;
    }
    if (m_reconnectTimer->isActive())
        m_reconnectTimer->stop();
    stopReconnectThread();

    setStatus(QStringLiteral("正在连接..."));
    qDebug() << "[VideoRenderer] 开始播放视频源:" << FfmpegLog::redact(m_source);
    m_wasPlayingBeforeError = true;
    m_reconnectAttempts = 0;
    m_staleFrameKey = 0;
    setReconnecting(false);

    if (m_player->open(m_source)) {
        m_player->play();
        setStatus(kPlaying);
        qDebug() << "[VideoRenderer] 播放开始成功";
        return;
    }
    setStatus(QStringLiteral("连接失败"));
    qDebug() << "[VideoRenderer] 播放开始失败";
    if (m_autoReconnect && m_wasPlayingBeforeError) {
        m_reconnectAttempts = 1;
        setReconnecting(true);
        qDebug() << "[VideoRenderer] 首次连接失败，开始重连，延迟:" << m_reconnectInterval;
        setStatus(QStringLiteral("连接失败，%1秒后重试...").arg(m_reconnectInterval / 1000));
        m_reconnectTimer->start(m_reconnectInterval);
    }
}

void VideoRenderer::pause()
{
    if (!m_player || !m_player->isPlaying())
        return;
    m_player->pause();
    setStatus(QStringLiteral("已暂停"));
    qDebug() << "[VideoRenderer] 视频已暂停";
}

void VideoRenderer::stop()
{
    qDebug() << "[VideoRenderer] 停止播放器";
    stopReconnectThread();
    m_wasPlayingBeforeError = false;
    m_reconnectAttempts = 0;
    setReconnecting(false);
    if (m_reconnectTimer->isActive())
        m_reconnectTimer->stop();
    if (m_player)
        m_player->stop();
    m_currentFrame = QImage();
    m_staleFrameKey = 0;
    setStatus(QStringLiteral("已停止"));
    update();
}

void VideoRenderer::setBufferSize(int size)
{
    if (m_player)
        m_player->setBufferSize(size);
}

void VideoRenderer::setRtspTransport(const QString &transport)
{
    if (m_player)
        m_player->setRtspTransport(transport);
}

void VideoRenderer::setTimeout(int timeoutMs)
{
    if (m_player)
        m_player->setTimeout(timeoutMs);
}

void VideoRenderer::setFrameInterval(int msec)
{
    if (m_player)
        m_player->setFrameInterval(msec);
}

void VideoRenderer::setMaxDelay(int maxDelayMs)
{
    if (m_player)
        m_player->setMaxDelay(maxDelayMs);
}

// -------------------------------------------------------------- reconnection

void VideoRenderer::onConnectionLost()
{
    qDebug() << "[VideoRenderer] ========== 连接丢失 ==========";
    qDebug() << "[VideoRenderer] m_wasPlayingBeforeError:" << m_wasPlayingBeforeError;
    qDebug() << "[VideoRenderer] m_isReconnecting:" << m_isReconnecting;
    qDebug() << "[VideoRenderer] m_autoReconnect:" << m_autoReconnect;
    if (!m_wasPlayingBeforeError) {
        qDebug() << "[VideoRenderer] 本来就没在播放，忽略连接丢失";
        return;
    }
    if (m_isReconnecting) {
        qDebug() << "[VideoRenderer] 已经在重连过程中，忽略重复的连接丢失信号";
        return;
    }

    m_staleFrameKey = m_currentFrame.isNull() ? 0 : m_currentFrame.cacheKey();
    m_currentFrame = QImage();
    update();
    emit connectionLost();

    if (!m_autoReconnect) {
        setStatus(QStringLiteral("连接中断"));
        m_wasPlayingBeforeError = false;
        return;
    }

    stopReconnectThread();
    m_reconnectAttempts = 1;
    setReconnecting(true);
    const int d = m_reconnectInterval;
    qDebug() << "[VideoRenderer] 启动重连定时器，延迟:" << d << "毫秒";
    setStatus(QStringLiteral("连接中断，%1秒后重连...").arg(d / 1000));
    m_reconnectTimer->start(d);
}

void VideoRenderer::reconnect()
{
    qDebug() << "[VideoRenderer] 手动重连";
    if (m_reconnectTimer->isActive())
        m_reconnectTimer->stop();
    if (m_source.isEmpty()) {
        setStatus(QStringLiteral("错误: 未设置视频源"));
        return;
    }
    stopReconnectThread();
    setReconnecting(true);
    m_reconnectAttempts = 0;
    performReconnect();
}

void VideoRenderer::performReconnect()
{
    qDebug() << "[VideoRenderer] performReconnect 被调用，尝试次数:" << m_reconnectAttempts;
    if (m_reconnectAttempts >= m_maxReconnectAttempts) {
        setStatus(QStringLiteral("重连失败，已达最大重试次数"));
        setReconnecting(false);
        m_wasPlayingBeforeError = false;
        m_reconnectAttempts = 0;
        return;
    }
    if (!m_player) {
        setStatus(QStringLiteral("错误: 播放器未初始化"));
        setReconnecting(false);
        return;
    }
    setStatus(QStringLiteral("重连中... (%1/%2)")
                  .arg(m_reconnectAttempts + 1)
                  .arg(m_maxReconnectAttempts));
    stopReconnectThread();

    auto attempt = std::make_shared<ReconnectAttempt>();
    attempt->source = m_source;
    attempt->attempt = m_reconnectAttempts;
    attempt->player = m_player;
    attempt->item = this;
    m_reconnectAttempt = attempt;

    auto *thread = new QThread(this);
    auto *worker = new QObject;
    worker->moveToThread(thread);
    connect(thread, &QThread::started, worker, [attempt]() { runReconnectWorker(attempt); });
    // The worker object lives in the attempt's thread, so it goes with the
    // thread's end (deferred deletes run as a thread finishes).
    connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    QPointer<QThread> guard(thread);
    connect(thread, &QThread::finished, this, [this, guard]() {
        if (guard)
            onReconnectThreadFinished(guard);
    });
    m_reconnectThread = thread;
    m_reconnectWorker = worker;
    thread->start(QThread::InheritPriority);
}

void VideoRenderer::runReconnectWorker(const std::shared_ptr<ReconnectAttempt> &attempt)
{
    qDebug() << "[ReconnectWorker] 开始重连，尝试次数:" << attempt->attempt;
    FFmpegPlayer *player = attempt->player;
    player->setTimeout(kAttemptTimeoutUs);

    // Blocking calls onto the GUI thread. Each does nothing once the attempt
    // is cancelled, so the canceller can serve them while it waits for this
    // thread (see stopReconnectThread) and an ended attempt never stops or
    // opens the player behind a later one.
    QMetaObject::invokeMethod(
        player,
        [attempt]() {
            if (!attempt->cancelled)
                attempt->player->stop();
        },
        Qt::BlockingQueuedConnection);

    auto cancelled = [&attempt]() {
        if (!attempt->cancelled)
            return false;
        qDebug() << "[ReconnectWorker] 重连被取消";
        QThread::currentThread()->quit();
        return true;
    };
    if (cancelled())
        return;
    // 300 ms of settling, in slices so a cancel is seen at once.
    for (int i = 0; i < 30 && !attempt->cancelled; ++i)
        QThread::msleep(10);
    if (cancelled())
        return;

    bool result = false;
    if (!attempt->source.isEmpty()) {
        qDebug() << "[ReconnectWorker] 尝试打开:" << FfmpegLog::redact(attempt->source);
        QMetaObject::invokeMethod(
            player,
            [attempt]() {
                return attempt->cancelled ? false : attempt->player->open(attempt->source);
            },
            Qt::BlockingQueuedConnection, &result);
    }
    qDebug() << "[ReconnectWorker] 打开结果:" << result;
    if (result)
        player->setTimeout(kNormalTimeoutUs);

    // The outcome is delivered as a queued call that checks the flag again
    // on the GUI thread: a cancel that comes after this point still wins.
    if (result && !attempt->cancelled) {
        QMetaObject::invokeMethod(
            attempt->item,
            [attempt]() {
                if (!attempt->cancelled)
                    attempt->item->onReconnectSuccess();
            },
            Qt::QueuedConnection);
    } else if (!attempt->cancelled) {
        QMetaObject::invokeMethod(
            attempt->item,
            [attempt]() {
                if (!attempt->cancelled)
                    attempt->item->onReconnectFailed();
            },
            Qt::QueuedConnection);
    }
    QThread::currentThread()->quit();
}

void VideoRenderer::onReconnectSuccess()
{
    qDebug() << "[VideoRenderer] 重连成功";
    if (m_player) {
        m_player->setTimeout(kNormalTimeoutUs);
        m_player->play();
    }
    m_reconnectAttempts = 0;
    m_staleFrameKey = 0;
    setReconnecting(false);
    setStatus(QStringLiteral("重连成功"));
    emit connectionRestored();
    m_wasPlayingBeforeError = true;
}

void VideoRenderer::onReconnectFailed()
{
    qDebug() << "[VideoRenderer] 重连失败，尝试次数:" << m_reconnectAttempts;
    m_reconnectAttempts += 1;
    if (m_reconnectAttempts >= m_maxReconnectAttempts) {
        setReconnecting(false);
        setStatus(QStringLiteral("重连失败，已达最大重试次数"));
        emit errorOccurred(QStringLiteral("重连失败，已达最大重试次数"));
        m_wasPlayingBeforeError = false;
        m_reconnectAttempts = 0;
        return;
    }
    const int d = m_reconnectInterval;
    setStatus(QStringLiteral("重连失败，%1秒后重试... (%2/%3)")
                  .arg(d / 1000)
                  .arg(m_reconnectAttempts)
                  .arg(m_maxReconnectAttempts));
    m_reconnectTimer->start(d);
}

void VideoRenderer::onReconnectThreadFinished(QThread *thread)
{
    qDebug() << "[VideoRenderer] 重连线程结束";
    thread->deleteLater();
    if (m_reconnectThread == thread) {
        m_reconnectThread = nullptr;
        m_reconnectWorker = nullptr;
        m_reconnectAttempt.reset();
    }
}

void VideoRenderer::stopReconnectThread()
{
    QThread *thread = m_reconnectThread;
    if (thread && thread->isRunning()) {
        if (m_reconnectAttempt)
            m_reconnectAttempt->cancelled = true;
        thread->quit();
        // The worker may be blocked on a call queued to this very thread;
        // serving those calls (they return at once when cancelled) lets it
        // finish instead of deadlocking until the forced end.
        QDeadlineTimer deadline(kStopWaitMs);
        while (!thread->wait(QDeadlineTimer(5))) {
            if (m_player)
                QCoreApplication::sendPostedEvents(m_player, QEvent::MetaCall);
            if (deadline.hasExpired()) {
                qDebug() << "[VideoRenderer] 强制终止重连线程";
                thread->terminate();
                thread->wait();
                break;
            }
        }
    }
    if (thread) {
        thread->deleteLater();
        m_reconnectThread = nullptr;
    }
    m_reconnectWorker = nullptr;
    if (m_reconnectAttempt) {
        m_reconnectAttempt->cancelled = true;
        m_reconnectAttempt.reset();
    }
}
