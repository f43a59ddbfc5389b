#pragma once

#include "FfmpegHandles.h"
#include "PacketSink.h"
#include "PesPieceJoiner.h"
#include "StripeScaler.h"
#include "VideoPlanes.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QSize>
#include <QString>
#include <QWaitCondition>

#include <array>
#include <atomic>
#include <deque>
#include <memory>
#include <optional>

struct AVInputFormat;

class QThread;
class QTimer;

// Opens one network video stream (RTSP, UDP MPEG-TS or anything FFmpeg can
// detect), decodes its video in software and hands each new picture to the
// owner once, as soon as it is converted: RGB (at most the painted size) or,
// for a GPU, the YUV planes as decoded. Host names are resolved aside
// (HostResolver) and FFmpeg may use only the source's own protocols.
// Reports the loss of the stream once per outage (end of stream, network
// error, or 3 s without packets).
//
// Threading: the object lives on the GUI thread, where open requests, play,
// pause, stop and the timers run; none of them waits on the network. Every
// blocking FFmpeg call (opening, probing, opening the decoder, reading,
// decoding, closing) runs on the player's own decode thread, one request
// after another. A request number (m_generation) tells the thread's work
// which request it serves; a newer request makes the interrupt callback
// abort the older work at once. Decoded pictures go on to a convert thread
// of the player's own, which turns them into RGB pictures (or wraps their
// planes), so the decode
// thread carries only reading and decoding. A converted picture is handed
// over once: one queued call to the GUI thread (at most one in flight),
// where frameReady (planesReady) carries the newest picture to receivers that take it
// there and then (connected directly); a picture that a newer one overtook
// before the GUI thread was free is skipped, never shown late.
//  - m_mutex guards the request fields (m_pendingOpen, m_releasePending,
//    m_quit, m_decodeWanted, m_streamOpen, m_connectionLostEmitted,
//    m_openResult); m_wake (with m_mutex) wakes the decode thread and the
//    waiter of open().
//  - m_convertMutex guards the convert queue (m_convertQueue,
//    m_convertRelease, m_convertQuit); m_convertWake wakes the convert
//    thread.
//  - m_imageMutex guards m_current, m_deliveredKey and
//    m_deliveryPending.
//  - m_sinkMutex guards m_sink, the packet sink the decode thread feeds;
//    m_lastPictureMutex guards m_lastPicture.
//  - The demuxer and decoder contexts and the fields marked "decode thread"
//    are touched only by the decode thread; the converter context and the
//    picture buffers only by the convert thread.
//  - Atomics: m_generation, m_quitRequested, m_lastPacketMs, m_timeout,
//    m_openDeadline, the picture counters and the health counters
//    (m_packetCount ... m_codecId).
// Lock rule: no signal is emitted while a lock is held. Each signal below
// names the thread that emits it; receivers connect queued.
class FFmpegPlayer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY playingStateChanged)

public:
    // What went wrong, for decisions; the text is for people.
    enum class Error {
        AllocFormat,        // "无法分配格式上下文"
        OpenUdp,            // "无法打开UDP流: %1"
        OpenStream,         // "无法打开视频流: %1"
        StreamInfo,         // "无法获取流信息"
        NoVideoStream,      // "未找到视频流"
        UnsupportedDecoder, // "不支持的解码器"
        AllocDecoder,       // "无法创建解码器上下文"
        CopyParameters,     // "无法复制编解码器参数"
        OpenDecoder,        // "无法打开解码器: %1"
        NotInitialized,     // "播放器未初始化"
    };
    Q_ENUM(Error)

signals:
    // GUI thread: a newly converted picture, each one at most once.
    void frameReady(QImage image);
    // The same for a picture handed over as planes (Output::Planes).
    void planesReady(VideoPlanes planes);
    // Decode thread (open failures) or GUI thread ("播放器未初始化").
    void errorOccurred(QString error);
    void playingStateChanged(bool playing); // GUI thread
    void connectionLost();                  // decode thread (read errors) or GUI thread (heartbeat)
    // Same thread as errorOccurred and just before it: the kind of the error.
    void errorRaised(FFmpegPlayer::Error error, QString text);
    // Decode thread: the outcome of the open request `request` (openAsync()).
    // Emitted before the error signals of a failed open.
    void openFinished(quint64 request, bool ok);

