#include "VideoRenderer.h"

#include "FfmpegLog.h"
#include "ReconnectAttempt.h"
#include "StreamAddress.h"
#include "StreamHealth.h"
#include "VideoNode.h"
#include "VideoLog.h"

#include <QFont>
#include <QPainter>
#include <QQuickWindow>
#include <QTime>
#include <QTimer>

#include <QQmlEngine>

#include <cmath>

namespace {

// Status texts are kept untranslated and translated when shown, so a
// language change retranslates the one on screen.
const char *const kPlaying = QT_TRANSLATE_NOOP("VideoRenderer", "播放中");

} // namespace

VideoRenderer::VideoRenderer(QQuickItem *parent)
    : QQuickItem(parent)
    , m_status(tr("就绪"))
    , m_statusSource(QT_TR_NOOP("就绪"))
{
    setFlag(ItemHasContents, true);

    m_reconnectTimer = new QTimer(this);
    m_reconnectTimer->setSingleShot(true);
    connect(m_reconnectTimer, &QTimer::timeout, this, &VideoRenderer::performReconnect);

    m_player = new FFmpegPlayer(this);
    m_health = new StreamHealth(m_player, this);
    // Direct: the player hands each picture over on this thread, once.
    connect(m_player, &FFmpegPlayer::frameReady, this, &VideoRenderer::onFrameReady,
            Qt::DirectConnection);
    connect(m_player, &FFmpegPlayer::planesReady, this, &VideoRenderer::onPlanesReady,
            Qt::DirectConnection);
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
        m_slowRetry = false;
        setReconnecting(false);
        setState(State::Failed);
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

void VideoRenderer::setStatus(const char *source, const QStringList &args)
{
    m_statusSource = source;
    m_statusArgs = args;
    m_statusArgText = nullptr;
    refreshStatus();
}

void VideoRenderer::setStatus(const char *source, std::function<QString()> arg)
{
    m_statusSource = source;
    m_statusArgs.clear();
    m_statusArgText = std::move(arg);
    refreshStatus();
}

void VideoRenderer::refreshStatus()
{
    QString text = tr(m_statusSource);
    const QStringList args = m_statusArgText ? QStringList{m_statusArgText()} : m_statusArgs;
    for (const QString &arg : args)
        text = text.arg(arg);
    if (text == m_status)
        return;
    m_status = text;
    emit statusChanged();
    update();
}

bool VideoRenderer::showsPlaying() const
{
    return qstrcmp(m_statusSource, kPlaying) == 0;
}

void VideoRenderer::setReconnecting(bool reconnecting)
{
    m_isReconnecting = reconnecting;
    emit isReconnectingChanged();
}

void VideoRenderer::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged();
    update();
}

int VideoRenderer::pendingRetryInterval() const
{
    return m_reconnectTimer->isActive() ? m_reconnectTimer->interval() : -1;
}

int VideoRenderer::shownAttempt() const
{
    // The status names the attempt being made; so does the retry line.
    const bool attempting = m_reconnectAttempt && m_reconnectAttempt->isRunning();
    return m_reconnectAttempts + (attempting && !m_slowRetry ? 1 : 0);
}

void VideoRenderer::emitRestoredAfterLoss()
{
    // Only a stream that was lost is restored; a first start is not.
    if (!m_lostStream)
        return;
    m_lostStream = false;
    emit connectionRestored();
}

// ------------------------------------------------------------------ painting

