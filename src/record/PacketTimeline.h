#pragma once

#include <QtGlobal>

// Turns a live stream's packet times into a recording's: milliseconds from
// the file's first packet, decode times strictly increasing and every
// presentation time at or after its decode time. A jump of the source's
// clock (a restarted encoder, a wrapped MPEG-TS clock) or a missing time
// continues from the last packet by the time that passed on arrival.
// Threading: a plain value, used by one thread (the recorder's writer).
class PacketTimeline
{
public:
    struct Times
    {
        qint64 pts = 0;
        qint64 dts = 0;
        bool operator==(const Times &o) const { return pts == o.pts && dts == o.dts; }
    };

    // A step of the source's clock larger than this is a jump.
    static constexpr qint64 kJumpMs = 5000;

    // num/den: the time base of the incoming times.
    PacketTimeline(int num, int den);

    // pts/dts in the incoming time base, AV_NOPTS_VALUE when absent;
    // arrivalMs on the recorder's clock.
    Times next(qint64 pts, qint64 dts, qint64 arrivalMs);
    bool started() const { return m_started; }
    // Where something received at arrivalMs falls on the recording's
    // timeline: the last packet's time plus what passed since it arrived.
    qint64 videoTimeAt(qint64 arrivalMs) const;

private:
    qint64 toMs(qint64 t) const;

    int m_num;
    int m_den;
    bool m_started = false;
    qint64 m_offsetMs = 0; // source ms minus recording ms
    qint64 m_lastDts = 0;
    qint64 m_lastArrivalMs = 0;
};
