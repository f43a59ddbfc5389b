#include "VideoRenderer.h"

#include "FfmpegLog.h"
#include "ReconnectAttempt.h"
#include "StreamHealth.h"
#include "VideoLog.h"

#include <QFont>
#include <QPainter>
#include <QTime>
#include <QTimer>

namespace {

const QString kPlaying = QStringLiteral("播放中");

} // namespace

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
    m_health = new StreamHealth(m_player, this);
    connect(m_player, &FFmpegPlayer::frameReady, this, &VideoRenderer::onFrameReady,
            Qt::QueuedConnection);
    connect(m_player, &FFmpegPlayer::errorRaised, this, &VideoRenderer::onErrorOccurred,
            Qt::QueuedConnection);
    connect(m_player, &FFmpegPlayer::openFinished, this, &VideoRenderer::onOpenFinished,
            Qt::QueuedConnection);
    connect(m_player, &FFmpegPlayer::playingStateChanged, this,
            &VideoRenderer::onPlayingStateChanged, Qt::QueuedConnection);
    connect(m_player, &FFmpegPlayer::connectionLost, this, &VideoRenderer::onConnectionLost,
            Qt::QueuedConnection);
    VIDEO_LOG() << "[VideoRenderer] 初始化完成";
}

VideoRenderer::~VideoRenderer()
{
    // What stop() does, minus the status and repaint of an item that is
    // going away.
    stopReconnectAttempt();
    if (m_reconnectTimer->isActive())
        m_reconnectTimer->stop();
    if (m_player) {
        m_player->disconnect(this);
        m_player->stop();
        // Ends the decode thread, which gives up whatever it waits on at once.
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
    FfmpegLog::rememberSecretsOf(source);
    VIDEO_LOG() << "[VideoRenderer] 视频源已设置:" << FfmpegLog::redact(source);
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
        VIDEO_LOG() << "[VideoRenderer] 自动重连已禁用";
    }
}

void VideoRenderer::setReconnectInterval(int msec)
{
    if (msec == m_reconnectInterval || msec < 1000)
        return;
    m_reconnectInterval = msec;
    emit reconnectIntervalChanged();
    VIDEO_LOG() << "[VideoRenderer] 重连间隔设置为:" << msec << "毫秒";
}

