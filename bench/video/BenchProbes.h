#pragma once

#include <QtGlobal>

// Time stamps taken around the decoder's FFmpeg calls, for the video
// benchmark only. The benchmark is linked with --wrap for av_read_frame,
// avcodec_send_packet, avcodec_receive_frame and sws_scale, so the player's
// own code runs unchanged while each call is timed on its way through.
// A picture is followed by the address of its RGBA pixels (the destination
// of sws_scale, which is the QImage the player hands over).
// Threading: the read and decode wrappers run on the decode thread (their
// read stamps are thread-local), sws_scale on the player's convert thread;
// the two stamp rings are guarded by mutexes; totals are atomics.
namespace BenchProbes {

struct Stamp
{
    qint64 readNs = 0;      // av_read_frame returned the picture's packet
    qint64 decodedNs = 0;   // avcodec_receive_frame returned the picture
    qint64 convertedNs = 0; // sws_scale finished its RGBA copy
};

struct Totals
{
    quint64 videoPackets = 0;
    quint64 decodedPictures = 0;
    quint64 convertedPictures = 0;
    qint64 decodeCpuNs = 0;   // thread CPU inside send_packet + receive_frame
    qint64 convertCpuNs = 0;  // thread CPU inside sws_scale
    qint64 readCpuNs = 0;     // thread CPU inside av_read_frame
};

qint64 nowNs();        // monotonic clock
qint64 threadCpuNs();  // CPU time of the calling thread
Totals totals();
// Kernel thread id of the player's decode task (0 before its first read).
int decodeThreadId();
// The stamps of the picture whose pixels are at `bits`; false if unknown.
bool stampFor(const void *bits, Stamp *out);

} // namespace BenchProbes
