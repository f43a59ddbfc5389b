#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class FFmpegPlayer;

// One reconnect attempt of the video item: stop the player, let the old
// stream settle for 300 ms, open the source again and report the outcome.
// It never waits: the player opens on its own decode thread and answers
// with openFinished, so cancelling is immediate and needs no thread of its
// own. Its log lines keep the "[ReconnectWorker]" prefix.
// Threading: GUI thread only; no lock.
class ReconnectAttempt : public QObject
{
    Q_OBJECT

signals:
    void succeeded();
    void failed();
    // After succeeded() or failed(), and after cancel() of a running attempt.
    void finished();

public:
    // The RTSP socket time-out of the attempt's open, microseconds.
    static constexpr int kAttemptTimeoutUs = 500000;

    ReconnectAttempt(FFmpegPlayer *player, const QString &source, int attempt,
                     QObject *parent = nullptr);

    void start();
    // Ends a running attempt without an outcome.
    void cancel();
    bool isRunning() const { return m_running; }

private:
    void onSettled();
    void onOpenFinished(quint64 request, bool ok);
    void finish(bool ok);

    FFmpegPlayer *m_player;
    QString m_source;
    int m_attempt;
    QTimer m_settle;
    quint64 m_request = 0;
    bool m_running = false;
};