void VideoRenderer::setMaxReconnectAttempts(int attempts)
{
    if (attempts == m_maxReconnectAttempts || attempts < 1)
        return;
    m_maxReconnectAttempts = attempts;
    emit maxReconnectAttemptsChanged();
    VIDEO_LOG() << "[VideoRenderer] 最大重连次数设置为:" << attempts;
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

namespace {

// The picture's rectangle fitted into the item, centred, aspect kept.
QRectF fittedRect(const QRectF &item, const QSizeF &picture)
{
    const qreal aspect = picture.width() / picture.height();
    QRectF t = item;
    if (aspect > t.width() / t.height()) {
        const qreal h = t.width() / aspect;
        t.setTop(t.top() + (t.height() - h) * 0.5);
        t.setHeight(h);
    } else {
        const qreal w = t.height() * aspect;
        t.setLeft(t.left() + (t.width() - w) * 0.5);
        t.setWidth(w);
    }
    return t;
}

} // namespace

void VideoRenderer::paintStatus(QPainter *painter, const QRectF &area, int statusPoints,
                                int retryPoints) const
{
    painter->setPen(Qt::white);
    painter->setFont(QFont(QStringLiteral("Arial"), statusPoints, QFont::Bold));
    painter->drawText(area, Qt::AlignHCenter | Qt::AlignVCenter, m_status);
    if (m_reconnectAttempts >= 1) {
        painter->setFont(QFont(QStringLiteral("Arial"), retryPoints));
        painter->drawText(area, Qt::AlignHCenter | Qt::AlignVCenter | Qt::AlignBottom,
                          QStringLiteral("重试 %1/%2").arg(m_reconnectAttempts).arg(m_maxReconnectAttempts));
    }
}

void VideoRenderer::paint(QPainter *painter)
{
    const QRectF r = boundingRect();
    if (m_currentFrame.isNull()) {
        painter->fillRect(r, Qt::black);
        if (!m_status.isEmpty())
            paintStatus(painter, QRectF(r.toRect()), 16, 12);
        return;
    }

    const QRectF s = m_currentFrame.rect();
    const QRectF t = fittedRect(r, s.size());
    // Only the bars around the picture are black: the picture covers the
    // rest, so filling it first would write every pixel twice.
    painter->fillRect(QRectF(r.left(), r.top(), r.width(), t.top() - r.top()), Qt::black);
    painter->fillRect(QRectF(r.left(), t.bottom(), r.width(), r.bottom() - t.bottom()), Qt::black);
    painter->fillRect(QRectF(r.left(), t.top(), t.left() - r.left(), t.height()), Qt::black);
    painter->fillRect(QRectF(t.right(), t.top(), r.right() - t.right(), t.height()), Qt::black);
    // Nearest-pixel scaling: the cheapest transform, and it keeps edges
    // sharp; a picture that fits exactly is copied as it is.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (t.size() == s.size())
        painter->drawImage(t.topLeft(), m_currentFrame);
    else
        painter->drawImage(t, m_currentFrame, s);

    if (m_status == kPlaying)
        return;
    painter->setBrush(QColor(0, 0, 0, 150));
    painter->setPen(Qt::NoPen);
    painter->drawRect(t);
    paintStatus(painter, t, 14, 10);
}

// --------------------------------------------------------------- player side

void VideoRenderer::onFrameReady(const QImage &frame)
{
    // The render timer re-sends the picture already shown: nothing to do.
    if (frame.isNull() || frame.cacheKey() == m_currentFrame.cacheKey())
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
    if (m_reconnectAttempt)
        return;
    m_staleFrameKey = 0;
    m_currentFrame = frame;
    m_health->pictureShown();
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

QString VideoRenderer::shortenError(const QString &text)
{
    if (text.size() <= 50)
        return text;
    return text.left(47) + QStringLiteral("...");
}

void VideoRenderer::onErrorOccurred(FFmpegPlayer::Error kind, const QString &error)
{
    VIDEO_LOG() << "[VideoRenderer] 错误:" << QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"))
             << FfmpegLog::redact(error);
    // Connection trouble is reconnection's business, not an error to show.
    if (error.isEmpty() || FFmpegPlayer::isConnectionProblem(kind))
        return;
    setStatus(QStringLiteral("错误: ") + shortenError(error));
    emit errorOccurred(error);
}

void VideoRenderer::onPlayingStateChanged(bool playing)
{
    VIDEO_LOG() << "[VideoRenderer] 播放状态改变:" << playing;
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
        VIDEO_LOG() << "[VideoRenderer] 播放器为空";
        return;
    }
    if (m_player->isPlaying()) {
        VIDEO_LOG() << "[VideoRenderer] 已经在播放中";
        return;
    }
    if (m_reconnectTimer->isActive())
        m_reconnectTimer->stop();
    stopReconnectAttempt();

    setStatus(QStringLiteral("正在连接..."));
    m_health->setActive(true);
    VIDEO_LOG() << "[VideoRenderer] 开始播放视频源:" << FfmpegLog::redact(m_source);
    m_wasPlayingBeforeError = true;
    m_reconnectAttempts = 0;
    m_staleFrameKey = 0;
    setReconnecting(false);

    // The outcome arrives as onOpenFinished(); nothing here waits for it.
    m_openRequest = m_player->openAsync(m_source);
}

void VideoRenderer::onOpenFinished(quint64 request, bool ok)
{
    if (request != m_openRequest)
        return; // a reconnect attempt's open, or one that was cancelled
    m_openRequest = 0;
    if (ok) {
        m_player->play();
        setStatus(kPlaying);
        VIDEO_LOG() << "[VideoRenderer] 播放开始成功";
        return;
    }
    setStatus(QStringLiteral("连接失败"));
    VIDEO_LOG() << "[VideoRenderer] 播放开始失败";
    if (m_autoReconnect && m_wasPlayingBeforeError) {
        m_reconnectAttempts = 1;
        setReconnecting(true);
        VIDEO_LOG() << "[VideoRenderer] 首次连接失败，开始重连，延迟:" << m_reconnectInterval;
        setStatus(QStringLiteral("连接失败，%1秒后重试...").arg(m_reconnectInterval / 1000));
        m_reconnectTimer->start(m_reconnectInterval);
    }
}

void VideoRenderer::pause()
{
    if (!m_player || !m_player->isPlaying())
        return;
    m_player->pause();
    m_health->setActive(false);
    setStatus(QStringLiteral("已暂停"));
    VIDEO_LOG() << "[VideoRenderer] 视频已暂停";
}

void VideoRenderer::stop()
{
    VIDEO_LOG() << "[VideoRenderer] 停止播放器";
    stopReconnectAttempt();
    m_openRequest = 0;
    m_wasPlayingBeforeError = false;
    m_reconnectAttempts = 0;
    setReconnecting(false);
    if (m_reconnectTimer->isActive())
        m_reconnectTimer->stop();
    if (m_player)
        m_player->stop();
    m_health->setActive(false);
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
    VIDEO_LOG() << "[VideoRenderer] ========== 连接丢失 ==========";
    VIDEO_LOG() << "[VideoRenderer] m_wasPlayingBeforeError:" << m_wasPlayingBeforeError;
    VIDEO_LOG() << "[VideoRenderer] m_isReconnecting:" << m_isReconnecting;
    VIDEO_LOG() << "[VideoRenderer] m_autoReconnect:" << m_autoReconnect;
    if (!m_wasPlayingBeforeError) {
        VIDEO_LOG() << "[VideoRenderer] 本来就没在播放，忽略连接丢失";
        return;
    }
    if (m_isReconnecting) {
        VIDEO_LOG() << "[VideoRenderer] 已经在重连过程中，忽略重复的连接丢失信号";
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

    stopReconnectAttempt();
    m_reconnectAttempts = 1;
    setReconnecting(true);
    const int d = m_reconnectInterval;
    VIDEO_LOG() << "[VideoRenderer] 启动重连定时器，延迟:" << d << "毫秒";
    setStatus(QStringLiteral("连接中断，%1秒后重连...").arg(d / 1000));
    m_reconnectTimer->start(d);
}

void VideoRenderer::reconnect()
{
    VIDEO_LOG() << "[VideoRenderer] 手动重连";
    const bool wasWaiting = m_reconnectTimer->isActive();
    if (wasWaiting)
        m_reconnectTimer->stop();
    if (m_source.isEmpty()) {
        setStatus(QStringLiteral("错误: 未设置视频源"));
        // The pending retry is gone, so reconnection is over: later losses
        // must not be ignored as if it still ran.
        if (wasWaiting) {
            m_reconnectAttempts = 0;
            setReconnecting(false);
        }
        return;
    }
    stopReconnectAttempt();
    m_openRequest = 0;
    setReconnecting(true);
    m_reconnectAttempts = 0;
    performReconnect();
}

void VideoRenderer::performReconnect()
{
    VIDEO_LOG() << "[VideoRenderer] performReconnect 被调用，尝试次数:" << m_reconnectAttempts;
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
    stopReconnectAttempt();

    auto *attempt = new ReconnectAttempt(m_player, m_source, m_reconnectAttempts, this);
    // Direct: the outcome comes from the attempt's own event handling, and a
    // cancelled attempt (disconnected first) has nothing left in flight.
    connect(attempt, &ReconnectAttempt::succeeded, this, &VideoRenderer::onReconnectSuccess);
    connect(attempt, &ReconnectAttempt::failed, this, &VideoRenderer::onReconnectFailed);
    connect(attempt, &ReconnectAttempt::finished, this,
            [this, attempt] { onReconnectAttemptFinished(attempt); });
    m_reconnectAttempt = attempt;
    attempt->start();
}

void VideoRenderer::onReconnectSuccess()
{
    VIDEO_LOG() << "[VideoRenderer] 重连成功";
    if (m_player)
        m_player->play();
    m_reconnectAttempts = 0;
    m_staleFrameKey = 0;
    setReconnecting(false);
    setStatus(QStringLiteral("重连成功"));
    emit connectionRestored();
    m_wasPlayingBeforeError = true;
}

void VideoRenderer::onReconnectFailed()
{
    VIDEO_LOG() << "[VideoRenderer] 重连失败，尝试次数:" << m_reconnectAttempts;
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

void VideoRenderer::onReconnectAttemptFinished(ReconnectAttempt *attempt)
{
    VIDEO_LOG() << "[VideoRenderer] 重连线程结束";
    if (m_reconnectAttempt == attempt)
        m_reconnectAttempt = nullptr;
    attempt->deleteLater();
}

void VideoRenderer::stopReconnectAttempt()
{
    ReconnectAttempt *attempt = m_reconnectAttempt;
    if (!attempt)
        return;
    m_reconnectAttempt = nullptr;
    attempt->disconnect(this);
    attempt->cancel();
    VIDEO_LOG() << "[VideoRenderer] 重连线程结束";
    attempt->deleteLater();
}
