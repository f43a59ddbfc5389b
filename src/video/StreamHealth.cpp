/*
 * Keeps the player's totals from the last sample and divides what was added since by the time
 * passed. A repeating timer drives this while the stream is active. The frozen state is worked out
 * again at each sample, shown picture and change of activity, and signalled when its whole seconds
 * change.
 */
#include "StreamHealth.h"

#include <QTimer>

extern "C" {
#include <libavcodec/avcodec.h>
}

StreamHealth::StreamHealth(const FFmpegPlayer *player, QObject *parent)
    : QObject(parent)
    , m_player(player)
{
    m_timer = new QTimer(this);
    m_timer->setInterval(kSampleIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &StreamHealth::sample);
    m_counters = m_player->counters();
}

int StreamHealth::frozenSecondsFor(bool active, bool everShown, qint64 ageMs)
{
    // An age of 999 ms gives 0, 1000 ms gives 1 and 2750 ms gives 2.
    if (!active || !everShown || ageMs < kFrozenAfterMs)
        return 0;
    return int(ageMs / 1000);
}

void StreamHealth::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    if (active) {
        // A picture from before activation must not count as frozen, so the first new one is
        // awaited.
        m_everShown = false;
        m_counters = m_player->counters();
        m_shownAtSample = m_shown;
        m_sinceSample.start();
        m_timer->start();
    } else {
        m_timer->stop();
    }
    updateFrozen();
}

void StreamHealth::pictureShown()
{
    ++m_shown;
    m_everShown = true;
    m_sinceShown.start();
    updateFrozen();
}

int StreamHealth::pictureAgeMs() const
{
    return m_sinceShown.isValid() ? int(m_sinceShown.elapsed()) : -1;
}

int StreamHealth::sampleInterval() const
{
    return m_timer->isActive() ? m_timer->interval() : 0;
}

void StreamHealth::sample()
{
    const FFmpegPlayer::Counters now = m_player->counters();
    // Measured time, since the timer may fire late: 8 pictures in 320 ms are 25 per second. At
    // least 1 ms avoids dividing by zero.
    const double seconds = std::max<qint64>(m_sinceSample.restart(), 1) / 1000.0;
    const qint64 pictures = now.pictures - m_counters.pictures;
    m_receivedFps = pictures / seconds;
    m_shownFps = (m_shown - m_shownAtSample) / seconds;
    m_bitrateKbps = (now.bytes - m_counters.bytes) * 8 / 1000.0 / seconds;
    m_decodeMs = pictures > 0 ? (now.decodeNs - m_counters.decodeNs) / 1e6 / pictures : 0;
    m_codec = now.codecId != 0 ? QString::fromLatin1(avcodec_get_name(AVCodecID(now.codecId)))
                               : QString();
    // Stored before sampled() is emitted, because width() and height() read it.
    m_counters = now;
    m_shownAtSample = m_shown;
    emit sampled();
    updateFrozen();
}

void StreamHealth::updateFrozen()
{
    const int seconds = frozenSecondsFor(m_active, m_everShown,
                                         m_sinceShown.isValid() ? m_sinceShown.elapsed() : 0);
    if (seconds == m_frozenSeconds)
        return;
    m_frozenSeconds = seconds;
    emit frozenChanged();
}
