#include "FFmpegPlayer.h"

#include "FfmpegLog.h"
#include "HostResolver.h"
#include "StreamAddress.h"
#include "VideoLog.h"

#include <QMutexLocker>
#include <QThread>
#include <QTimer>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/time.h>
#include <libswscale/swscale.h>
}

#include <QDeadlineTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr qint64 kHeartbeatLimitMs = 3000;
// The fixed socket time-out of the UDP option set. It is also the budget of
// a whole UDP open: libavformat runs into the socket time-out once per read
// of the open and of the probe, so a silent source would otherwise take
// several times this long.
constexpr qint64 kUdpTimeoutUs = 10000000;
// A read that blocked this long and then returned a packet returned what
// libavformat still held when its socket timed out.
constexpr qint64 kLeftoverReadMs = 2000;
constexpr int kSecondProbeWaitMs = 1000;
// libswscale scales a picture down only when it has more than this many
// times the converted pixels (see scalingFor()).
constexpr qint64 kScaleInConverterRatio = 4;
// The longest wait for a host name's address.
constexpr int kResolveTimeoutMs = 10000;
// Decoded pictures waiting for the convert thread. Two cover a conversion
// that ends late once; more would only show older pictures later.
constexpr size_t kConvertQueueLimit = 2;

bool hasPrefix(const QString &url, const char *prefix)
{
    return url.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

// RFC 3986: ALPHA *( ALPHA / DIGIT / "+" / "-" / "." )
bool isScheme(QStringView s)
{
    if (s.isEmpty() || !(s.front().isLetter() && s.front().unicode() < 128))
        return false;
    for (QChar c : s) {
        const bool ok = (c.unicode() < 128 && c.isLetterOrNumber()) || c == QLatin1Char('+')
                        || c == QLatin1Char('-') || c == QLatin1Char('.');
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

FFmpegPlayer::FFmpegPlayer(QObject *parent)
    : QObject(parent)
{
    FfmpegLog::install();
    avformat_network_init();
    m_clock.start();
    m_decodeThread = QThread::create([this] { threadMain(); });
    m_decodeThread->setObjectName(QStringLiteral("podscope-decode"));
    m_decodeThread->start(QThread::LowPriority);
    m_convertThread = QThread::create([this] { convertMain(); });
    m_convertThread->setObjectName(QStringLiteral("podscope-conv"));
    m_convertThread->start(QThread::LowPriority);
}

FFmpegPlayer::~FFmpegPlayer()
{
    // The only wait on the decode thread: every blocking call there gives up
    // at once through the interrupt callback, and every pause there is a
    // wait on m_wake, so this ends promptly whatever the network does.
    {
        QMutexLocker locker(&m_mutex);
        m_quit = true;
        m_quitRequested = true;
        ++m_generation;
        m_wake.wakeAll();
    }
    m_decodeThread->wait();
    delete m_decodeThread;
    // A conversion takes milliseconds and never waits on anything else.
    {
        QMutexLocker locker(&m_convertMutex);
        m_convertQuit = true;
        m_convertWake.wakeAll();
    }
    m_convertThread->wait();
    delete m_convertThread;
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

QByteArray FFmpegPlayer::ffmpegAddress(const QString &url)
{
    // FFmpeg looks protocols up by their exact lower-case names, while a
    // scheme is case-insensitive. What stands before "://" in a file path is
    // no scheme and stays as it is.
    const int sep = url.indexOf(QLatin1String("://"));
    if (sep <= 0 || !isScheme(QStringView(url).left(sep)))
        return url.toUtf8();
    return url.left(sep).toLower().toUtf8() + url.mid(sep).toUtf8();
}

bool FFmpegPlayer::isConnectionProblem(Error error)
{
    switch (error) {
    case Error::OpenUdp:
    case Error::OpenStream:
    case Error::StreamInfo: // a silent source: nothing arrived to probe
    case Error::OpenDecoder:
        return true;
    case Error::AllocFormat:
    case Error::NoVideoStream:
    case Error::UnsupportedDecoder:
    case Error::AllocDecoder:
    case Error::CopyParameters:
    case Error::NotInitialized:
        return false;
    }
    return false;
}

bool FFmpegPlayer::isSignOfLife(qint64 readMs, bool previousReadFailed)
{
    return !previousReadFailed && readMs < kLeftoverReadMs;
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
    // No source may make FFmpeg open a local file or another protocol.
    options.append({"protocol_whitelist", StreamAddress::protocolWhitelist(url)});
    return options;
}

QString FFmpegPlayer::errorText(int code)
{
    char buf[256] = {0};
    av_strerror(code, buf, sizeof(buf));
    return QString::fromUtf8(buf);
}

// ------------------------------------------------------------- GUI thread

quint64 FFmpegPlayer::openAsync(const QString &url, int timeoutUs)
{
    if (m_playing)
        stop();
    m_url = url;
    FfmpegLog::rememberSecretsOf(url);
    OpenRequest request;
    request.url = url;
    request.options = optionsFor(url, m_bufferSize, m_rtspTransport,
                                 timeoutUs >= 0 ? timeoutUs : m_timeout.load(), m_maxDelay);
    QMutexLocker locker(&m_mutex);
    request.id = ++m_generation;
    m_pendingOpen = request;
    m_streamOpen = false;
    m_decodeWanted = false;
    m_connectionLostEmitted = false;
    m_wake.wakeAll();
    locker.unlock();
    {
        // The picture of the old stream is not the new one's.
        QMutexLocker imageLocker(&m_imageMutex);
        m_current = Picture();
    }
    return request.id;
}

bool FFmpegPlayer::open(const QString &url)
{
    const quint64 id = openAsync(url);
    QMutexLocker locker(&m_mutex);
    // A later request (stop(), another open) ends the wait as well.
    while (m_openResult.first < id && m_generation.load() == id)
        m_wake.wait(&m_mutex);
    return m_openResult.first == id && m_openResult.second && m_streamOpen;
}

void FFmpegPlayer::emitError(Error error, const QString &text)
{
    emit errorRaised(error, text);
    emit errorOccurred(text);
}

void FFmpegPlayer::play()
{
    QMutexLocker locker(&m_mutex);
    if (!m_streamOpen) {
        locker.unlock();
        emitError(Error::NotInitialized, tr("播放器未初始化"));
        return;
    }
    if (m_playing)
        return;
    m_playing = true;
    m_decodeWanted = true;
    // A full grace period for the heartbeat from the start.
    m_lastPacketMs = m_clock.elapsed();
    m_wake.wakeAll();
    locker.unlock();
    if (!m_heartbeatTimer) {
        m_heartbeatTimer = new QTimer(this);
        connect(m_heartbeatTimer, &QTimer::timeout, this, &FFmpegPlayer::checkHeartbeat);
    }
    m_heartbeatTimer->start(1000);

    emit playingStateChanged(true);
    VIDEO_LOG() << "[FFmpegPlayer] 开始播放";
}

void FFmpegPlayer::pause()
{
    if (!m_playing)
        return;
    m_playing = false;
    {
        QMutexLocker locker(&m_mutex);
        m_decodeWanted = false;
    }
    emit playingStateChanged(false);
    VIDEO_LOG() << "[FFmpegPlayer] 暂停播放";
}

void FFmpegPlayer::stop()
{
    VIDEO_LOG() << "[FFmpegPlayer] stop() 开始";
    cleanup();
    emit playingStateChanged(false);
    VIDEO_LOG() << "[FFmpegPlayer] stop() 完成";
}

void FFmpegPlayer::close()
{
    cleanup();
    VIDEO_LOG() << "[FFmpegPlayer] 播放器已关闭";
}

void FFmpegPlayer::cleanup()
{
    VIDEO_LOG() << "[FFmpegPlayer] cleanup() 开始";
    // The decode thread releases the stream; nothing here waits for it. A
    // newer request number aborts whatever it is blocked in.
    {
        QMutexLocker locker(&m_mutex);
        ++m_generation;
        m_pendingOpen.reset();
        m_releasePending = true;
        m_decodeWanted = false;
        m_streamOpen = false;
        m_connectionLostEmitted = false;
        m_wake.wakeAll();
    }
    m_playing = false;
    if (m_heartbeatTimer)
        m_heartbeatTimer->stop();
    {
        QMutexLocker locker(&m_imageMutex);
        m_current = Picture();
    }
    VIDEO_LOG() << "[FFmpegPlayer] cleanup() 完成";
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

void FFmpegPlayer::setPacketSink(std::shared_ptr<PacketSink> sink)
{
    QMutexLocker locker(&m_sinkMutex);
    m_sink = std::move(sink);
}

FFmpegPlayer::Counters FFmpegPlayer::counters() const
{
    Counters c;
    c.packets = m_packetCount.load();
    c.bytes = m_byteCount.load();
    c.pictures = m_pictureCount.load();
    c.decodeNs = m_decodeNs.load();
    c.width = m_pictureWidth.load();
    c.height = m_pictureHeight.load();
    c.codecId = m_codecId.load();
    return c;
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

void FFmpegPlayer::setMaxDelay(int maxDelay)
{
    m_maxDelay = std::max(maxDelay, 0);
}

void FFmpegPlayer::setTargetArea(const QSize &pixels)
{
    const QSize a = pixels.isValid() ? pixels : QSize(0, 0);
    m_targetArea = (quint64(quint32(a.width())) << 32) | quint32(a.height());
}

QSize FFmpegPlayer::targetArea() const
{
    const quint64 v = m_targetArea.load();
    return QSize(int(v >> 32), int(v & 0xffffffffu));
}

QSize FFmpegPlayer::convertedSize(const QSize &picture, const QSize &area)
{
    if (area.isEmpty() || picture.isEmpty()
        || (picture.width() <= area.width() && picture.height() <= area.height()))
        return picture;
    const double f = std::min(double(area.width()) / picture.width(),
                              double(area.height()) / picture.height());
    return QSize(int(std::lround(picture.width() * f)), int(std::lround(picture.height() * f)))
        .boundedTo(area)
        .expandedTo(QSize(1, 1));
}

FFmpegPlayer::Scaling FFmpegPlayer::scalingFor(const QSize &picture, const QSize &converted)
{
    if (converted == picture)
        return Scaling::None;
    // A whole conversion in stripes, picked nearest-pixel, costs less than
    // libswscale's scaling (1080p into 1280x720: 0.7 against 1.4 ms) until
    // the picture is several times the converted size, when most of the
    // rows it converts are never shown (2160p into 1280x720: libswscale
    // 1.6 ms against 2.2 ms for the whole conversion alone).
    const qint64 whole = qint64(picture.width()) * picture.height();
    const qint64 shown = qint64(converted.width()) * converted.height();
    return whole > kScaleInConverterRatio * shown ? Scaling::Swscale : Scaling::Stripes;
}

void FFmpegPlayer::deliverPicture()
{
    // The one hand-over of a picture: the newest converted one, once. A
    // paused player keeps it for the next play().
    Picture picture;
    {
        QMutexLocker locker(&m_imageMutex);
        m_deliveryPending = false;
        if (!m_playing || m_current.key() == 0 || m_current.key() == m_deliveredKey)
            return;
        picture = m_current;
        m_deliveredKey = picture.key();
    }
    ++m_picturesDelivered;
    if (picture.planes.isNull())
        emit frameReady(picture.image);
    else
        emit planesReady(picture.planes);
}

void FFmpegPlayer::checkHeartbeat()
{
    FfmpegLog::flushRepeats();
    if (!m_playing)
        return;
    const qint64 now = m_clock.elapsed();
    const qint64 last = m_lastPacketMs.load();
    if (last <= 0 || now - last <= kHeartbeatLimitMs)
        return;
    {
        QMutexLocker locker(&m_mutex);
        if (m_connectionLostEmitted)
            return;
        m_connectionLostEmitted = true;
    }
    VIDEO_LOG() << "[FFmpegPlayer] 心跳检测：3秒内未收到新帧，当前时间:" << now << "最后帧时间:"
                << last << "差值:" << (now - last);
    VIDEO_LOG() << "[FFmpegPlayer] 判定为连接丢失";
    emit connectionLost();
}

// ----------------------------------------------------------- decode thread

namespace {
// openInputOnce(): the context itself could not be allocated.
constexpr int kAllocFailed = std::numeric_limits<int>::min();
} // namespace

void FFmpegPlayer::threadMain()
{
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    for (;;) {
        std::optional<OpenRequest> open;
        switch (waitForWork(&open)) {
        case Work::Quit:
            releaseStream();
            return;
        case Work::Release:
            releaseStream();
            break;
        case Work::Open:
            runOpen(*open);
            break;
        case Work::Decode:
            if (packet && frame)
                decodeRound(packet.get(), frame.get());
            break;
        }
    }
}

FFmpegPlayer::Work FFmpegPlayer::waitForWork(std::optional<OpenRequest> *open)
{
    QMutexLocker locker(&m_mutex);
    for (;;) {
        if (m_quit)
            return Work::Quit;
        if (m_pendingOpen) {
            *open = std::move(m_pendingOpen);
            m_pendingOpen.reset();
            m_releasePending = false; // the open releases the old stream first
            return Work::Open;
        }
        if (m_releasePending) {
            m_releasePending = false;
            return Work::Release;
        }
        if (m_decodeWanted && m_streamOpen && m_workGeneration == m_generation)
            return Work::Decode;
        m_wake.wait(&m_mutex);
    }
}

bool FFmpegPlayer::cancelled() const
{
    return m_quitRequested.load() || m_generation.load() != m_workGeneration.load();
}

bool FFmpegPlayer::sleepUnlessCancelled(int ms)
{
    QDeadlineTimer deadline(ms);
    QMutexLocker locker(&m_mutex);
    while (!cancelled()) {
        if (!m_wake.wait(&m_mutex, deadline))
            break;
    }
    return !cancelled();
}

int FFmpegPlayer::interruptCallback(void *opaque)
{
    // Called very often from inside FFmpeg on the decode thread: two atomic
    // loads and, only while an open deadline is set, a read of the clock.
    auto *self = static_cast<FFmpegPlayer *>(opaque);
    if (self->cancelled())
        return 1;
    const qint64 deadline = self->m_openDeadline.load();
    return deadline > 0 && av_gettime_relative() >= deadline ? 1 : 0;
}

void FFmpegPlayer::runOpen(const OpenRequest &request)
{
    releaseStream();
    m_workGeneration = request.id;
    const std::optional<Failure> failure = openStream(request);
    bool current;
    {
        QMutexLocker locker(&m_mutex);
        current = request.id == m_generation;
        if (current && !failure) {
            m_streamOpen = true;
            m_connectionLostEmitted = false;
        }
    }
    const bool ok = current && !failure;
    if (!ok)
        releaseStream(); // a failed or cancelled open leaves no contexts
    emit openFinished(request.id, ok);
    if (failure && current)
        emitError(failure->error, failure->text);
    QMutexLocker locker(&m_mutex);
    m_openResult = {request.id, ok};
    m_wake.wakeAll();
}

std::optional<FFmpegPlayer::Failure> FFmpegPlayer::openStream(const OpenRequest &request)
{
    if (isUdpUrl(request.url))
        VIDEO_LOG() << "[FFmpegPlayer] UDP单播流参数已设置";
    // A UDP open gives up once its socket time-out has passed in total; the
    // deadline ends with this call on every path.
    struct DeadlineGuard
    {
        std::atomic<qint64> &deadline;
        ~DeadlineGuard() { deadline = 0; }
    } deadlineGuard{m_openDeadline};
    if (isUdpUrl(request.url))
        m_openDeadline = av_gettime_relative() + kUdpTimeoutUs;

    OpenRequest resolved = request;
    if (auto failure = resolveHost(&resolved))
        return failure;
    if (auto failure = openInput(resolved))
        return failure;
    if (auto failure = probeVideoStream(resolved))
        return failure;
    if (auto failure = openDecoder())
        return failure;
    applyLowDelay();
    m_codecId = m_codecCtx->codec_id;
    VIDEO_LOG() << "[FFmpegPlayer] 成功打开视频流，使用软件解码";
    return std::nullopt;
}

std::optional<FFmpegPlayer::Failure> FFmpegPlayer::resolveHost(OpenRequest *request)
{
    // FFmpeg's own lookup would run on this thread, where nothing can cut
    // it short; a name is resolved aside and FFmpeg given the address.
    if (!isUdpUrl(request->url) && !isRtspUrl(request->url))
        return std::nullopt;
    const QString host = QUrl(request->url).host();
    if (host.isEmpty())
        return std::nullopt;
    const HostResolver::Result r =
        HostResolver::resolve(host, [this] { return cancelled(); }, kResolveTimeoutMs);
    if (r.address.isEmpty()) {
        const QString text = QStringLiteral("%1: %2").arg(host, r.error);
        if (isUdpUrl(request->url))
            return Failure{Error::OpenUdp, tr("无法打开UDP流: %1").arg(text)};
        return Failure{Error::OpenStream, tr("无法打开视频流: %1").arg(text)};
    }
    if (r.address != host)
        request->url = StreamAddress::withHost(request->url, r.address);
    return std::nullopt;
}

int FFmpegPlayer::openInputOnce(const QByteArray &address, const AVInputFormat *format,
                                const OpenRequest &request)
{
    AVFormatContext *ctx = avformat_alloc_context();
    if (!ctx)
        return kAllocFailed;
    ctx->interrupt_callback.callback = &FFmpegPlayer::interruptCallback;
    ctx->interrupt_callback.opaque = this;
    // The forced MPEG-TS demuxer runs without a parser: see applyLowDelay().
    if (format)
        ctx->flags |= AVFMT_FLAG_NOPARSE;
    AVDictionary *options = nullptr;
    for (const Option &o : request.options)
        av_dict_set(&options, o.first.constData(), o.second.constData(), 0);
    // FFmpeg frees the context of a failed open and keeps in the dictionary
    // the options it did not use.
    const int ret = avformat_open_input(&ctx, address.constData(), format, &options);
    m_options.reset(options);
    if (ret >= 0)
        m_formatCtx.reset(ctx);
    return ret;
}

std::optional<FFmpegPlayer::Failure> FFmpegPlayer::openInput(const OpenRequest &request)
{
    const QByteArray address = ffmpegAddress(request.url);
    const bool udp = isUdpUrl(request.url);
    int ret;
    const AVInputFormat *mpegts = udp ? av_find_input_format("mpegts") : nullptr;
    if (mpegts) {
        // UDP: the "mpegts" demuxer first, then automatic detection.
        VIDEO_LOG() << "[FFmpegPlayer] 尝试以 MPEG-TS 格式打开 UDP 流";
        ret = openInputOnce(address, mpegts, request);
        if (ret < 0 && ret != kAllocFailed && !cancelled()) {
            VIDEO_LOG() << "[FFmpegPlayer] MPEG-TS 格式打开失败:" << errorText(ret);
            ret = openInputOnce(address, nullptr, request);
        }
    } else {
        ret = openInputOnce(address, nullptr, request);
    }
    if (ret == kAllocFailed)
        return Failure{Error::AllocFormat, tr("无法分配格式上下文")};
    if (ret < 0 && udp)
        return Failure{Error::OpenUdp, tr("无法打开UDP流: %1").arg(errorText(ret))};
    if (ret < 0)
        return Failure{Error::OpenStream, tr("无法打开视频流: %1").arg(errorText(ret))};
    return std::nullopt;
}

std::optional<FFmpegPlayer::Failure> FFmpegPlayer::probeVideoStream(const OpenRequest &request)
{
    if (avformat_find_stream_info(m_formatCtx.get(), nullptr) < 0)
        return Failure{Error::StreamInfo, tr("无法获取流信息")};
    m_videoStreamIndex =
        av_find_best_stream(m_formatCtx.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (m_videoStreamIndex < 0 && isUdpUrl(request.url)) {
        VIDEO_LOG() << "[FFmpegPlayer] UDP流未立即检测到视频流，等待...";
        // A second avformat_find_stream_info() on the same context crashes
        // libavformat (it freed the per-stream probe state of the first
        // call), so the second probe runs on a freshly opened input.
        m_formatCtx.reset();
        if (sleepUnlessCancelled(kSecondProbeWaitMs) && !openInput(request)
            && avformat_find_stream_info(m_formatCtx.get(), nullptr) >= 0) {
            m_videoStreamIndex =
                av_find_best_stream(m_formatCtx.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        }
    }
    if (m_videoStreamIndex < 0) {
        m_videoStreamIndex = -1;
        return Failure{Error::NoVideoStream, tr("未找到视频流")};
    }
    return std::nullopt;
}

std::optional<FFmpegPlayer::Failure> FFmpegPlayer::openDecoder()
{
    const AVStream *stream = m_formatCtx->streams[m_videoStreamIndex];
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return Failure{Error::UnsupportedDecoder, tr("不支持的解码器")};
    VIDEO_LOG() << "[FFmpegPlayer] 使用解码器:" << codec->name;
    m_codecCtx.reset(avcodec_alloc_context3(codec));
    if (!m_codecCtx)
        return Failure{Error::AllocDecoder, tr("无法创建解码器上下文")};
    if (avcodec_parameters_to_context(m_codecCtx.get(), stream->codecpar) < 0)
        return Failure{Error::CopyParameters, tr("无法复制编解码器参数")};
    m_codecCtx->thread_count = 1;
    const int ret = avcodec_open2(m_codecCtx.get(), codec, nullptr);
    if (ret < 0)
        return Failure{Error::OpenDecoder, tr("无法打开解码器: %1").arg(errorText(ret))};
    return std::nullopt;
}

void FFmpegPlayer::applyLowDelay()
{
    // An MPEG-TS stream carries one whole picture per PES packet (as
    // encoders and FFmpeg's own muxer write it). A parser would hold each
    // picture until the next one begins, one frame interval; the demuxer
    // runs without one (openInputOnce) and the joiner mends its cut pieces,
    // so each picture goes on once its last byte is in.
    m_joinPieces = (m_formatCtx->flags & AVFMT_FLAG_NOPARSE) != 0;
    const AVCodecID id = m_formatCtx->streams[m_videoStreamIndex]->codecpar->codec_id;
    m_joiner = PesPieceJoiner(id == AV_CODEC_ID_H264   ? PesPieceJoiner::Codec::H264
                              : id == AV_CODEC_ID_HEVC ? PesPieceJoiner::Codec::H265
                                                       : PesPieceJoiner::Codec::Other);
}

void FFmpegPlayer::releaseStream()
{
    if (m_decodeStarted) {
        VIDEO_LOG() << "[FFmpegPlayer] 解码线程退出循环";
        VIDEO_LOG() << "[FFmpegPlayer] 解码线程已结束";
        m_decodeStarted = false;
    }
    releaseConversion();
    closeTap();
    m_codecId = 0;
    m_joiner.reset();
    m_joinPieces = false;
    m_codecCtx.reset();
    m_formatCtx.reset();
    m_options.reset();
    m_videoStreamIndex = -1;
    m_errorCount = 0;
    m_previousReadFailed = false;
}

void FFmpegPlayer::releaseConversion()
{
    // Pictures of the ended stream are not converted any more; the convert
    // thread frees its converter and buffers.
    std::deque<DecodedPicture> dropped;
    QMutexLocker locker(&m_convertMutex);
    dropped.swap(m_convertQueue);
    m_convertRelease = true;
    m_convertWake.wakeAll();
}

void FFmpegPlayer::decodeRound(AVPacket *packet, AVFrame *frame)
{
    if (!m_decodeStarted) {
        VIDEO_LOG() << "[FFmpegPlayer] 解码线程已启动";
        m_decodeStarted = true;
        m_errorCount = 0;
    }
    if (readStep(packet))
        decodeStep(packet, frame);
}

bool FFmpegPlayer::readStep(AVPacket *packet)
{
    QElapsedTimer took;
    took.start();
    const int ret = av_read_frame(m_formatCtx.get(), packet);
    if (cancelled() || ret == AVERROR_EXIT) {
        // The interrupt cut the read short; libavformat may have handed back
        // what its parser still held instead of the abort code.
        av_packet_unref(packet);
        if (ret >= 0 || ret == AVERROR_EXIT)
            VIDEO_LOG() << "[FFmpegPlayer] 读取被中断";
        else
            VIDEO_LOG() << "[FFmpegPlayer] 检测到停止标志，退出循环";
        return false;
    }
    if (ret < 0) {
        av_packet_unref(packet);
        handleReadError(ret);
        return false;
    }
    const bool alive = isSignOfLife(took.elapsed(), m_previousReadFailed);
    m_previousReadFailed = false;
    m_errorCount = 0;
    if (alive) {
        m_lastPacketMs = m_clock.elapsed();
        QMutexLocker locker(&m_mutex);
        m_connectionLostEmitted = false;
    }
    if (packet->stream_index != m_videoStreamIndex) {
        av_packet_unref(packet);
        return false;
    }
    return true;
}

void FFmpegPlayer::tapPacket(const AVPacket *packet)
{
    std::shared_ptr<PacketSink> sink;
    {
        QMutexLocker locker(&m_sinkMutex);
        sink = m_sink;
    }
    if (sink != m_tapped) {
        closeTap();
        if (sink) {
            const AVStream *stream = m_formatCtx->streams[m_videoStreamIndex];
            sink->streamOpened(stream->codecpar, stream->time_base);
        }
        m_tapped = sink;
    }
    if (sink)
        sink->packetRead(packet);
}

void FFmpegPlayer::closeTap()
{
    if (m_tapped)
        m_tapped->streamClosed();
    m_tapped.reset();
}

void FFmpegPlayer::handleReadError(int ret)
{
    m_previousReadFailed = ret != AVERROR(EAGAIN);
    ++m_errorCount;
    if (ret == AVERROR_EOF) {
        VIDEO_LOG() << "[FFmpegPlayer] 流结束";
        reportConnectionLost("[FFmpegPlayer] 发出连接丢失信号（EOF）");
        sleepUnlessCancelled(100);
        return;
    }
    if (ret == AVERROR(EAGAIN)) {
        sleepUnlessCancelled(10);
        return;
    }
    VIDEO_LOG() << "[FFmpegPlayer] av_read_frame 错误:" << errorText(ret) << "错误码:" << ret;
    if (ret == AVERROR(EIO) || ret == AVERROR(ETIMEDOUT) || ret == AVERROR(ENETUNREACH)
        || ret == AVERROR(ENETDOWN) || ret == AVERROR(ECONNRESET))
        reportConnectionLost("[FFmpegPlayer] 发出连接丢失信号（网络错误）");
    sleepUnlessCancelled(std::min(50 * m_errorCount, 1000));
}

void FFmpegPlayer::reportConnectionLost(const char *logLine)
{
    {
        QMutexLocker locker(&m_mutex);
        if (!m_decodeWanted || m_connectionLostEmitted)
            return;
        m_connectionLostEmitted = true;
    }
    VIDEO_LOG() << logLine;
    emit connectionLost();
}

void FFmpegPlayer::decodeStep(AVPacket *packet, AVFrame *frame)
{
    if (!m_joinPieces) {
        sendToDecoder(packet, frame);
        return;
    }
    m_joiner.push(packet);
    while (m_joiner.take(packet))
        sendToDecoder(packet, frame);
}

void FFmpegPlayer::sendToDecoder(AVPacket *packet, AVFrame *frame)
{
    // A whole picture: what a recorder keeps, and what the readout counts.
    tapPacket(packet);
    ++m_packetCount;
    m_byteCount += packet->size;
    QElapsedTimer took;
    took.start();
    const int sent = avcodec_send_packet(m_codecCtx.get(), packet);
    av_packet_unref(packet);
    if (sent < 0) {
        m_decodeNs += took.nsecsElapsed();
        return; // the packet is dropped
    }
    while (avcodec_receive_frame(m_codecCtx.get(), frame) >= 0) {
        m_decodeNs += took.nsecsElapsed();
        ++m_pictureCount;
        m_pictureWidth = frame->width;
        m_pictureHeight = frame->height;
        queueForConversion(frame);
        took.start();
    }
    m_decodeNs += took.nsecsElapsed();
}

void FFmpegPlayer::queueForConversion(AVFrame *frame)
{
    // The picture's buffers are reference-counted: they stay valid after the
    // decoder moves on, or is closed.
    FramePtr picture(av_frame_alloc());
    if (!picture) {
        av_frame_unref(frame);
        return;
    }
    av_frame_move_ref(picture.get(), frame);
    keepLastPicture(picture.get());
    DecodedPicture skipped;
    QMutexLocker locker(&m_convertMutex);
    if (m_convertQueue.size() >= kConvertQueueLimit) {
        skipped = std::move(m_convertQueue.front());
        m_convertQueue.pop_front();
    }
    m_convertQueue.push_back({m_workGeneration.load(), std::move(picture)});
    m_convertWake.wakeAll();
}

void FFmpegPlayer::keepLastPicture(const AVFrame *frame)
{
    // One more reference to the decoder's buffers, nothing copied.
    std::shared_ptr<const AVFrame> kept(av_frame_clone(frame), [](const AVFrame *f) {
        AVFrame *p = const_cast<AVFrame *>(f);
        av_frame_free(&p);
    });
    if (!kept || !kept->data[0])
        return;
    QMutexLocker locker(&m_lastPictureMutex);
    m_lastPicture.swap(kept);
}

// ---------------------------------------------------------- convert thread

void FFmpegPlayer::convertMain()
{
    for (;;) {
        DecodedPicture next;
        bool release = false;
        {
            QMutexLocker locker(&m_convertMutex);
            while (!m_convertQuit && !m_convertRelease && m_convertQueue.empty())
                m_convertWake.wait(&m_convertMutex);
            if (m_convertQuit)
                break;
            if (m_convertRelease) {
                m_convertRelease = false;
                release = true;
            } else {
                next = std::move(m_convertQueue.front());
                m_convertQueue.pop_front();
            }
        }
        if (release) {
            releaseBuffers();
            continue;
        }
        if (next.request != m_generation.load())
            continue; // a newer request ended this picture's stream
        Picture picture;
        if (output() == Output::Planes)
            picture.planes = planesOf(next.frame.get());
        else
            picture.image = convertFrame(next.frame.get());
        next.frame.reset();
        if (picture.key() != 0)
            publishPicture(picture, next.request);
    }
    releaseBuffers();
}

void FFmpegPlayer::releaseBuffers()
{
    m_swsCtx.reset();
    m_stripes.release();
    m_buffers.fill(QImage());
    m_nextBuffer = 0;
}

QImage *FFmpegPlayer::freeBuffer(int width, int height)
{
    // A buffer nobody else holds any more (the item has moved on to a newer
    // picture) is written again; otherwise the next slot gets a new one.
    for (QImage &buffer : m_buffers) {
        if (buffer.width() == width && buffer.height() == height && buffer.isDetached()) {
            std::atomic_thread_fence(std::memory_order_acquire);
            return &buffer;
        }
    }
    QImage &slot = m_buffers[m_nextBuffer];
    m_nextBuffer = (m_nextBuffer + 1) % m_buffers.size();
    // Opaque 0xffRRGGBB, drawn by Qt as it is: the converter writes BGRA
    // bytes with alpha 255, which is this layout in memory.
    slot = QImage(width, height, QImage::Format_RGB32);
    return &slot;
}

QImage FFmpegPlayer::convertFrame(const AVFrame *frame)
{
    if (!frame || !frame->data[0] || frame->width <= 0 || frame->height <= 0)
        return QImage();
    const QSize whole(frame->width, frame->height);
    const QSize out = convertedSize(whole, targetArea());
    const bool stripes = scalingFor(whole, out) == Scaling::Stripes && StripeScaler::canCut(frame->format, frame->height);
    const QSize swsOut = stripes ? whole : out;
    m_swsCtx.reset(sws_getCachedContext(m_swsCtx.release(), frame->width, frame->height,
                                        static_cast<AVPixelFormat>(frame->format),
                                        swsOut.width(), swsOut.height(), AV_PIX_FMT_BGRA,
                                        SWS_FAST_BILINEAR, nullptr, nullptr, nullptr));
    if (!m_swsCtx) {
        VIDEO_LOG() << "[FFmpegPlayer] 无法创建SwsContext";
        return QImage();
    }
    applyColourFlags(m_swsCtx.get(), frame);
    QImage *buffer = freeBuffer(out.width(), out.height());
    if (buffer->isNull())
        return QImage();
    if (stripes) {
        if (m_stripes.convert(m_swsCtx.get(), frame, buffer))
            return *buffer;
        VIDEO_LOG() << "[FFmpegPlayer] 图像转换失败";
        return QImage();
    }
    uint8_t *dst[4] = {buffer->bits(), nullptr, nullptr, nullptr};
    const int dstStride[4] = {static_cast<int>(buffer->bytesPerLine()), 0, 0, 0};
    const int result = sws_scale(m_swsCtx.get(), frame->data, frame->linesize, 0,
                                 frame->height, dst, dstStride);
    if (result > 0)
        return *buffer;
    VIDEO_LOG() << "[FFmpegPlayer] 图像转换失败:" << result;
    return QImage();
}

QImage FFmpegPlayer::fullSizeImage(const AVFrame *frame)
{
    if (!frame || !frame->data[0] || frame->width <= 0 || frame->height <= 0)
        return QImage();
    SwsContextPtr converter(sws_getContext(frame->width, frame->height,
                                           static_cast<AVPixelFormat>(frame->format), frame->width,
                                           frame->height, AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr,
                                           nullptr, nullptr));
    QImage image(frame->width, frame->height, QImage::Format_RGB32);
    if (!converter || image.isNull())
        return QImage();
    applyColourFlags(converter.get(), frame);
    uint8_t *dst[4] = {image.bits(), nullptr, nullptr, nullptr};
    const int dstStride[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    if (sws_scale(converter.get(), frame->data, frame->linesize, 0, frame->height, dst, dstStride) <= 0)
        return QImage();
    return image;
}

std::shared_ptr<const AVFrame> FFmpegPlayer::lastPicture() const
{
    QMutexLocker locker(&m_lastPictureMutex);
    return m_lastPicture;
}

void FFmpegPlayer::applyColourFlags(SwsContext *converter, const AVFrame *frame)
{
    // The stream's own colour flags, as the GPU path reads them; the
    // converter's default (BT.601, range by pixel format) is left alone
    // where it already is what they say.
    const ColourMatrix::Standard standard = ColourMatrix::standardOf(frame->colorspace);
    const bool full = ColourMatrix::isFullRange(frame->color_range, frame->format);
    const bool jpegFormat = ColourMatrix::isFullRange(AVCOL_RANGE_UNSPECIFIED, frame->format);
    if (standard == ColourMatrix::Standard::Bt601 && full == jpegFormat)
        return;
    const int cs = standard == ColourMatrix::Standard::Bt709 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    sws_setColorspaceDetails(converter, sws_getCoefficients(cs), full ? 1 : 0,
                             sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
}

VideoPlanes FFmpegPlayer::planesOf(AVFrame *frame)
{
    // NV12 and 4:2:0 planes go to the GPU as the decoder made them; other
    // layouts are first rearranged to 4:2:0 (no colour conversion here).
    VideoPlanes planes = VideoPlanes::fromFrame(frame);
    if (!planes.isNull() || !frame || !frame->data[0])
        return planes;
    FramePtr i420(av_frame_alloc());
    if (!i420)
        return {};
    i420->format = AV_PIX_FMT_YUV420P;
    i420->width = frame->width;
    i420->height = frame->height;
    i420->colorspace = frame->colorspace;
    i420->color_range = ColourMatrix::isFullRange(frame->color_range, frame->format)
                            ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    if (av_frame_get_buffer(i420.get(), 0) < 0)
        return {};
    m_swsCtx.reset(sws_getCachedContext(m_swsCtx.release(), frame->width, frame->height,
                                        static_cast<AVPixelFormat>(frame->format), frame->width,
                                        frame->height, AV_PIX_FMT_YUV420P, SWS_FAST_BILINEAR,
                                        nullptr, nullptr, nullptr));
    if (!m_swsCtx)
        return {};
    sws_scale(m_swsCtx.get(), frame->data, frame->linesize, 0, frame->height, i420->data,
              i420->linesize);
    return VideoPlanes::fromFrame(i420.get());
}

void FFmpegPlayer::setOutput(Output output)
{
    m_output = output;
}

FFmpegPlayer::Output FFmpegPlayer::output() const
{
    return m_output.load();
}

void FFmpegPlayer::publishPicture(const Picture &picture, quint64 request)
{
    {
        // Checked under the picture lock, which cleanup() takes after it
        // raised the request number: a picture of an ended stream never
        // outlives the cleanup.
        QMutexLocker locker(&m_imageMutex);
        if (m_quitRequested.load() || m_generation.load() != request)
            return;
        m_current = picture;
        ++m_picturesConverted;
        // One hand-over in flight at a time; it takes the newest picture.
        if (m_deliveryPending)
            return;
        m_deliveryPending = true;
    }
    QMetaObject::invokeMethod(this, &FFmpegPlayer::deliverPicture, Qt::QueuedConnection);
}
