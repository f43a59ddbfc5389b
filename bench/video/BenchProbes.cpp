/*
 * Follows each picture from packet read to converted pixels by wrapping the calls that carry it.
 * The read wrapper notes a time by pts, the receive wrapper joins it to the decoded picture's
 * first plane address, and the conversion wrappers look that address up and store the finished
 * stamp under the RGBA address, where stampFor() finds it. The receive wrapper must run on the
 * thread that read the packets, as the read times are thread-local. Counters and CPU times build
 * up alongside for totals().
 */
#include "BenchProbes.h"

#include "StripeScaler.h"

#include <QMutex>

#include <array>
#include <atomic>
#include <ctime>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>

// With --wrap the linker sends calls of X to __wrap_X and resolves __real_X to the library's
// function. C linkage keeps these names exactly as the linker expects them.
int __real_av_read_frame(AVFormatContext *s, AVPacket *pkt);
int __real_avcodec_send_packet(AVCodecContext *avctx, const AVPacket *avpkt);
int __real_avcodec_receive_frame(AVCodecContext *avctx, AVFrame *frame);
int __real_sws_scale(struct SwsContext *c, const uint8_t *const srcSlice[], const int srcStride[],
                     int srcSliceY, int srcSliceH, uint8_t *const dst[], const int dstStride[]);
// StripeScaler::convert(SwsContext *, const AVFrame *, QImage *), by its
// mangled name: `this` comes first.
bool __real__ZN12StripeScaler7convertEP10SwsContextPK7AVFrameP6QImage(StripeScaler *self, SwsContext *whole,
                                                                      const AVFrame *frame, QImage *out);
}

