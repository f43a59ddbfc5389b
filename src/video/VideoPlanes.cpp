/*
 * Wraps a decoded frame as a shared value without copying pixels. The layout is settled first,
 * then the buffer references move into a frame that the last copy of the value frees.
 */
#include "VideoPlanes.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <atomic>

namespace {
// Starts at 1, so 0 stays the key of null values.
std::atomic<qint64> g_nextKey{1};
} // namespace

VideoPlanes VideoPlanes::fromFrame(AVFrame *frame)
{
    VideoPlanes p;
    if (!frame || !frame->data[0] || frame->width <= 0 || frame->height <= 0)
        return p;
    switch (frame->format) {
    case AV_PIX_FMT_NV12:
        p.m_layout = Layout::Nv12;
        break;
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUVJ420P:
        p.m_layout = Layout::I420;
        break;
    default:
        return p;
    }
    AVFrame *own = av_frame_alloc();
    if (!own) {
        // isNull() looks at the layout alone, so it must be reset here.
        p.m_layout = Layout::None;
        return p;
    }
    // Leaves the caller's frame blank, hence the reads from own below. The earlier returns leave
    // that frame untouched.
    av_frame_move_ref(own, frame);
    p.m_size = QSize(own->width, own->height);
    p.m_standard = ColourMatrix::standardOf(own->colorspace);
    p.m_fullRange = ColourMatrix::isFullRange(own->color_range, own->format);
    p.m_frame.reset(own, [](const AVFrame *f) {
        AVFrame *m = const_cast<AVFrame *>(f);
        av_frame_free(&m);
    });
    p.m_key = g_nextKey++;
    return p;
}

QSize VideoPlanes::planeSize(int plane) const
{
    if (plane == 0)
        return m_size;
    // Rounds up for odd sizes: 1919x1079 has 960x540 chroma.
    return QSize((m_size.width() + 1) / 2, (m_size.height() + 1) / 2);
}

const uchar *VideoPlanes::data(int plane) const
{
    return m_frame && plane >= 0 && plane < planeCount() ? m_frame->data[plane] : nullptr;
}

int VideoPlanes::stride(int plane) const
{
    return m_frame && plane >= 0 && plane < planeCount() ? m_frame->linesize[plane] : 0;
}
