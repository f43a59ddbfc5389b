#pragma once

#include "BenchProbes.h"
#include "VideoRenderer.h"

#include <QImage>
#include <QMutex>

#include <array>

#include <atomic>

// The video item as the application uses it, plus bookkeeping for the
// benchmark: it counts paints and, for each picture painted for the first
// time, keeps the time line from packet read to paint. It watches the
// player's frameReady through a queued connection made after the item's own,
// so it always knows which picture the item holds; paint() is the item's.
// Threading: GUI thread, except paint(), which may run on the scene graph's
// render thread (with the GUI thread blocked); m_mutex guards the pending
// picture, the last painted key and the samples.
class BenchRenderer : public VideoRenderer
{
    Q_OBJECT

public:
    struct Sample
    {
        BenchProbes::Stamp stamp;
        qint64 deliveredNs = 0; // the item received the picture (queued frameReady)
        qint64 paintedNs = 0;   // end of the first paint that showed it
    };

    // Read-to-paint latency of the pictures painted while recording. Fixed
    // size (a 0.1 ms histogram up to 1 s), so a long run does not grow.
    struct LatencyStats
    {
        static constexpr int kBins = 10000;
        static constexpr qint64 kBinNs = 100000;
        quint64 count = 0;
        qint64 maxNs = 0;
        qint64 sumTotalNs = 0;     // read -> painted
        qint64 sumDecodeNs = 0;    // read -> decoded
        qint64 sumConvertNs = 0;   // decoded -> converted
        qint64 sumHandOverNs = 0;  // converted -> delivered to the item (render timer)
        qint64 sumPaintNs = 0;     // delivered -> painted
        std::array<quint32, kBins> bins{};

        void add(const Sample &s);
        double meanMs(qint64 sum) const { return count ? sum / 1e6 / double(count) : 0.0; }
        double percentileMs(double p) const;
    };

    explicit BenchRenderer(QQuickItem *parent = nullptr);

    void paint(QPainter *painter) override;

    // Samples and counters from now on.
    void startRecording();
    LatencyStats takeStats();

    quint64 paints() const { return m_paints.load(); }
    quint64 newPicturesPainted() const { return m_newPictures.load(); }
    quint64 picturesDelivered() const { return m_delivered.load(); }
    quint64 unstampedPictures() const { return m_unstamped.load(); }
    qint64 paintCpuNs() const { return m_paintCpuNs.load(); }

private slots:
    void onPlayerFrame(const QImage &image);

private:
    QMutex m_mutex;
    qint64 m_pendingKey = 0;
    Sample m_pending;
    bool m_pendingStamped = false;
    qint64 m_lastPaintedKey = 0;
    bool m_recording = false;
    LatencyStats m_stats;

    std::atomic<quint64> m_paints{0};
    std::atomic<quint64> m_newPictures{0};
    std::atomic<quint64> m_delivered{0};
    std::atomic<quint64> m_unstamped{0};
    std::atomic<qint64> m_paintCpuNs{0};
};
