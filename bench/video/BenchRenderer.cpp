/*
 * Times pictures from packet read to paint by shadowing a video item. A picture is pending once
 * the player hands it over, synced when updatePaintNode() runs, and painted when the next render
 * ends; its key tells a new picture from a repeat. The player's handlers run on the emitting
 * thread, the window's on the rendering one, and m_mutex joins them. startRecording() clears the
 * samples; takeStats() ends the recording and returns them.
 */
#include "BenchRenderer.h"

#include "FFmpegPlayer.h"

#include <QQuickWindow>

BenchRenderer::BenchRenderer(QQuickItem *parent)
    : VideoRenderer(parent)
{
    // The base constructor has run by now, so a player it made as a child is found here; without
    // one the delivered count stays at 0.
    auto *player = findChild<FFmpegPlayer *>();
    if (player) {
        connect(player, &FFmpegPlayer::frameReady, this, &BenchRenderer::onPlayerFrame,
                Qt::DirectConnection);
        // Planes for the GPU carry no conversion stamp: counted, not timed.
        connect(player, &FFmpegPlayer::planesReady, this, [this](const VideoPlanes &planes) {
            QMutexLocker lock(&m_mutex);
            m_pendingKey = planes.key();
            m_pending = Sample();
            m_pendingStamped = false;
            ++m_delivered;
        }, Qt::DirectConnection);
    }
    // An item made with its window's content item as parent entered the
    // scene inside the base constructor, before this class's itemChange().
    if (window())
        watch(window());
}

void BenchRenderer::onPlayerFrame(const QImage &image)
{
    if (image.isNull())
        return;
    const qint64 now = BenchProbes::nowNs();
    QMutexLocker lock(&m_mutex);
    m_pendingKey = image.cacheKey();
    m_pending = Sample();
    m_pendingStamped = BenchProbes::stampFor(image.constBits(), &m_pending.stamp);
    m_pending.deliveredNs = now;
    ++m_delivered;
}

QSGNode *BenchRenderer::updatePaintNode(QSGNode *old, UpdatePaintNodeData *data)
{
    QSGNode *node = VideoRenderer::updatePaintNode(old, data);
    QMutexLocker lock(&m_mutex);
    // A picture replaced while still pending counts as delivered but not as painted.
    if (m_pendingKey != 0 && m_pendingKey != m_syncedKey) {
        m_syncedKey = m_pendingKey;
        m_synced = m_pending;
        m_syncedStamped = m_pendingStamped;
    }
    return node;
}

void BenchRenderer::itemChange(ItemChange change, const ItemChangeData &value)
{
    VideoRenderer::itemChange(change, value);
    if (change == ItemSceneChange && value.window)
        watch(value.window);
}

void BenchRenderer::watch(QQuickWindow *window)
{
    // Direct, so both handlers read the CPU clock of the thread that renders; unique, so watching
    // one window twice does not count its paints twice.
    connect(window, &QQuickWindow::beforeRendering, this, &BenchRenderer::onBeforeRendering,
            Qt::ConnectionType(Qt::DirectConnection | Qt::UniqueConnection));
    connect(window, &QQuickWindow::afterRendering, this, &BenchRenderer::onAfterRendering,
            Qt::ConnectionType(Qt::DirectConnection | Qt::UniqueConnection));
}

void BenchRenderer::onBeforeRendering()
{
    m_renderCpu0 = BenchProbes::threadCpuNs();
}

void BenchRenderer::onAfterRendering()
{
    const qint64 now = BenchProbes::nowNs();
    m_paintCpuNs += BenchProbes::threadCpuNs() - m_renderCpu0;
    ++m_paints;

    QMutexLocker lock(&m_mutex);
    if (m_syncedKey == 0 || m_syncedKey == m_lastPaintedKey)
        return;
    m_lastPaintedKey = m_syncedKey;
    ++m_newPictures;
    if (!m_syncedStamped) {
        ++m_unstamped;
        return;
    }
    if (m_recording) {
        Sample s = m_synced;
        s.paintedNs = now;
        m_stats.add(s);
    }
}

void BenchRenderer::startRecording()
{
    QMutexLocker lock(&m_mutex);
    m_stats = LatencyStats();
    m_recording = true;
}

BenchRenderer::LatencyStats BenchRenderer::takeStats()
{
    QMutexLocker lock(&m_mutex);
    m_recording = false;
    return m_stats;
}

void BenchRenderer::LatencyStats::add(const Sample &s)
{
    const qint64 total = s.paintedNs - s.stamp.readNs;
    ++count;
    maxNs = qMax(maxNs, total);
    sumTotalNs += total;
    sumDecodeNs += s.stamp.decodedNs - s.stamp.readNs;
    sumConvertNs += s.stamp.convertedNs - s.stamp.decodedNs;
    sumHandOverNs += s.deliveredNs - s.stamp.convertedNs;
    sumPaintNs += s.paintedNs - s.deliveredNs;
    // 12.34 ms falls in bin 123. From 1 s on everything shares the last bin, while maxNs keeps the
    // true size.
    bins[size_t(qBound(qint64(0), total / kBinNs, qint64(kBins - 1)))] += 1;
}

double BenchRenderer::LatencyStats::percentileMs(double p) const
{
    if (count == 0)
        return 0.0;
    // With 100 samples and p at 0.95 the rank is 94, so the loop stops in the bin of the 95th
    // smallest; bin 123 reports 12.4 ms.
    const quint64 rank = quint64(p * double(count - 1));
    quint64 seen = 0;
    for (int i = 0; i < kBins; ++i) {
        seen += bins[size_t(i)];
        if (seen > rank)
            return (i + 1) * kBinNs / 1e6; // upper edge of the bin
    }
    return maxNs / 1e6;
}
