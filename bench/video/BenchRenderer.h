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
// so it always knows which picture the item holds. A picture counts as
// painted when the window finishes rendering the first frame that took it
// in (synchronised by updatePaintNode); the render thread's CPU time from
// the start to the end of each frame's rendering is the paint cost.
// Threading: GUI thread, except updatePaintNode() and the window's
// before/afterRendering handlers, which run on the scene graph's thread;
// m_mutex guards the pending and synchronised pictures and the samples.
class BenchRenderer : public VideoRenderer
{
    Q_OBJECT

public:
    struct Sample
    {
        BenchProbes::Stamp stamp;
        qint64 deliveredNs = 0; // the item received the picture (frameReady)
        qint64 paintedNs = 0;   // end of the first frame rendered with it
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
        qint64 sumHandOverNs = 0;  // converted -> delivered to the item
        qint64 sumPaintNs = 0;     // delivered -> painted
        std::array<quint32, kBins> bins{};

        void add(const Sample &s);
        double meanMs(qint64 sum) const { return count ? sum / 1e6 / double(count) : 0.0; }
        double percentileMs(double p) const;
    };

    explicit BenchRenderer(QQuickItem *parent = nullptr);

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *data) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

public:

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
    void watch(QQuickWindow *window);
    void onBeforeRendering();
    void onAfterRendering();

    QMutex m_mutex;
    qint64 m_renderCpu0 = 0;     // render thread only
    qint64 m_syncedKey = 0;      // the picture the scene graph took in
    Sample m_synced;
    bool m_syncedStamped = false;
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
