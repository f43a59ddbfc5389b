#pragma once

#include "FFmpegPlayer.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QTimer;

// The live readout of a video item's stream: pictures per second received
// (decoded) and shown, bit rate, decode time per picture, picture size and
// codec, the age of the picture on screen, and whether it is frozen: no new
// picture for a second while the stream should be playing. Rates are taken
// over each sampling interval from the player's running counters.
// Threading: lives on the GUI thread with its item; reads the player's
// counters (atomics) and is told of shown pictures by the item. No lock.
class StreamHealth : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double receivedFps READ receivedFps NOTIFY sampled)
    Q_PROPERTY(double shownFps READ shownFps NOTIFY sampled)
    Q_PROPERTY(double bitrateKbps READ bitrateKbps NOTIFY sampled)
    Q_PROPERTY(double decodeMs READ decodeMs NOTIFY sampled)
    Q_PROPERTY(int width READ width NOTIFY sampled)
    Q_PROPERTY(int height READ height NOTIFY sampled)
    Q_PROPERTY(QString codec READ codec NOTIFY sampled)
    Q_PROPERTY(int pictureAgeMs READ pictureAgeMs NOTIFY sampled)
    Q_PROPERTY(bool frozen READ isFrozen NOTIFY frozenChanged)
    Q_PROPERTY(int frozenSeconds READ frozenSeconds NOTIFY frozenChanged)

signals:
    void sampled();
    void frozenChanged();

public:
    static constexpr int kSampleIntervalMs = 250;
    // No new picture for this long while playing: frozen.
    static constexpr int kFrozenAfterMs = 1000;

    explicit StreamHealth(const FFmpegPlayer *player, QObject *parent = nullptr);

    // The item: the stream should be playing from now on (or no longer).
    void setActive(bool active);
    // The item showed a new picture.
    void pictureShown();

    // Whole seconds without a new picture, once frozen; 0 otherwise. Pure.
    static int frozenSecondsFor(bool active, bool everShown, qint64 ageMs);

    double receivedFps() const { return m_receivedFps; }
    double shownFps() const { return m_shownFps; }
    double bitrateKbps() const { return m_bitrateKbps; }
    double decodeMs() const { return m_decodeMs; }
    int width() const { return m_counters.width; }
    int height() const { return m_counters.height; }
    QString codec() const { return m_codec; }
    int pictureAgeMs() const;
    qint64 picturesShown() const { return m_shown; }
    bool isFrozen() const { return m_frozenSeconds > 0; }
    int frozenSeconds() const { return m_frozenSeconds; }
    // The interval of the running sampling timer; 0 while it is stopped.
    int sampleInterval() const;

private:
    void sample();
    void updateFrozen();

    const FFmpegPlayer *m_player;
    QTimer *m_timer = nullptr;
    QElapsedTimer m_sinceSample;
    QElapsedTimer m_sinceShown;
    bool m_active = false;
    bool m_everShown = false; // a picture was shown since the stream became active
    qint64 m_shown = 0;
    qint64 m_shownAtSample = 0;
    FFmpegPlayer::Counters m_counters;
    double m_receivedFps = 0;
    double m_shownFps = 0;
    double m_bitrateKbps = 0;
    double m_decodeMs = 0;
    QString m_codec;
    int m_frozenSeconds = 0;
};