public:
    // One demuxer option, name and value as FFmpeg reads them.
    using Option = QPair<QByteArray, QByteArray>;

    explicit FFmpegPlayer(QObject *parent = nullptr);
    ~FFmpegPlayer() override;

    // Asks the decode thread to open `url` and returns the request number at
    // once; the outcome arrives as openFinished(). A playing player is
    // stopped first. timeoutUs >= 0 replaces the time-out of this one open.
    quint64 openAsync(const QString &url, int timeoutUs = -1);
    // openAsync() and a wait for its outcome: blocks the calling thread, so
    // the interface never calls it (tools and tests do).
    Q_INVOKABLE bool open(const QString &url);
    Q_INVOKABLE void close();
    Q_INVOKABLE bool isPlaying() const;
    // A loss has been reported and no packet has been read since: pictures
    // handed out now are left over from before the loss.
    bool isLossPending() const;
    // Hands the video stream's packets to `sink` from the next packet on
    // (nullptr: to nobody). A sink set while a stream is open first gets
    // streamOpened() for it; a sink replaced gets streamClosed().
    void setPacketSink(std::shared_ptr<PacketSink> sink);

    // Running totals since the player was made, for a health readout that
    // takes differences; the picture size and codec of the open stream.
    struct Counters
    {
        qint64 packets = 0;      // video packets read
        qint64 bytes = 0;        // their bytes
        qint64 pictures = 0;     // pictures decoded
        qint64 decodeNs = 0;     // time spent sending packets and receiving pictures
        int width = 0;
        int height = 0;
        int codecId = 0;         // an AVCodecID; 0 while nothing is open
    };
    Counters counters() const;
    // The newest decoded picture, as the decoder made it (shared, never
    // written again); null before the first. Any thread.
    std::shared_ptr<const AVFrame> lastPicture() const;
    // A decoded picture as an RGB image of its full size (for snapshots; a
    // conversion of some milliseconds, so not on the GUI thread).
    static QImage fullSizeImage(const AVFrame *frame);
    // Pictures converted, and of them handed over by frameReady, since
    // construction: a picture is skipped only when a newer one overtook it.
    quint64 picturesConverted() const { return m_picturesConverted.load(); }
    quint64 picturesDelivered() const { return m_picturesDelivered.load(); }

    void setBufferSize(int size);
    void setRtspTransport(const QString &transport);
    void setTimeout(int timeout);
    void setMaxDelay(int maxDelay);
    // How pictures are handed over: converted to RGB on the CPU
    // (frameReady), or as YUV planes for a GPU (planesReady). Any thread;
    // takes effect with the next picture.
    enum class Output { Rgb, Planes };
    void setOutput(Output output);
    Output output() const;

    // The size, in pixels, that pictures are painted at most: a larger
    // picture is converted straight to the size that fits into it (aspect
    // kept), so the painter draws it as it is. An empty size converts every
    // picture whole. Any thread.
    void setTargetArea(const QSize &pixels);
    QSize targetArea() const;
    // The size a picture of `picture` pixels is converted to for `area`. Pure.
    static QSize convertedSize(const QSize &picture, const QSize &area);
    // How a picture is brought to its converted size. Pure.
    enum class Scaling { None, Stripes, Swscale };
    static Scaling scalingFor(const QSize &picture, const QSize &converted);

    int bufferSize() const { return m_bufferSize; }
    QString rtspTransport() const { return m_rtspTransport; }
    int timeout() const { return m_timeout.load(); }
    int maxDelay() const { return m_maxDelay; }

    // The demuxer options for an address, in the order they are set. Pure:
    // no FFmpeg state is touched.
    static QList<Option> optionsFor(const QString &url, int bufferSize,
                                    const QString &rtspTransport, int timeout,
                                    int maxDelay);
    // Name of the RTSP socket time-out option of the linked libavformat.
    static QByteArray rtspTimeoutOptionName();
    static bool isUdpUrl(const QString &url);
    static bool isRtspUrl(const QString &url);
    // The address as FFmpeg is given it: a real scheme ("UDP", "Rtsp")
    // lower-cased, anything else unchanged.
    static QByteArray ffmpegAddress(const QString &url);
    // Errors that name a connection problem; reconnection handles them.
    static bool isConnectionProblem(Error error);
    // Whether a packet shows that the stream is alive. libavformat hands
    // back what it still buffered when a read fails, or after a read blocked
    // until its socket time-out: such a packet is no sign of life.
    static bool isSignOfLife(qint64 readMs, bool previousReadFailed);

public slots:
    void play();
    void pause();
    void stop();

private slots:
    void checkHeartbeat();
    void deliverPicture();

