#pragma once

#include "ColourMatrix.h"

#include <QMetaType>
#include <QSize>

#include <memory>

struct AVFrame;

// A decoded picture as its YUV planes, for a GPU to convert: the decoder's
// own buffers (reference-counted, shared by copies of this value, never
// written again), two planes (NV12: Y, then interleaved UV) or three
// (I420: Y, U, V; chroma half size both ways), with the colour flags that
// decide the conversion.
// Threading: an immutable value; copies may be handed between threads.
class VideoPlanes
{
public:
    enum class Layout { None, Nv12, I420 };

    VideoPlanes() = default;
    // Takes over the frame's references; a format other than NV12 or
    // YUV420P/YUVJ420P gives a null value.
    static VideoPlanes fromFrame(AVFrame *frame);

    bool isNull() const { return m_layout == Layout::None; }
    Layout layout() const { return m_layout; }
    QSize size() const { return m_size; }
    int planeCount() const { return m_layout == Layout::Nv12 ? 2 : m_layout == Layout::I420 ? 3 : 0; }
    // Size of a plane in texels (NV12's UV plane: one texel per U,V pair).
    QSize planeSize(int plane) const;
    const uchar *data(int plane) const;
    int stride(int plane) const; // bytes per row
    ColourMatrix::Standard standard() const { return m_standard; }
    bool fullRange() const { return m_fullRange; }
    // Tells one picture from another, as QImage::cacheKey() does.
    qint64 key() const { return m_key; }

private:
    std::shared_ptr<const AVFrame> m_frame;
    Layout m_layout = Layout::None;
    QSize m_size;
    ColourMatrix::Standard m_standard = ColourMatrix::Standard::Bt601;
    bool m_fullRange = false;
    qint64 m_key = 0;
};

Q_DECLARE_METATYPE(VideoPlanes)
