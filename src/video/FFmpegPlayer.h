#pragma once

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QString>

#include <atomic>

struct AVCodecContext;
struct AVDictionary;
struct AVFormatContext;
struct AVFrame;
struct SwsContext;

class QTimer;

// Opens one network video stream (RTSP, UDP MPEG-TS or anything FFmpeg can
// detect), decodes its video in software and hands the newest picture to the
// owner at the pace of a render timer. Reports the loss of the stream once
// per outage (end of stream, network error, or 3 s without packets).
//
// Threading: the object lives on the GUI thread; open/play/pause/stop and the
// timers run there. One decode task per player runs on the global thread
// pool. m_mutex guards m_playing and m_connectionLostEmitted; m_lastFrameMutex
// guards m_lastFrameTime; m_imageMutex guards m_currentImage. m_decodeRunning,
// m_stopRequested and m_timeout are atomics (setTimeout is also called from
// the reconnect thread), and so is m_openDeadline, which the interrupt
// callback reads on whatever thread FFmpeg calls it. The contexts are
// touched only by the GUI thread while no decode task exists, and by the
// decode task while it runs.
class FFmpegPlayer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY playingStateChanged)

signals:
    void frameReady(QImage image);
    void errorOccurred(QString error);
    void playingStateChanged(bool playing);
    void connectionLost();

public:
    // One demuxer option, name and value as FFmpeg reads them.
    using Option = QPair<QByteArray, QByteArray>;

    explicit FFmpegPlayer(QObject *parent = nullptr);
    ~FFmpegPlayer() override;

    Q_INVOKABLE bool open(const QString &url);
    Q_INVOKABLE void close();
    Q_INVOKABLE bool isPlaying() const;
    // A loss has been reported and no packet has been read since: pictures
    // the render timer hands out now are left over from before the loss.
    bool isLossPending() const;

    void setBufferSize(int size);
    void setRtspTransport(const QString &transport);
    void setTimeout(int timeout);
    void setFrameInterval(int msec);
    void setMaxDelay(int maxDelay);

    int bufferSize() const { return m_bufferSize; }
    QString rtspTransport() const { return m_rtspTransport; }
    int timeout() const { return m_timeout.load(); }
    int frameInterval() const { return m_frameInterval; }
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

public slots:
    void play();
    void pause();
    void stop();

private slots:
    void renderFrame();
    void checkHeartbeat();

private:
    void setupOptions();
    void cleanup();
    void decodeLoop();
    QImage convertFrame(AVFrame *frame);
    void reportConnectionLost(const char *logLine);
    void waitForDecodeTask(const char *waitLine, bool logResult);
    static int interruptCallback(void *opaque);
    static qint64 nowMs();
    static QString errorText(int code);

    AVFormatContext *m_formatCtx = nullptr;
    AVCodecContext *m_codecCtx = nullptr;
    SwsContext *m_swsCtx = nullptr;
    AVDictionary *m_options = nullptr;
    int m_videoStreamIndex = -1;
    QTimer *m_renderTimer = nullptr;
    mutable QMutex m_mutex;
    bool m_playing = false;
    QString m_url;
    bool m_connectionLostEmitted = false;
    int m_bufferSize = 1572864;
    QString m_rtspTransport = QStringLiteral("udp");
    std::atomic<int> m_timeout{3000000};
    int m_frameInterval = 40;
    int m_maxDelay = 10000;
    std::atomic<bool> m_decodeRunning{false};
    QFuture<void> m_decodeFuture;
    QTimer *m_heartbeatTimer = nullptr;
    qint64 m_lastFrameTime = 0;
    QMutex m_lastFrameMutex;
    QImage m_currentImage;
    QMutex m_imageMutex;
    std::atomic<bool> m_stopRequested{false};
    // Monotonic time (av_gettime_relative, microseconds) after which the
    // interrupt callback aborts; 0 when unset. Set only inside a UDP open(),
    // so the decode task's reads never see it.
    std::atomic<qint64> m_openDeadline{0};

    // What m_swsCtx was built for.
    int m_swsWidth = 0;
    int m_swsHeight = 0;
    int m_swsFormat = -1;
};