namespace {

// The picture's rectangle fitted into the item, centred, aspect kept.
QRectF fittedRect(const QRectF &item, const QSizeF &picture)
{
    if (picture.isEmpty() || item.isEmpty())
        return item;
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

// The same for a picture the converter may have made the painted size
// already: within a pixel of it, the picture is drawn at its own size.
QRectF fittedRect(const QRectF &item, const QImage &picture)
{
    const qreal dpr = picture.devicePixelRatio();
    const QSizeF own = QSizeF(picture.size()) / dpr;
    const QRectF t = fittedRect(item, own);
    if (qAbs(t.width() - own.width()) >= 1.0 || qAbs(t.height() - own.height()) >= 1.0)
        return t;
    const QPointF topLeft(std::round(t.center().x() - own.width() / 2),
                          std::round(t.center().y() - own.height() / 2));
    return QRectF(topLeft, own);
}

} // namespace

void VideoRenderer::paintStatus(QPainter *painter, const QRectF &area, int statusPoints,
                                int retryPoints) const
{
    painter->setPen(Qt::white);
    painter->setFont(QFont(QStringLiteral("Arial"), statusPoints, QFont::Bold));
    painter->drawText(area, Qt::AlignHCenter | Qt::AlignVCenter, m_status);
    const int attempt = shownAttempt();
    if (attempt >= 1) {
        painter->setFont(QFont(QStringLiteral("Arial"), retryPoints));
        painter->drawText(area, Qt::AlignHCenter | Qt::AlignVCenter | Qt::AlignBottom,
                          tr("重试 %1/%2").arg(attempt).arg(m_maxReconnectAttempts));
    }
}

QString VideoRenderer::overlayKey(const QRectF &area) const
{
    // Over a playing picture nothing; with no picture and no text nothing.
    const bool overPicture = hasPicture();
    if ((overPicture && showsPlaying()) || (!overPicture && m_status.isEmpty()))
        return QString();
    return QStringLiteral("%1|%2|%3|%4x%5|%6")
        .arg(m_status)
        .arg(shownAttempt())
        .arg(m_maxReconnectAttempts)
        .arg(area.width())
        .arg(area.height())
        .arg(overPicture ? 1 : 0);
}

QImage VideoRenderer::overlayImage(const QRectF &area, qreal dpr) const
{
    // Drawn only when the status, the count or the size changes.
    const QSize pixels = (area.size() * dpr).toSize().expandedTo(QSize(1, 1));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    const bool overPicture = hasPicture();
    image.fill(overPicture ? QColor(0, 0, 0, 150) : QColor(Qt::transparent));
    QPainter painter(&image);
    const QRectF local(QPointF(0, 0), area.size());
    if (overPicture)
        paintStatus(&painter, local, 14, 10);
    else
        paintStatus(&painter, QRectF(local.toRect()), 16, 12);
    return image;
}

QSGNode *VideoRenderer::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<VideoNode *>(old);
    if (!node)
        node = new VideoNode(window());
    const QRectF r = boundingRect();
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // On whole device pixels, so that picture, bars and overlay meet exactly.
    const QRectF f = pictureRect();
    const QRectF t(QPointF(std::round(f.left() * dpr), std::round(f.top() * dpr)) / dpr,
                   QPointF(std::round(f.right() * dpr), std::round(f.bottom() * dpr)) / dpr);
    if (m_currentPlanes.isNull())
        node->setPicture(r, m_currentFrame, t);
    else if (!node->setPlanes(r, m_currentPlanes, t) && m_player)
        m_player->setOutput(FFmpegPlayer::Output::Rgb); // from the next picture on
    node->setOverlay(overlayKey(t), t, [this, &t, dpr] { return overlayImage(t, dpr); });
    return node;
}

QRectF VideoRenderer::pictureRect() const
{
    const QRectF r = boundingRect();
    return !hasPicture()              ? r
           : m_currentPlanes.isNull() ? fittedRect(r, m_currentFrame)
                                      : fittedRect(r, QSizeF(m_currentPlanes.size()));
}

void VideoRenderer::refreshPaintedRect()
{
    const QRectF rect = pictureRect();
    if (rect == m_paintedRect)
        return;
    m_paintedRect = rect;
    emit paintedRectChanged();
}

void VideoRenderer::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    refreshPaintedRect();
    if (newGeometry.size() != oldGeometry.size())
        updateTargetArea();
}

void VideoRenderer::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        chooseOutput();
        watchLanguage();
    }
    if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange)
        updateTargetArea();
}

void VideoRenderer::watchLanguage()
{
    QQmlEngine *engine = qmlEngine(this);
    if (m_languageWatched || !engine)
        return;
    m_languageWatched = true;
    // Queued: the new translator is installed by the time it runs.
    connect(engine, &QQmlEngine::uiLanguageChanged, this, &VideoRenderer::refreshStatus, Qt::QueuedConnection);
}

