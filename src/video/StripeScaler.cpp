#include "StripeScaler.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>

namespace {

const AVPixFmtDescriptor *cuttable(int pixelFormat, int height)
{
    // Only the layouts libswscale converts with its direct, row-by-row
    // converters: on its general path a stripe taken as a picture of its own
    // comes out with other rounding or, for NV12 and deeper samples, wrong.
    switch (pixelFormat) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUV422P:
    case AV_PIX_FMT_YUVJ422P:
        break;
    default:
        return nullptr;
    }
    const AVPixFmtDescriptor *d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(pixelFormat));
    // Every stripe starts on a chroma row of its own and, the last one too,
    // holds whole chroma rows.
    const int chromaRows = d ? 1 << d->log2_chroma_h : 0;
    if (!d || StripeScaler::kStripeRows % chromaRows != 0 || height <= 0 || height % chromaRows != 0)
        return nullptr;
    return d;
}

} // namespace

bool StripeScaler::canCut(int pixelFormat, int height)
{
    return cuttable(pixelFormat, height) != nullptr;
}

std::vector<int> StripeScaler::nearestMap(int from, int to)
{
    std::vector<int> map(size_t(std::max(to, 0)));
    for (int i = 0; i < to; ++i)
        map[size_t(i)] = std::min(from - 1, int((2 * qint64(i) + 1) * from / (2 * qint64(to))));
    return map;
}

bool StripeScaler::convert(SwsContext *whole, const AVFrame *frame, QImage *out)
{
    const AVPixFmtDescriptor *d = frame ? cuttable(frame->format, frame->height) : nullptr;
    if (!d || !whole || !out || out->format() != QImage::Format_RGB32 || out->isNull()
        || out->width() > frame->width || out->height() > frame->height)
        return false;
    const int w = frame->width, h = frame->height;
    if (m_columnsFrom != w || int(m_columns.size()) != out->width()) {
        m_columns = nearestMap(w, out->width());
        m_columnsFrom = w;
    }
    if (m_rowsFrom != h || int(m_rows.size()) != out->height()) {
        m_rows = nearestMap(h, out->height());
        m_rowsFrom = h;
    }
    // Rows on 64-byte boundaries: libswscale's vector converters take only
    // aligned rows, and write whole vectors.
    const int stride = (w + 15) / 16 * 16;
    const size_t pixels = size_t(stride) * kStripeRows;
    if (m_stripePixels < pixels) {
        m_stripe.reset(static_cast<uint32_t *>(av_malloc(pixels * sizeof(uint32_t))));
        m_stripePixels = m_stripe ? pixels : 0;
        if (!m_stripe)
            return false;
    }
    uint8_t *const dst[4] = {reinterpret_cast<uint8_t *>(m_stripe.get()), nullptr, nullptr, nullptr};
    const int dstStride[4] = {stride * 4, 0, 0, 0};
    const int outRows = out->height();
    uchar *outBits = out->bits(); // once: bits() detaches
    const qsizetype outStride = out->bytesPerLine();
    int row = 0;
    for (int top = 0; top < h && row < outRows; top += kStripeRows) {
        const int rows = std::min(kStripeRows, h - top);
        if (m_rows[size_t(row)] >= top + rows)
            continue; // no output row comes from this stripe
        // The stripe as a picture of its own: the converter starts anew at
        // its first row. Chroma planes are cut at the matching chroma row.
        const uint8_t *src[4] = {};
        for (int p = 0; p < 4 && frame->data[p]; ++p) {
            const int shift = (p == 1 || p == 2) ? d->log2_chroma_h : 0;
            src[p] = frame->data[p] + qint64(top >> shift) * frame->linesize[p];
        }
        if (sws_scale(whole, src, frame->linesize, 0, rows, dst, dstStride) <= 0)
            return false;
        for (; row < outRows && m_rows[size_t(row)] < top + rows; ++row) {
            const uint32_t *from = m_stripe.get() + size_t(m_rows[size_t(row)] - top) * size_t(stride);
            auto *to = reinterpret_cast<uint32_t *>(outBits + row * outStride);
            const int *columns = m_columns.data();
            for (int x = 0, n = int(m_columns.size()); x < n; ++x)
                to[x] = from[columns[x]];
        }
    }
    return row == outRows;
}

void StripeScaler::AvFree::operator()(uint32_t *p) const
{
    av_free(p);
}

void StripeScaler::release()
{
    m_stripe.reset();
    m_stripePixels = 0;
    m_columns = {};
    m_rows = {};
    m_columnsFrom = m_rowsFrom = 0;
}
