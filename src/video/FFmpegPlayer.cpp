#include "FFmpegPlayer.h"

#include "FfmpegLog.h"

#include <QDateTime>
#include <QDebug>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/time.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <optional>

namespace {

// Polls of a decode task that is asked to end: 30 x 100 ms.
constexpr int kWaitPolls = 30;
constexpr int kWaitPollMs = 100;
constexpr qint64 kHeartbeatLimitMs = 3000;
// The fixed socket time-out of the UDP option set. It is also the budget of
// a whole UDP open(): libavformat runs into the socket time-out once per
// read of the open and of the probe, so a silent source would otherwise
// hold the GUI thread for several times this long.
constexpr qint64 kUdpTimeoutUs = 10000000;

bool hasPrefix(const QString &url, const char *prefix)
{
    return url.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

// FFmpeg looks protocols up by their exact lower-case names, while a scheme
// is case-insensitive: "UDP://host" must work like "udp://host".
QByteArray ffmpegAddress(const QString &url)
{
    const int sep = url.indexOf(QLatin1String("://"));
    if (sep <= 0)
        return url.toUtf8();
    return url.left(sep).toLower().toUtf8() + url.mid(sep).toUtf8();
}

} // namespace

FFmpegPlayer::FFmpegPlayer(QObject *parent)
    : QObject(parent)
{
    FfmpegLog::install();
    avformat_network_init();
}

FFmpegPlayer::~FFmpegPlayer()
{
    // A paused or merely opened player still holds contexts (and a paused one
    // an idling task), so release whatever is left, not only when playing.
    if (m_playing)
        stop();
    else if (m_formatCtx || m_codecCtx || m_decodeFuture.isRunning())
        cleanup();
    avformat_network_deinit();
}

QByteArray FFmpegPlayer::rtspTimeoutOptionName()
{
    // libavformat 59 renamed the RTSP socket time-out "stimeout" to "timeout".
#if LIBAVFORMAT_VERSION_MAJOR < 59
    return QByteArrayLiteral("stimeout");
#else
    return QByteArrayLiteral("timeout");
#endif
}

bool FFmpegPlayer::isUdpUrl(const QString &url)
{
    return hasPrefix(url, "udp://");
}

bool FFmpegPlayer::isRtspUrl(const QString &url)
{
    return hasPrefix(url, "rtsp://");
}

QList<FFmpegPlayer::Option> FFmpegPlayer::optionsFor(const QString &url, int bufferSize,
                                                      const QString &rtspTransport,
                                                      int timeout, int maxDelay)
{
    QList<Option> options;
    if (isUdpUrl(url)) {
        // Fixed: large socket buffers and a long probe for unicast TS.
        options = {{"buffer_size", "8192000"}, {"rcvbuf", "16777216"},
                   {"timeout", QByteArray::number(kUdpTimeoutUs)}, {"reuse", "1"},
                   {"probesize", "10000000"},  {"analyzeduration", "5000000"}};
    } else if (isRtspUrl(url)) {
        options = {{"rtsp_transport", rtspTransport.toUtf8()},
                   {rtspTimeoutOptionName(), QByteArray::number(timeout)},
                   {"buffer_size", QByteArray::number(bufferSize)},
                   {"max_delay", QByteArray::number(maxDelay)},
                   {"fflags", "nobuffer"},
                   {"flags", "low_delay"},
                   {"avioflags", "direct"},
                   {"probesize", "5000000"},
                   {"analyzeduration", "500000"},
                   {"framedrop", "1"}};
    } else {
        options = {{"buffer_size", QByteArray::number(bufferSize)},
                   {"timeout", QByteArray::number(timeout)}};
    }
    return options;
}

void FFmpegPlayer::setupOptions()
{
    if (m_options)
        av_dict_free(&m_options);
    const QList<Option> options =
        optionsFor(m_url, m_bufferSize, m_rtspTransport, m_timeout.load(), m_maxDelay);
    for (const Option &o : options)
        av_dict_set(&m_options, o.first.constData(), o.second.constData(), 0);
    if (isUdpUrl(m_url))
        qDebug() << "[FFmpegPlayer] UDP单播流参数已设置";
}

int FFmpegPlayer::interruptCallback(void *opaque)
{
    // Called very often from inside FFmpeg, on the GUI thread during open()
    // and on the decode task's thread afterwards: two atomic loads and, only
    // while an open deadline is set, a read of the monotonic clock.
    auto *self = static_cast<FFmpegPlayer *>(opaque);
    if (self->m_stopRequested.load())
        return 1;
    const qint64 deadline = self->m_openDeadline.load();
    return deadline > 0 && av_gettime_relative() >= deadline ? 1 : 0;
}

qint64 FFmpegPlayer::nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

QString FFmpegPlayer::errorText(int code)
{
    char buf[256] = {0};
    av_strerror(code, buf, sizeof(buf));
    return QString::fromUtf8(buf);
}

bool FFmpegPlayer::open(const QString &url)
{
    // Never replace the contexts under a live decode task: a playing player
    // is stopped; a paused or merely opened one is released silently.
    if (m_playing)
        stop();
    else if (m_formatCtx || m_codecCtx || m_decodeFuture.isRunning())
        cleanup();

    QMutexLocker locker(&m_mutex);
    m_url = url;
    setupOptions();
    const bool udp = isUdpUrl(url);
    const QByteArray address = ffmpegAddress(url);

    // A UDP open gives up once its socket time-out has passed in total; the
    // deadline ends with this call on every path.
    struct DeadlineGuard
    {
        std::atomic<qint64> &deadline;
        ~DeadlineGuard() { deadline = 0; }
    } deadlineGuard{m_openDeadline};
    if (udp)
        m_openDeadline = av_gettime_relative() + kUdpTimeoutUs;

    auto allocContext = [this]() -> bool {
        m_formatCtx = avformat_alloc_context();
        if (!m_formatCtx)
            return false;
        m_formatCtx->interrupt_callback.callback = &FFmpegPlayer::interruptCallback;
        m_formatCtx->interrupt_callback.opaque = this;
        return true;
    };

    if (!allocContext()) {
        emit errorOccurred(QStringLiteral("无法分配格式上下文"));
        return false;
    }
    m_stopRequested = false;

    // UDP: the "mpegts" demuxer first, then automatic detection. FFmpeg
    // frees the context of a failed open, so the retry gets a fresh one that
    // again carries the interrupt callback. Empty when that allocation fails.
    auto openUdp = [&]() -> std::optional<int> {
        const AVInputFormat *mpegts = av_find_input_format("mpegts");
        if (!mpegts)
            return avformat_open_input(&m_formatCtx, address.constData(), nullptr, &m_options);
        qDebug() << "[FFmpegPlayer] 尝试以 MPEG-TS 格式打开 UDP 流";
        const int forced = avformat_open_input(&m_formatCtx, address.constData(), mpegts, &m_options);
        if (forced >= 0)
            return forced;
        qDebug() << "[FFmpegPlayer] MPEG-TS 格式打开失败:" << errorText(forced);
        if (!allocContext())
            return std::nullopt;
        return avformat_open_input(&m_formatCtx, address.constData(), nullptr, &m_options);
    };

    int ret = 0;
    if (udp) {
        const std::optional<int> opened = openUdp();
        if (!opened) {
            emit errorOccurred(QStringLiteral("无法分配格式上下文"));
            return false;
        }
        ret = *opened;
        if (ret < 0) {
            m_formatCtx = nullptr;
            emit errorOccurred(QStringLiteral("无法打开UDP流: %1").arg(errorText(ret)));
            return false;
        }
    } else {
        ret = avformat_open_input(&m_formatCtx, address.constData(), nullptr, &m_options);
        if (ret < 0) {
            m_formatCtx = nullptr;
            emit errorOccurred(QStringLiteral("无法打开视频流: %1").arg(errorText(ret)));
            return false;
        }
    }

    if (avformat_find_stream_info(m_formatCtx, nullptr) < 0) {
        avformat_close_input(&m_formatCtx);
        emit errorOccurred(QStringLiteral("无法获取流信息"));
        return false;
    }

    m_videoStreamIndex =
        av_find_best_stream(m_formatCtx, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (m_videoStreamIndex < 0 && udp) {
        qDebug() << "[FFmpegPlayer] UDP流未立即检测到视频流，等待...";
        QThread::sleep(1);
        // A second avformat_find_stream_info() on the same context crashes
        // libavformat (it freed the per-stream probe state of the first
        // call), so the second probe runs on a freshly opened input.
        avformat_close_input(&m_formatCtx);
        setupOptions();
        if (allocContext()) {
            const std::optional<int> reopened = openUdp();
            if (!reopened || *reopened < 0)
                m_formatCtx = nullptr;
        }
        if (m_formatCtx && avformat_find_stream_info(m_formatCtx, nullptr) >= 0)
            m_videoStreamIndex =
                av_find_best_stream(m_formatCtx, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    }
    if (m_videoStreamIndex < 0) {
        m_videoStreamIndex = -1;
        if (m_formatCtx)
            avformat_close_input(&m_formatCtx);
        emit errorOccurred(QStringLiteral("未找到视频流"));
        return false;
    }

    AVStream *stream = m_formatCtx->streams[m_videoStreamIndex];
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    auto fail = [this](const QString &text, bool freeCodec) {
        if (freeCodec)
            avcodec_free_context(&m_codecCtx);
        avformat_close_input(&m_formatCtx);
        m_videoStreamIndex = -1;
        emit errorOccurred(text);
        return false;
    };
    if (!codec)
        return fail(QStringLiteral("不支持的解码器"), false);
    qDebug() << "[FFmpegPlayer] 使用解码器:" << codec->name;

    m_codecCtx = avcodec_alloc_context3(codec);
    if (!m_codecCtx)
        return fail(QStringLiteral("无法创建解码器上下文"), false);
    if (avcodec_parameters_to_context(m_codecCtx, stream->codecpar) < 0)
        return fail(QStringLiteral("无法复制编解码器参数"), true);
    m_codecCtx->thread_count = 1;
    ret = avcodec_open2(m_codecCtx, codec, nullptr);
    if (ret < 0)
        return fail(QStringLiteral("无法打开解码器: %1").arg(errorText(ret)), true);

    qDebug() << "[FFmpegPlayer] 成功打开视频流，使用软件解码";
    m_connectionLostEmitted = false;
    return true;
}

void FFmpegPlayer::play()
{
    QMutexLocker locker(&m_mutex);
    if (!m_formatCtx || m_videoStreamIndex == -1) {
        emit errorOccurred(QStringLiteral("播放器未初始化"));
        return;
    }
    if (m_playing)
        return;

    m_playing = true;
    m_decodeRunning = true;
    {
        QMutexLocker frameLocker(&m_lastFrameMutex);
        m_lastFrameTime = nowMs();
    }

    if (!m_renderTimer) {
        m_renderTimer = new QTimer(this);
        m_renderTimer->setTimerType(Qt::PreciseTimer);
        connect(m_renderTimer, &QTimer::timeout, this, &FFmpegPlayer::renderFrame);
    }
    m_renderTimer->start(m_frameInterval);

    if (!m_heartbeatTimer) {
        m_heartbeatTimer = new QTimer(this);
        connect(m_heartbeatTimer, &QTimer::timeout, this, &FFmpegPlayer::checkHeartbeat);
    }
    m_heartbeatTimer->start(1000);

    // After pause() the task of the earlier play() is alive and idling on
    // these very contexts: it simply resumes, a second one is never started.
    // A task exists only between play() and cleanup(), and cleanup() waits
    // for its end, so a running future here is always that idling task.
    if (!m_decodeFuture.isRunning())
        m_decodeFuture = QtConcurrent::run([this]() { decodeLoop(); });

    // Emitted without the lock, so a directly connected receiver may call
    // back into the player.
    locker.unlock();
    emit playingStateChanged(true);
    qDebug() << "[FFmpegPlayer] 开始播放，渲染间隔:" << m_frameInterval << "ms";
}

void FFmpegPlayer::pause()
{
    QMutexLocker locker(&m_mutex);
    if (!m_playing)
        return;
    m_playing = false;
    if (m_renderTimer)
        m_renderTimer->stop();
    locker.unlock();
    emit playingStateChanged(false);
    qDebug() << "[FFmpegPlayer] 暂停播放";
}

void FFmpegPlayer::stop()
{
    qDebug() << "[FFmpegPlayer] stop() 开始";
    cleanup();
    emit playingStateChanged(false);
    qDebug() << "[FFmpegPlayer] stop() 完成";
}

void FFmpegPlayer::close()
{
    cleanup();
    qDebug() << "[FFmpegPlayer] 播放器已关闭";
}

bool FFmpegPlayer::isPlaying() const
{
    return m_playing;
}

bool FFmpegPlayer::isLossPending() const
{
    QMutexLocker locker(&m_mutex);
    return m_connectionLostEmitted;
}

void FFmpegPlayer::setBufferSize(int size)
{
    m_bufferSize = size;
}

void FFmpegPlayer::setRtspTransport(const QString &transport)
{
    m_rtspTransport = transport;
}

void FFmpegPlayer::setTimeout(int timeout)
{
    m_timeout = timeout;
}

void FFmpegPlayer::setFrameInterval(int msec)
{
    m_frameInterval = std::clamp(msec, 1, 1000);
}

void FFmpegPlayer::setMaxDelay(int maxDelay)
{
    m_maxDelay = std::max(maxDelay, 0);
}

void FFmpegPlayer::waitForDecodeTask(const char *waitLine, bool logResult)
{
    if (!m_decodeFuture.isRunning())
        return;
    qDebug() << waitLine;
    for (int i = 0; i < kWaitPolls && m_decodeFuture.isRunning(); ++i)
        QThread::msleep(kWaitPollMs);
    const bool ended = !m_decodeFuture.isRunning();
    if (logResult) {
        if (ended)
            qDebug() << "[FFmpegPlayer] 解码线程已退出";
        else
            qDebug() << "[FFmpegPlayer] 解码线程未退出（超时），强制处理";
    }
    // The contexts are freed right after this, so a task that is still
    // inside FFmpeg is waited for to the end; the interrupt callback makes a
    // blocked read return promptly once m_stopRequested is set.
    if (!ended)
        m_decodeFuture.waitForFinished();
}

void FFmpegPlayer::cleanup()
{
    qDebug() << "[FFmpegPlayer] cleanup() 开始";
    m_decodeRunning = false;
    m_stopRequested = true;
    {
        QMutexLocker locker(&m_mutex);
        m_playing = false;
    }

    if (m_heartbeatTimer)
        m_heartbeatTimer->stop();
    if (m_renderTimer) {
        m_renderTimer->stop();
        delete m_renderTimer;
        m_renderTimer = nullptr;
    }

    waitForDecodeTask("[FFmpegPlayer] 等待解码线程退出...", true);

    {
        QMutexLocker locker(&m_imageMutex);
        m_currentImage = QImage();
    }

    if (m_swsCtx) {
        sws_freeContext(m_swsCtx);
        m_swsCtx = nullptr;
    }
    m_swsWidth = 0;
    m_swsHeight = 0;
    m_swsFormat = -1;
    if (m_codecCtx)
        avcodec_free_context(&m_codecCtx);
    if (m_formatCtx)
        avformat_close_input(&m_formatCtx);
    if (m_options)
        av_dict_free(&m_options);
    m_videoStreamIndex = -1;
    {
        QMutexLocker locker(&m_mutex);
        m_connectionLostEmitted = false;
    }
    qDebug() << "[FFmpegPlayer] cleanup() 完成";
}

void FFmpegPlayer::reportConnectionLost(const char *logLine)
{
    QMutexLocker locker(&m_mutex);
    if (!m_playing || m_connectionLostEmitted)
        return;
    m_connectionLostEmitted = true;
    locker.unlock();
    qDebug() << logLine;
    emit connectionLost();
}

void FFmpegPlayer::decodeLoop()
{
    qDebug() << "[FFmpegPlayer] 解码线程已启动";
    QThread::currentThread()->setPriority(QThread::LowPriority);
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    int errorCount = 0;

    while (m_decodeRunning && packet && frame) {
        if (m_stopRequested)
            break;

        bool playing;
        {
            QMutexLocker locker(&m_mutex);
            playing = m_playing;
        }
        if (!playing) {
            QThread::msleep(20);
            continue;
        }
        if (!m_formatCtx) {
            QThread::msleep(50);
            continue;
        }

        const int ret = av_read_frame(m_formatCtx, packet);
        if (ret < 0) {
            if (ret == AVERROR_EXIT) {
                qDebug() << "[FFmpegPlayer] 读取被中断";
                break;
            }
            av_packet_unref(packet);
            bool stillPlaying;
            {
                QMutexLocker locker(&m_mutex);
                stillPlaying = m_playing;
            }
            if (!m_decodeRunning || !stillPlaying) {
                qDebug() << "[FFmpegPlayer] 检测到停止标志，退出循环";
                break;
            }
            ++errorCount;
            if (ret == AVERROR_EOF) {
                qDebug() << "[FFmpegPlayer] 流结束";
                reportConnectionLost("[FFmpegPlayer] 发出连接丢失信号（EOF）");
                QThread::msleep(100);
            } else if (ret == AVERROR(EAGAIN)) {
                QThread::msleep(10);
            } else {
                qDebug() << "[FFmpegPlayer] av_read_frame 错误:" << errorText(ret) << "错误码:"
                         << ret;
                if (ret == AVERROR(EIO) || ret == AVERROR(ETIMEDOUT) || ret == AVERROR(ENETUNREACH)
                    || ret == AVERROR(ENETDOWN) || ret == AVERROR(ECONNRESET)) {
                    reportConnectionLost("[FFmpegPlayer] 发出连接丢失信号（网络错误）");
                }
                QThread::msleep(std::min(50 * errorCount, 1000));
            }
            continue;
        }

        if (m_stopRequested) {
            // The interrupt cut the read short and libavformat handed back
            // what its parser still held instead of the abort code.
            av_packet_unref(packet);
            qDebug() << "[FFmpegPlayer] 读取被中断";
            break;
        }
        errorCount = 0;
        {
            QMutexLocker locker(&m_lastFrameMutex);
            m_lastFrameTime = nowMs();
        }
        {
            QMutexLocker locker(&m_mutex);
            m_connectionLostEmitted = false;
        }

        if (packet->stream_index != m_videoStreamIndex) {
            av_packet_unref(packet);
            QThread::msleep(1);
            continue;
        }

        const int sent = avcodec_send_packet(m_codecCtx, packet);
        av_packet_unref(packet);
        if (sent == AVERROR(EAGAIN)) {
            QThread::msleep(1);
            continue;
        }
        if (sent < 0)
            continue;
        while (avcodec_receive_frame(m_codecCtx, frame) >= 0) {
            QImage image = convertFrame(frame);
            av_frame_unref(frame);
            if (!image.isNull()) {
                QMutexLocker locker(&m_imageMutex);
                m_currentImage = image;
            }
        }
        QThread::msleep(1);
    }

    qDebug() << "[FFmpegPlayer] 解码线程退出循环";
    av_packet_free(&packet);
    av_frame_free(&frame);
    qDebug() << "[FFmpegPlayer] 解码线程已结束";
}

QImage FFmpegPlayer::convertFrame(AVFrame *frame)
{
    if (!frame || !frame->data[0] || frame->width <= 0 || frame->height <= 0)
        return QImage();

    if (!m_swsCtx || frame->width != m_swsWidth || frame->height != m_swsHeight
        || frame->format != m_swsFormat) {
        if (m_swsCtx) {
            sws_freeContext(m_swsCtx);
            m_swsCtx = nullptr;
        }
        m_swsCtx = sws_getContext(frame->width, frame->height,
                                  static_cast<AVPixelFormat>(frame->format), frame->width,
                                  frame->height, AV_PIX_FMT_RGBA, SWS_FAST_BILINEAR, nullptr,
                                  nullptr, nullptr);
        if (!m_swsCtx) {
            qDebug() << "[FFmpegPlayer] 无法创建SwsContext";
            return QImage();
        }
        m_swsWidth = frame->width;
        m_swsHeight = frame->height;
        m_swsFormat = frame->format;
    }

    QImage image(frame->width, frame->height, QImage::Format_RGBA8888);
    if (image.isNull())
        return QImage();
    uint8_t *dst[4] = {image.bits(), nullptr, nullptr, nullptr};
    int dstStride[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    const int result =
        sws_scale(m_swsCtx, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
    if (result > 0)
        return image;
    qDebug() << "[FFmpegPlayer] 图像转换失败:" << result;
    return QImage();
}

void FFmpegPlayer::renderFrame()
{
    QImage copy;
    {
        QMutexLocker locker(&m_imageMutex);
        if (!m_currentImage.isNull())
            copy = m_currentImage;
    }
    if (!copy.isNull())
        emit frameReady(copy);
}

void FFmpegPlayer::checkHeartbeat()
{
    {
        QMutexLocker locker(&m_mutex);
        if (!m_playing)
            return;
    }
    const qint64 now = nowMs();
    qint64 last;
    {
        QMutexLocker locker(&m_lastFrameMutex);
        last = m_lastFrameTime;
    }
    if (last <= 0 || now - last <= kHeartbeatLimitMs)
        return;
    QMutexLocker locker(&m_mutex);
    if (m_connectionLostEmitted)
        return;
    qDebug() << "[FFmpegPlayer] 心跳检测：3秒内未收到新帧，当前时间:" << now << "最后帧时间:"
             << last << "差值:" << (now - last);
    qDebug() << "[FFmpegPlayer] 判定为连接丢失";
    m_connectionLostEmitted = true;
    locker.unlock();
    emit connectionLost();
}
