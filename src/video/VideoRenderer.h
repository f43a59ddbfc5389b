#pragma once

#include "FFmpegPlayer.h"

#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QStringList>

#include <functional>

class ReconnectAttempt;
class StreamHealth;
class QTimer;

// The video item of the interface: owns one FFmpegPlayer, plays its source,
// shows the newest picture fitted into the item (a scene-graph subtree,
// VideoNode) with a status overlay, and reconnects on its own after a
// failed start or a lost stream, one ReconnectAttempt at a time: counted
// attempts first, then one every kSlowRetryMs until play(), stop() or
// reconnect(). Opening never waits here: the player opens on its decode
// thread and answers with openFinished. `state` is what the interface
// decides on; `status` is the text.
//
// Threading: the item, its slots and its reconnect attempts live on the GUI
// thread; updatePaintNode() runs on the scene graph's thread while the GUI
// thread is blocked in synchronisation, and reads the item's fields then.
// The player hands pictures over on the GUI thread (direct connections);
// its other signals arrive queued. No lock.
class VideoRenderer : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool playing READ isPlaying NOTIFY playingChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool autoReconnect READ autoReconnect WRITE setAutoReconnect NOTIFY autoReconnectChanged)
    Q_PROPERTY(int reconnectInterval READ reconnectInterval WRITE setReconnectInterval NOTIFY reconnectIntervalChanged)
    Q_PROPERTY(int maxReconnectAttempts READ maxReconnectAttempts WRITE setMaxReconnectAttempts NOTIFY maxReconnectAttemptsChanged)
    Q_PROPERTY(bool isReconnecting READ isReconnecting NOTIFY isReconnectingChanged)
    Q_PROPERTY(StreamHealth *health READ health CONSTANT)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    // Where the picture is painted in the item (the whole item without one):
    // clicks are scaled to it, the bars around it are not the picture.
    Q_PROPERTY(QRectF paintedRect READ paintedRect NOTIFY paintedRectChanged)

public:
    // What the item is doing, for the interface to decide on; `status` is
    // the text for people.
    enum class State {
        Idle,           // never started ("就绪")
        Connecting,     // play() waits for the open
        Playing,
        Paused,
        Reconnecting,   // waiting for or making one of the counted attempts
        RetryingSlowly, // the attempts ran out: one more every kSlowRetryMs
        Stopped,
        Failed,         // an error shown, or a loss without auto-reconnect
    };
    Q_ENUM(State)

    // The pace of attempts once maxReconnectAttempts have failed.
    static constexpr int kSlowRetryMs = 30000;

signals:
    void sourceChanged();
    void playingChanged();
    void statusChanged();
    void paintedRectChanged();
    void autoReconnectChanged();
    void reconnectIntervalChanged();
    void maxReconnectAttemptsChanged();
    void errorOccurred(QString error);
    void connectionLost();
    void connectionRestored();
    void isReconnectingChanged();
    void stateChanged();

