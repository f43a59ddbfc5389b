/*
 * Runs BareDecode on a worker thread and turns the brightness of one luma sample into a list of
 * change times, which changes() hands out under the mutex, while stop() raises the flag given to
 * the decode and joins.
 */
#include "BareDecoder.h"

#include "BareDecode.h"
#include "BenchProbes.h"

#include <QMutexLocker>

extern "C" {
#include <libavutil/frame.h>
}

BareDecoder::BareDecoder(const QString &url, QPoint picturePoint, bool wholePictures)
    : m_url(url), m_point(picturePoint), m_wholePictures(wholePictures)
{
}

BareDecoder::~BareDecoder()
{
    // The worker uses this object's members, so it has to be joined before they are destroyed.
    stop();
}

bool BareDecoder::start()
{
    m_stop = false;
    m_thread = std::thread([this] { run(); });
    return true;
}

void BareDecoder::stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

QList<ScreenProbe::Change> BareDecoder::changes() const
{
    QMutexLocker lock(&m_mutex);
    return m_changes;
}

void BareDecoder::run()
{
    BareDecode::Options options;
    options.format = "mpegts";
    options.demuxerOptions = {{"buffer_size", "8192000"}, {"timeout", "10000000"}};
    options.wholePictures = m_wholePictures;
    options.stop = &m_stop;
    int state = -1;
    BareDecode::run(m_url.toUtf8(), options, [&](const AVFrame *frame) {
        const qint64 now = BenchProbes::nowNs();
        ++m_pictures;
        const int bright = frame->data[0][m_point.y() * frame->linesize[0] + m_point.x()] > 128;
        if (bright != state) {
            // The first picture just sets the starting state: dark, dark, bright logs one change.
            if (state >= 0) {
                QMutexLocker lock(&m_mutex);
                m_changes.append({now, bright == 1});
            }
            state = bright;
        }
    });
}
