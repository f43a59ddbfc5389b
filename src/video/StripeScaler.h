#pragma once

#include <QImage>

#include <cstdint>
#include <memory>
#include <vector>

struct AVFrame;
struct SwsContext;

// Makes the smaller RGB picture the window paints from a decoded one: the
// whole-resolution conversion runs in stripes of rows that stay in the
// cache, and each output pixel is picked from them nearest-pixel. That is
// the painter's own nearest scaling, without writing and reading back a
// full-size RGB picture on every frame, and several times cheaper than
// libswscale's scaling path for the usual case (1080p into a 720p window).
// Threading: used by one thread at a time (the player's convert thread).
class StripeScaler
{
public:
    // Rows converted at a time: a 1920-pixel stripe is 120 KiB.
    static constexpr int kStripeRows = 16;

    // Whether a picture of this pixel format and height can be cut in row
    // stripes (8-bit planar 4:2:0 and 4:2:2, whole chroma rows); others are
    // scaled by libswscale.
    static bool canCut(int pixelFormat, int height);
    // For each of `to` pixels, the one of `from` whose centre is nearest.
    static std::vector<int> nearestMap(int from, int to);

    // Converts `frame` into `out` (Format_RGB32, at most the frame's size)
    // with `whole`, a libswscale context for the frame's own size writing
    // BGRA. False when the frame cannot be cut or libswscale refused a stripe.
    bool convert(SwsContext *whole, const AVFrame *frame, QImage *out);
    void release();

private:
    struct AvFree
    {
        void operator()(uint32_t *p) const;
    };
    std::unique_ptr<uint32_t[], AvFree> m_stripe; // av_malloc'd: aligned for libswscale
    size_t m_stripePixels = 0;
    std::vector<int> m_columns;
    std::vector<int> m_rows;
    int m_columnsFrom = 0;
    int m_rowsFrom = 0;
};