namespace BenchProbes {
namespace {

std::atomic<quint64> g_videoPackets{0};
std::atomic<quint64> g_decoded{0};
std::atomic<quint64> g_converted{0};
std::atomic<qint64> g_decodeCpu{0};
std::atomic<qint64> g_convertCpu{0};
std::atomic<qint64> g_readCpu{0};
std::atomic<int> g_decodeTid{0};

// Decode thread only: read times by packet pts.
struct PtsStamp
{
    int64_t pts = AV_NOPTS_VALUE;
    qint64 readNs = 0;
};
// The last 64 video reads; the 65th overwrites the first.
thread_local std::array<PtsStamp, 64> t_reads;
thread_local unsigned t_readNext = 0;
thread_local qint64 t_lastReadNs = 0;
// Convert thread: inside a conversion in stripes, whose calls to libswscale
// are counted as one conversion of the whole picture.
thread_local bool t_inStripes = false;

// Stamps by the address of a picture's pixels, in a small ring so nothing
// grows; looked up newest first, as the allocator hands the same address to
// later pictures.
template <unsigned N>
class AddressRing
{
public:
    // Overwrites the oldest entry once the ring is full. An address may be present more than once.
    void put(const void *address, const Stamp &stamp)
    {
        QMutexLocker lock(&m_mutex);
        m_entries[m_next++ % N] = {address, stamp};
    }
    bool find(const void *address, Stamp *out)
    {
        QMutexLocker lock(&m_mutex);
        // With N = 16 and m_next = 3 the slots visited are 2, 1, 0, 15 and on down to 3. The
        // unsigned subtraction may wrap below zero, which stays correct only while N is a power of
        // two.
        for (unsigned i = 1; i <= N; ++i) {
            const Entry &entry = m_entries[(m_next - i) % N];
            if (entry.address == address) {
                *out = entry.stamp;
                return true;
            }
        }
        // *out is left untouched on a miss, so callers keep the zeros of a default Stamp.
        return false;
    }

private:
    struct Entry
    {
        const void *address = nullptr;
        Stamp stamp;
    };
    QMutex m_mutex;
    std::array<Entry, N> m_entries;
    unsigned m_next = 0;
};

// Decoded pictures by their first plane, for the conversion that follows on
// the convert thread.
AddressRing<16> g_decodedStamps;
// Pictures handed over, by their RGBA pixels.
AddressRing<64> g_handedOverStamps;

qint64 clockNs(clockid_t id)
{
    timespec ts;
    clock_gettime(id, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

} // namespace

qint64 nowNs()
{
    return clockNs(CLOCK_MONOTONIC);
}

qint64 threadCpuNs()
{
    return clockNs(CLOCK_THREAD_CPUTIME_ID);
}

// Each counter is loaded separately, so while the player runs the figures may be a picture or so
// apart.
Totals totals()
{
    Totals t;
    t.videoPackets = g_videoPackets.load();
    t.decodedPictures = g_decoded.load();
    t.convertedPictures = g_converted.load();
    t.decodeCpuNs = g_decodeCpu.load();
    t.convertCpuNs = g_convertCpu.load();
    t.readCpuNs = g_readCpu.load();
    return t;
}

int decodeThreadId()
{
    return g_decodeTid.load();
}

bool stampFor(const void *bits, Stamp *out)
{
    return g_handedOverStamps.find(bits, out);
}

} // namespace BenchProbes

using namespace BenchProbes;

extern "C" int __wrap_av_read_frame(AVFormatContext *s, AVPacket *pkt)
{
    g_decodeTid.store(int(gettid()), std::memory_order_relaxed);
    const qint64 cpu0 = threadCpuNs();
    const int ret = __real_av_read_frame(s, pkt);
    g_readCpu += threadCpuNs() - cpu0;
    // The packet's fields are looked at only after a successful read, and audio or other streams
    // are left out of the count and the ring.
    if (ret >= 0 && pkt->stream_index >= 0 && unsigned(pkt->stream_index) < s->nb_streams
        && s->streams[pkt->stream_index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
        ++g_videoPackets;
        t_lastReadNs = nowNs();
        t_reads[t_readNext++ % t_reads.size()] = {pkt->pts, t_lastReadNs};
    }
    return ret;
}

extern "C" int __wrap_avcodec_send_packet(AVCodecContext *avctx, const AVPacket *avpkt)
{
    // This clock counts the calling thread only: time spent blocked, or work on the codec's own
    // worker threads, is not included.
    const qint64 cpu0 = threadCpuNs();
    const int ret = __real_avcodec_send_packet(avctx, avpkt);
    g_decodeCpu += threadCpuNs() - cpu0;
    return ret;
}

extern "C" int __wrap_avcodec_receive_frame(AVCodecContext *avctx, AVFrame *frame)
{
    const qint64 cpu0 = threadCpuNs();
    const int ret = __real_avcodec_receive_frame(avctx, frame);
    g_decodeCpu += threadCpuNs() - cpu0;
    // A negative result, such as a request for more input, still adds its CPU time but counts no
    // picture.
    if (ret >= 0) {
        ++g_decoded;
        // The latest read stands in when the picture has no pts or its pts is no longer in the
        // ring.
        qint64 readNs = t_lastReadNs;
        if (frame->pts != AV_NOPTS_VALUE) {
            for (const PtsStamp &r : t_reads) {
                if (r.pts == frame->pts) {
                    readNs = r.readNs;
                    break;
                }
            }
        }
        g_decodedStamps.put(frame->data[0], Stamp{readNs, nowNs(), 0});
    }
    return ret;
}

extern "C" int __wrap_sws_scale(struct SwsContext *c, const uint8_t *const srcSlice[],
                                const int srcStride[], int srcSliceY, int srcSliceH,
                                uint8_t *const dst[], const int dstStride[])
{
    // The outer convert wrapper times and counts the whole picture, so measuring here as well
    // would count it twice.
    if (t_inStripes)
        return __real_sws_scale(c, srcSlice, srcStride, srcSliceY, srcSliceH, dst, dstStride);
    const qint64 cpu0 = threadCpuNs();
    const int ret = __real_sws_scale(c, srcSlice, srcStride, srcSliceY, srcSliceH, dst, dstStride);
    g_convertCpu += threadCpuNs() - cpu0;
    // sws_scale returns the height of the output slice, so 0 or less means no pixels were written.
    if (ret > 0) {
        ++g_converted;
        Stamp stamp;
        // A miss is tolerated: the read and decode times stay 0 and only the conversion time is
        // filled in.
        g_decodedStamps.find(srcSlice[0], &stamp);
        stamp.convertedNs = nowNs();
        g_handedOverStamps.put(dst[0], stamp);
    }
    return ret;
}

extern "C" bool __wrap__ZN12StripeScaler7convertEP10SwsContextPK7AVFrameP6QImage(StripeScaler *self, SwsContext *whole,
                                                                      const AVFrame *frame, QImage *out)
{
    Stamp stamp;
    if (frame)
        g_decodedStamps.find(frame->data[0], &stamp);
    const qint64 cpu0 = threadCpuNs();
    // Set only around the real call, so that later plain sws_scale calls on this thread are
    // measured again.
    t_inStripes = true;
    const bool ok = __real__ZN12StripeScaler7convertEP10SwsContextPK7AVFrameP6QImage(self, whole, frame, out);
    t_inStripes = false;
    g_convertCpu += threadCpuNs() - cpu0;
    if (ok) {
        ++g_converted;
        stamp.convertedNs = nowNs();
        // constBits() does not detach the image, so this is the address that other copies sharing
        // the pixels also report.
        g_handedOverStamps.put(out->constBits(), stamp);
    }
    return ok;
}