private:
    struct OpenRequest
    {
        quint64 id = 0;
        QString url;
        QList<Option> options;
    };
    struct Failure
    {
        Error error;
        QString text;
    };
    // A decoded picture on its way to the convert thread, with the request
    // it belongs to.
    struct DecodedPicture
    {
        quint64 request = 0;
        FramePtr frame;
    };
    enum class Work { Quit, Release, Open, Decode };

    void cleanup();
    void emitError(Error error, const QString &text);

    // Decode thread.
    void threadMain();
    Work waitForWork(std::optional<OpenRequest> *open);
    void runOpen(const OpenRequest &request);
    std::optional<Failure> openStream(const OpenRequest &request);
    std::optional<Failure> resolveHost(OpenRequest *request);
    std::optional<Failure> openInput(const OpenRequest &request);
    int openInputOnce(const QByteArray &address, const AVInputFormat *format,
                      const OpenRequest &request);
    std::optional<Failure> probeVideoStream(const OpenRequest &request);
    std::optional<Failure> openDecoder();
    void applyLowDelay();
    void releaseStream();
    void decodeRound(AVPacket *packet, AVFrame *frame);
    bool readStep(AVPacket *packet);
    void handleReadError(int ret);
    void decodeStep(AVPacket *packet, AVFrame *frame);
    void sendToDecoder(AVPacket *packet, AVFrame *frame);
    void queueForConversion(AVFrame *frame);
    void tapPacket(const AVPacket *packet);
    void closeTap();
    void releaseConversion();

    // Convert thread.
    void convertMain();
    QImage convertFrame(const AVFrame *frame);
    static void applyColourFlags(SwsContext *converter, const AVFrame *frame);
    void keepLastPicture(const AVFrame *frame);
    VideoPlanes planesOf(AVFrame *frame);
    QImage *freeBuffer(int width, int height);
    void releaseBuffers();
    // A converted picture: an RGB image or planes.
    struct Picture
    {
        QImage image;
        VideoPlanes planes;
        qint64 key() const { return planes.isNull() ? image.cacheKey() : planes.key(); }
    };
    void publishPicture(const Picture &picture, quint64 request);
    void reportConnectionLost(const char *logLine);
    bool cancelled() const;
    bool sleepUnlessCancelled(int ms);
    static int interruptCallback(void *opaque);
    static QString errorText(int code);

    // Decode thread: the open stream.
    FormatContextPtr m_formatCtx;
    CodecContextPtr m_codecCtx;
    DictionaryPtr m_options;
    int m_videoStreamIndex = -1;

    // GUI thread.
    QTimer *m_heartbeatTimer = nullptr;
    bool m_playing = false;
    QString m_url;
    int m_bufferSize = 1572864;
    QString m_rtspTransport = QStringLiteral("udp");
    std::atomic<int> m_timeout{3000000};
    int m_maxDelay = 10000;

    // Guarded by m_mutex.
    mutable QMutex m_mutex;
    QWaitCondition m_wake;
    std::optional<OpenRequest> m_pendingOpen;
    bool m_releasePending = false;
    bool m_quit = false;
    bool m_decodeWanted = false;
    bool m_streamOpen = false;
    bool m_connectionLostEmitted = false;
    QPair<quint64, bool> m_openResult{0, false};

    // Guarded by m_convertMutex. The queue holds at most kConvertQueueLimit
    // pictures; a convert thread that falls behind skips the oldest.
    QMutex m_convertMutex;
    QWaitCondition m_convertWake;
    std::deque<DecodedPicture> m_convertQueue;
    bool m_convertRelease = false; // the stream ended: free the buffers
    bool m_convertQuit = false;

    // Guarded by m_imageMutex.
    QMutex m_imageMutex;
    Picture m_current;
    qint64 m_deliveredKey = 0;     // cache key of the picture last handed over
    bool m_deliveryPending = false; // a deliverPicture() call is queued

    std::atomic<quint64> m_generation{0};
    std::atomic<bool> m_quitRequested{false};
    std::atomic<qint64> m_lastPacketMs{0}; // on m_clock; 0: none yet
    std::atomic<quint64> m_targetArea{0}; // width << 32 | height
    std::atomic<Output> m_output{Output::Rgb};
    std::atomic<quint64> m_picturesConverted{0};
    std::atomic<quint64> m_picturesDelivered{0};
    // On m_clock, microseconds, after which the interrupt callback aborts;
    // 0 when unset. Set only during a UDP open.
    std::atomic<qint64> m_openDeadline{0};
    QElapsedTimer m_clock; // started by the constructor, only read afterwards

    // Decode thread.
    std::atomic<quint64> m_workGeneration{0}; // also read by the interrupt callback
    bool m_decodeStarted = false;
    int m_errorCount = 0;
    bool m_previousReadFailed = false;
    std::shared_ptr<PacketSink> m_tapped; // the sink that was told of the open stream

    // Written by the decode thread, read by counters() on any thread.
    std::atomic<qint64> m_packetCount{0};
    std::atomic<qint64> m_byteCount{0};
    std::atomic<qint64> m_pictureCount{0};
    std::atomic<qint64> m_decodeNs{0};
    std::atomic<int> m_pictureWidth{0};
    std::atomic<int> m_pictureHeight{0};
    std::atomic<int> m_codecId{0};

    // Guarded by m_lastPictureMutex; written by the decode thread.
    mutable QMutex m_lastPictureMutex;
    std::shared_ptr<const AVFrame> m_lastPicture;

    // Guarded by m_sinkMutex.
    QMutex m_sinkMutex;
    std::shared_ptr<PacketSink> m_sink;
    bool m_joinPieces = false; // the demuxer runs without a parser
    PesPieceJoiner m_joiner;

    // Convert thread.
    SwsContextPtr m_swsCtx;
    StripeScaler m_stripes;
    std::array<QImage, 4> m_buffers;
    size_t m_nextBuffer = 0;

    QThread *m_decodeThread = nullptr;
    QThread *m_convertThread = nullptr;
};
