/*
 * Maps source times to recording times by subtracting m_offsetMs, which the first packet sets and
 * each clock jump sets anew. next() must see the packets in arrival order, since it measures each
 * one against the previous decode time and arrival.
 */
#include "PacketTimeline.h"

extern "C" {
#include <libavutil/avutil.h>
#include <libavutil/mathematics.h>
}

#include <algorithm>

PacketTimeline::PacketTimeline(int num, int den)
    : m_num(num > 0 ? num : 1)
    , m_den(den > 0 ? den : 90000)
{
}

qint64 PacketTimeline::toMs(qint64 t) const
{
    return av_rescale_q(t, AVRational{m_num, m_den}, AVRational{1, 1000});
}

PacketTimeline::Times PacketTimeline::next(qint64 pts, qint64 dts, qint64 arrivalMs)
{
    const qint64 raw = dts != AV_NOPTS_VALUE ? dts : pts;
    const qint64 waited = std::max<qint64>(arrivalMs - m_lastArrivalMs, 1);
    const bool first = !m_started;
    Times out;
    if (first) {
        m_started = true;
        m_offsetMs = raw != AV_NOPTS_VALUE ? toMs(raw) : 0;
        out.dts = 0;
    } else if (raw == AV_NOPTS_VALUE) {
        out.dts = m_lastDts + waited;
    } else {
        out.dts = toMs(raw) - m_offsetMs;
        // With offset 0, last time 1000 and 40 ms waited, a source time of 9000 gives 1040 and
        // offset 7960, so 9040 then maps to 1080.
        if (out.dts < m_lastDts || out.dts > m_lastDts + kJumpMs) {
            // The source's clock jumped: continue by the arrival time.
            m_offsetMs = toMs(raw) - (m_lastDts + waited);
            out.dts = m_lastDts + waited;
        }
    }
    // Two packets may round to the same millisecond; the later one moves up by 1.
    if (!first && out.dts <= m_lastDts)
        out.dts = m_lastDts + 1;
    out.pts = pts != AV_NOPTS_VALUE ? std::max(toMs(pts) - m_offsetMs, out.dts) : out.dts;
    m_lastDts = out.dts;
    m_lastArrivalMs = arrivalMs;
    return out;
}

qint64 PacketTimeline::videoTimeAt(qint64 arrivalMs) const
{
    if (!m_started)
        return 0;
    return m_lastDts + (arrivalMs - m_lastArrivalMs);
}
