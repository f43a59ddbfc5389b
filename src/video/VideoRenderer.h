#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QString>

#include <atomic>
#include <memory>

class FFmpegPlayer;
class QThread;
class QTimer;

// The video item of the interface: owns one FFmpegPlayer, plays its source,
// paints the newest picture fitted into the item with a status overlay, and
// reconnects on its own after a failed start or a lost stream. Each reconnect
// attempt runs on a short-lived thread that asks the GUI thread to stop and
// re-open the player.
//
// Threading: the item and all its slots live on the GUI thread. The only code
// on another thread is the reconnect worker, which sees a per-attempt shared
// state (copies of source and counter, an atomic cancel flag) and reaches the
// player and the item only through calls queued to the GUI thread, plus
// FFmpegPlayer::setTimeout (atomic). No lock is needed.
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

    // Errors that name a connection problem are left to reconnection.
    static bool isConnectionError(const QString &text);
    // The error as the status line shows it (at most 50 characters).
    static QString shortenError(const QString &text);

private slots:
    void onFrameReady(const QImage &frame);
    void onErrorOccurred(const QString &error);
    void onPlayingStateChanged(bool playing);
    void onConnectionLost();
    void performReconnect();
    void onReconnectSuccess();
    void onReconnectFailed();

private:
    struct ReconnectAttempt;

    void setStatus(const QString &text);
    void setReconnecting(bool reconnecting);
    void stopReconnectThread();
    void onReconnectThreadFinished(QThread *thread);
    void startReconnectAfterFailure(const char *logLine, const QString &statusText);
    static void runReconnectWorker(const std::shared_ptr<ReconnectAttempt> &attempt);

    FFmpegPlayer *m_player = nullptr;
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
    QPointer<QThread> m_reconnectThread;
    // The running attempt: its cancel flag and the copies it works with,
    // shared with its worker so that a late step of an ended attempt never
    // touches freed state and never reaches a later attempt.
    std::shared_ptr<ReconnectAttempt> m_reconnectAttempt;
    QObject *m_reconnectWorker = nullptr; // lives in the attempt's thread; never dereferenced here
    // Picture shown when the stream was lost; the render timer repeats it
    // until the player is stopped, and a repeat is no sign of recovery.
    qint64 m_staleFrameKey = 0;
};