void VideoRenderer::chooseOutput()
{
    // Where the scene graph draws with OpenGL the GPU converts the colour;
    // elsewhere (the software adaptation, other APIs) the CPU does.
    const bool gpu = m_gpuColourConversion && window()
                     && QQuickWindow::graphicsApi() == QSGRendererInterface::OpenGL;
    if (m_player)
        m_player->setOutput(gpu ? FFmpegPlayer::Output::Planes : FFmpegPlayer::Output::Rgb);
}

void VideoRenderer::setGpuColourConversion(bool enabled)
{
    m_gpuColourConversion = enabled;
    chooseOutput();
}

bool VideoRenderer::convertsOnGpu() const
{
    return m_player && m_player->output() == FFmpegPlayer::Output::Planes;
}

void VideoRenderer::updateTargetArea()
{
    // A picture larger than the item is converted straight to the size it
    // is painted at, so nothing is scaled twice.
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    if (m_player)
        m_player->setTargetArea((size() * dpr).toSize());
}

std::shared_ptr<const AVFrame> VideoRenderer::shownPicture() const
{
    // The newest decoded one: the one on screen, or the one about to be.
    if (!m_player || (m_currentFrame.isNull() && m_currentPlanes.isNull()))
        return nullptr;
    return m_player->lastPicture();
}

// --------------------------------------------------------------- player side

void VideoRenderer::onFrameReady(const QImage &frame)
{
    if (frame.isNull() || !takesPictures())
        return;
    m_currentFrame = frame;
    m_currentPlanes = VideoPlanes();
    pictureArrived();
}

void VideoRenderer::onPlanesReady(const VideoPlanes &planes)
{
    if (planes.isNull() || !takesPictures())
        return;
    m_currentPlanes = planes;
    m_currentFrame = QImage();
    pictureArrived();
}

bool VideoRenderer::takesPictures() const
{
    // A picture decoded just before the loss and handed over only after
    // it was handled: while no packet has arrived since the loss, the stream
    // is not back, and taking it for back would cancel the pending retry and
    // leave a dead stream showing "播放中".
    if (m_player && m_player->isLossPending())
        return false;
    // While an attempt stops and re-opens the player, nothing is shown.
    return !m_reconnectAttempt;
}

void VideoRenderer::pictureArrived()
{
    m_health->pictureShown();
    refreshPaintedRect();
    update();
    if (!showsPlaying()) {
        // A new picture during the wait for a retry: the stream is back.
        if (m_reconnectTimer->isActive())
            m_reconnectTimer->stop();
        setStatus(kPlaying);
        m_reconnectAttempts = 0;
        m_slowRetry = false;
        setReconnecting(false);
        setState(State::Playing);
        emitRestoredAfterLoss();
    }
}

QString VideoRenderer::shortenError(const QString &text)
{
    if (text.size() <= 50)
        return text;
    return text.left(47) + QStringLiteral("...");
}

void VideoRenderer::onErrorOccurred(FFmpegPlayer::Error kind, const QString &error, const QString &detail)
{
    VIDEO_LOG() << "[VideoRenderer] 错误:" << QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"))
             << FfmpegLog::redact(error);
    // Connection trouble is reconnection's business, not an error to show.
    if (error.isEmpty() || FFmpegPlayer::isConnectionProblem(kind))
        return;
    // The player's own text is made again in the language of the moment.
    if (error == FFmpegPlayer::errorMessage(kind, detail))
        setStatus(QT_TR_NOOP("错误: %1"), [kind, detail] { return shortenError(FFmpegPlayer::errorMessage(kind, detail)); });
    else
        setStatus(QT_TR_NOOP("错误: %1"), {shortenError(error)});
    setState(State::Failed);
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
        m_slowRetry = false;
        setReconnecting(false);
        setState(State::Playing);
        emitRestoredAfterLoss();
        return;
    }
    if (m_isReconnecting)
        return;
    m_wasPlayingBeforeError = false;
    // The player's notice of an earlier stop() must not hide an error shown
    // since (an address refused by the play() that followed it).
    if (m_state == State::Failed)
        return;
    setStatus(QT_TR_NOOP("已停止"));
    setState(State::Stopped);
    m_currentFrame = QImage();
    m_currentPlanes = VideoPlanes();
    refreshPaintedRect();
    update();
}