public:
    explicit VideoRenderer(QQuickItem *parent = nullptr);
    ~VideoRenderer() override;


    QString source() const { return m_source; }
    void setSource(const QString &source);
    bool isPlaying() const;
    QString status() const { return m_status; }
    QRectF paintedRect() const { return m_paintedRect; }
    bool autoReconnect() const { return m_autoReconnect; }
    void setAutoReconnect(bool enabled);
    int reconnectInterval() const { return m_reconnectInterval; }
    void setReconnectInterval(int msec);
    int maxReconnectAttempts() const { return m_maxReconnectAttempts; }
    void setMaxReconnectAttempts(int attempts);
    bool isReconnecting() const { return m_isReconnecting; }
    int reconnectAttempts() const { return m_reconnectAttempts; }
    State state() const { return m_state; }
    // The interval the reconnect timer was armed with, or -1 when no retry
    // is pending.
    int pendingRetryInterval() const;
    // The attempt number both the status and the retry line show.
    int shownAttempt() const;
    // Whether pictures come as planes for the GPU (OpenGL) or as RGB images;
    // on by default where the scene graph uses OpenGL. Off: the CPU converts.
    void setGpuColourConversion(bool enabled);
    bool convertsOnGpu() const;

    Q_INVOKABLE void play();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void reconnect();
    Q_INVOKABLE void setBufferSize(int size);
    Q_INVOKABLE void setRtspTransport(const QString &transport);
    Q_INVOKABLE void setTimeout(int timeoutMs);
    Q_INVOKABLE void setMaxDelay(int maxDelayMs);

    // Hands the stream's packets, as read, to `sink` (nullptr: to nobody).
    void setPacketSink(std::shared_ptr<PacketSink> sink) { m_player->setPacketSink(std::move(sink)); }
    StreamHealth *health() const { return m_health; }
    // The picture on screen as it was decoded (full size), null while none
    // is shown; FFmpegPlayer::fullSizeImage() makes an image of it.
    std::shared_ptr<const AVFrame> shownPicture() const;

    // The error as the status line shows it (at most 50 characters).
    static QString shortenError(const QString &text);

private slots:
    void onFrameReady(const QImage &frame);
    void onPlanesReady(const VideoPlanes &planes);
    void onErrorOccurred(FFmpegPlayer::Error error, const QString &text, const QString &detail = QString());
    void onPlayingStateChanged(bool playing);
    void onConnectionLost();
    void performReconnect();
    void onReconnectSuccess();
    void onReconnectFailed();
    void onOpenFinished(quint64 request, bool ok);

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    // `source` untranslated (QT_TR_NOOP), its %1, %2 ... from `args`.
    void setStatus(const char *source, const QStringList &args = {});
    // The same with a %1 that is a text of its own, made again in the
    // language of the moment whenever the status is.
    void setStatus(const char *source, std::function<QString()> arg);
    void refreshStatus();
    QRectF pictureRect() const;
    void refreshPaintedRect();
    bool showsPlaying() const;
    void watchLanguage();
    QString overlayKey(const QRectF &area) const;
    QImage overlayImage(const QRectF &area, qreal dpr) const;
    void updateTargetArea();
    void chooseOutput();
    bool hasPicture() const { return !m_currentFrame.isNull() || !m_currentPlanes.isNull(); }
    bool takesPictures() const;
    void pictureArrived();
    void paintStatus(QPainter *painter, const QRectF &area, int statusPoints,
                     int retryPoints) const;
    void setReconnecting(bool reconnecting);
    void setState(State state);
    void emitRestoredAfterLoss();
    void startSlowRetry();
    void stopReconnectAttempt();
    void onReconnectAttemptFinished(ReconnectAttempt *attempt);

    FFmpegPlayer *m_player = nullptr;
    StreamHealth *m_health = nullptr;
    QImage m_currentFrame;     // an RGB picture, or
    VideoPlanes m_currentPlanes; // planes the GPU converts
    bool m_gpuColourConversion = true;
    QString m_source;
    QString m_status;
    const char *m_statusSource = nullptr;
    QStringList m_statusArgs;
    std::function<QString()> m_statusArgText;
    bool m_languageWatched = false;
    QRectF m_paintedRect;
    QTimer *m_reconnectTimer = nullptr;
    bool m_autoReconnect = true;
    int m_reconnectInterval = 5000;
    int m_reconnectAttempts = 0;
    int m_maxReconnectAttempts = 10;
    bool m_wasPlayingBeforeError = false;
    bool m_isReconnecting = false;
    QPointer<ReconnectAttempt> m_reconnectAttempt; // the running attempt, if any
    State m_state = State::Idle;
    bool m_slowRetry = false;   // the counted attempts have run out
    bool m_lostStream = false;  // a loss or failed start not yet followed by pictures
    quint64 m_openRequest = 0; // the open of play() whose outcome is awaited; 0: none
};
