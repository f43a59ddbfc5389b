#pragma once

#include "FFmpegPlayer.h"

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QString>

class ReconnectAttempt;
class StreamHealth;
class QTimer;

// The video item of the interface: owns one FFmpegPlayer, plays its source,
// paints the newest picture fitted into the item with a status overlay, and
// reconnects on its own after a failed start or a lost stream, one
// ReconnectAttempt at a time. Opening never waits here: the player opens on
// its decode thread and answers with openFinished.
//
// Threading: the item, its slots and its reconnect attempts live on the GUI
// thread; paint() runs on the scene graph's thread while the GUI thread is
// blocked in synchronisation. The player's signals arrive queued. No lock.
class VideoRenderer : public QQuickPaintedItem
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

signals:
    void sourceChanged();
    void playingChanged();
    void statusChanged();
    void autoReconnectChanged();
    void reconnectIntervalChanged();
    void maxReconnectAttemptsChanged();
    void errorOccurred(QString error);
    void connectionLost();
    void connectionRestored();
    void isReconnectingChanged();

public:
    explicit VideoRenderer(QQuickItem *parent = nullptr);
    ~VideoRenderer() override;

    void paint(QPainter *painter) override;

    QString source() const { return m_source; }
    void setSource(const QString &source);
    bool isPlaying() const;
    QString status() const { return m_status; }
    bool autoReconnect() const { return m_autoReconnect; }
    void setAutoReconnect(bool enabled);
    int reconnectInterval() const { return m_reconnectInterval; }
    void setReconnectInterval(int msec);
    int maxReconnectAttempts() const { return m_maxReconnectAttempts; }
    void setMaxReconnectAttempts(int attempts);
    bool isReconnecting() const { return m_isReconnecting; }
    int reconnectAttempts() const { return m_reconnectAttempts; }

    Q_INVOKABLE void play();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void reconnect();
    Q_INVOKABLE void setBufferSize(int size);
    Q_INVOKABLE void setRtspTransport(const QString &transport);
    Q_INVOKABLE void setTimeout(int timeoutMs);
    Q_INVOKABLE void setFrameInterval(int msec);
    Q_INVOKABLE void setMaxDelay(int maxDelayMs);

    // Hands the stream's packets, as read, to `sink` (nullptr: to nobody).
    void setPacketSink(std::shared_ptr<PacketSink> sink) { m_player->setPacketSink(std::move(sink)); }
    StreamHealth *health() const { return m_health; }
    // The newest picture shown, at the stream's full resolution.
    QImage currentPicture() const { return m_currentFrame; }

    // The error as the status line shows it (at most 50 characters).
    static QString shortenError(const QString &text);

private slots:
    void onFrameReady(const QImage &frame);
    void onErrorOccurred(FFmpegPlayer::Error error, const QString &text);
    void onPlayingStateChanged(bool playing);
    void onConnectionLost();
    void performReconnect();
    void onReconnectSuccess();
    void onReconnectFailed();
    void onOpenFinished(quint64 request, bool ok);

private:
    void setStatus(const QString &text);
    void paintStatus(QPainter *painter, const QRectF &area, int statusPoints,
                     int retryPoints) const;
    void setReconnecting(bool reconnecting);
    void stopReconnectAttempt();
    void onReconnectAttemptFinished(ReconnectAttempt *attempt);

    FFmpegPlayer *m_player = nullptr;
    StreamHealth *m_health = nullptr;
    QImage m_currentFrame;
    QString m_source;
    QString m_status;
    QTimer *m_reconnectTimer = nullptr;
    bool m_autoReconnect = true;
    int m_reconnectInterval = 5000;
    int m_reconnectAttempts = 0;
    int m_maxReconnectAttempts = 10;
    bool m_wasPlayingBeforeError = false;
    bool m_isReconnecting = false;
    QPointer<ReconnectAttempt> m_reconnectAttempt; // the running attempt, if any
    quint64 m_openRequest = 0; // the open of play() whose outcome is awaited; 0: none
    // Picture shown when the stream was lost; the render timer repeats it
    // until the player is stopped, and a repeat is no sign of recovery.
    qint64 m_staleFrameKey = 0;
};