// ------------------------------------------------------------------ controls

void VideoRenderer::play()
{
    if (m_source.isEmpty()) {
        setStatus(QT_TR_NOOP("错误: 未设置视频源"));
        emit errorOccurred(tr("未设置视频源"));
        return;
    }
    if (!m_player) {
        setStatus(QT_TR_NOOP("错误: 播放器未初始化"));
        VIDEO_LOG() << "[VideoRenderer] 播放器为空";
        return;
    }
    if (m_player->isPlaying()) {
        VIDEO_LOG() << "[VideoRenderer] 已经在播放中";
        return;
    }
    // The settings file is checked as a typed address is.
    const StreamAddress::Refusal refusal = StreamAddress::parse(m_source).refusal;
    if (refusal != StreamAddress::Refusal::None) {
        const QString why = StreamAddress::shownRefusalText(refusal);
        if (m_reconnectTimer->isActive())
            m_reconnectTimer->stop();
        stopReconnectAttempt();
        m_reconnectAttempts = 0;
        m_slowRetry = false;
        setReconnecting(false);
        setStatus(QT_TR_NOOP("错误: %1"), [refusal] { return StreamAddress::shownRefusalText(refusal); });
        setState(State::Failed);
        emit errorOccurred(why);
        return;
    }
    if (m_reconnectTimer->isActive())
        m_reconnectTimer->stop();
    stopReconnectAttempt();

    setStatus(QT_TR_NOOP("正在连接..."));
    m_health->setActive(true);
    VIDEO_LOG() << "[VideoRenderer] 开始播放视频源:" << FfmpegLog::redact(m_source);
    m_wasPlayingBeforeError = true;
    m_reconnectAttempts = 0;
    m_slowRetry = false;
    m_lostStream = false;
    setReconnecting(false);
    setState(State::Connecting);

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
        setState(State::Playing);
        VIDEO_LOG() << "[VideoRenderer] 播放开始成功";
        return;
    }
    setStatus(QT_TR_NOOP("连接失败"));
    VIDEO_LOG() << "[VideoRenderer] 播放开始失败";
    setState(m_autoReconnect && m_wasPlayingBeforeError ? State::Reconnecting : State::Failed);
    if (m_autoReconnect && m_wasPlayingBeforeError) {
        m_reconnectAttempts = 1;
        setReconnecting(true);
        VIDEO_LOG() << "[VideoRenderer] 首次连接失败，开始重连，延迟:" << m_reconnectInterval;
        setStatus(QT_TR_NOOP("连接失败，%1秒后重试..."), {QString::number(m_reconnectInterval / 1000)});
        m_reconnectTimer->start(m_reconnectInterval);
    }
}

void VideoRenderer::pause()
{
    if (!m_player || !m_player->isPlaying())
        return;
    m_player->pause();
    m_health->setActive(false);
    setStatus(QT_TR_NOOP("已暂停"));
    setState(State::Paused);
    VIDEO_LOG() << "[VideoRenderer] 视频已暂停";
}

void VideoRenderer::stop()
{
    VIDEO_LOG() << "[VideoRenderer] 停止播放器";
    stopReconnectAttempt();
    m_openRequest = 0;
    m_wasPlayingBeforeError = false;
    m_reconnectAttempts = 0;
    m_slowRetry = false;
    m_lostStream = false;
    setReconnecting(false);
    if (m_reconnectTimer->isActive())
        m_reconnectTimer->stop();
    if (m_player)
        m_player->stop();
    m_health->setActive(false);
    m_currentFrame = QImage();
    m_currentPlanes = VideoPlanes();
    refreshPaintedRect();
    setStatus(QT_TR_NOOP("已停止"));
    setState(State::Stopped);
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

    m_currentFrame = QImage();
    m_currentPlanes = VideoPlanes();
    refreshPaintedRect();
    m_lostStream = true;
    update();
    emit connectionLost();

    if (!m_autoReconnect) {
        setStatus(QT_TR_NOOP("连接中断"));
        setState(State::Failed);
        m_wasPlayingBeforeError = false;
        return;
    }
    setState(State::Reconnecting);

    stopReconnectAttempt();
    m_reconnectAttempts = 1;
    setReconnecting(true);
    const int d = m_reconnectInterval;
    VIDEO_LOG() << "[VideoRenderer] 启动重连定时器，延迟:" << d << "毫秒";
    setStatus(QT_TR_NOOP("连接中断，%1秒后重连..."), {QString::number(d / 1000)});
    m_reconnectTimer->start(d);
}

void VideoRenderer::reconnect()
{
    VIDEO_LOG() << "[VideoRenderer] 手动重连";
    const bool wasWaiting = m_reconnectTimer->isActive();
    if (wasWaiting)
        m_reconnectTimer->stop();
    if (m_source.isEmpty()) {
        setStatus(QT_TR_NOOP("错误: 未设置视频源"));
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
    m_slowRetry = false;
    performReconnect();
}

void VideoRenderer::performReconnect()
{
    VIDEO_LOG() << "[VideoRenderer] performReconnect 被调用，尝试次数:" << m_reconnectAttempts;
    if (m_reconnectAttempts >= m_maxReconnectAttempts && !m_slowRetry) {
        // The maximum was lowered below the attempts already made.
        startSlowRetry();
        return;
    }
    if (!m_player) {
        setStatus(QT_TR_NOOP("错误: 播放器未初始化"));
        setReconnecting(false);
        setState(State::Failed);
        return;
    }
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
    if (m_slowRetry)
        setStatus(QT_TR_NOOP("重连中... (每%1秒一次)"), {QString::number(kSlowRetryMs / 1000)});
    else
        setStatus(QT_TR_NOOP("重连中... (%1/%2)"),
                  {QString::number(shownAttempt()), QString::number(m_maxReconnectAttempts)});
    setState(m_slowRetry ? State::RetryingSlowly : State::Reconnecting);
}

void VideoRenderer::onReconnectSuccess()
{
    VIDEO_LOG() << "[VideoRenderer] 重连成功";
    if (m_player)
        m_player->play();
    m_reconnectAttempts = 0;
    m_slowRetry = false;
    setReconnecting(false);
    setStatus(QT_TR_NOOP("重连成功"));
    setState(State::Playing);
    emitRestoredAfterLoss();
    m_wasPlayingBeforeError = true;
}

void VideoRenderer::onReconnectFailed()
{
    VIDEO_LOG() << "[VideoRenderer] 重连失败，尝试次数:" << m_reconnectAttempts;
    if (m_slowRetry) {
        startSlowRetry();
        return;
    }
    m_reconnectAttempts += 1;
    if (m_reconnectAttempts >= m_maxReconnectAttempts) {
        // Said once; the stream may still come back, so the attempts go on
        // at a slow pace until play(), stop() or reconnect().
        emit errorOccurred(tr("重连失败，已达最大重试次数"));
        startSlowRetry();
        return;
    }
    const int d = m_reconnectInterval;
    setStatus(QT_TR_NOOP("重连失败，%1秒后重试... (%2/%3)"),
              {QString::number(d / 1000), QString::number(m_reconnectAttempts),
               QString::number(m_maxReconnectAttempts)});
    m_reconnectTimer->start(d);
}

void VideoRenderer::startSlowRetry()
{
    m_slowRetry = true;
    m_reconnectAttempts = m_maxReconnectAttempts;
    if (!m_isReconnecting)
        setReconnecting(true);
    setStatus(QT_TR_NOOP("重连失败，已达最大重试次数，%1秒后再试..."), {QString::number(kSlowRetryMs / 1000)});
    setState(State::RetryingSlowly);
    m_reconnectTimer->start(kSlowRetryMs);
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
