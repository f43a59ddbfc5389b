#include "ColourMatrix.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace ColourMatrix {

Standard standardOf(int avColorSpace)
{
    return avColorSpace == AVCOL_SPC_BT709 ? Standard::Bt709 : Standard::Bt601;
}

bool isFullRange(int avColorRange, int avPixelFormat)
{
    return avColorRange == AVCOL_RANGE_JPEG || avPixelFormat == AV_PIX_FMT_YUVJ420P
           || avPixelFormat == AV_PIX_FMT_YUVJ422P || avPixelFormat == AV_PIX_FMT_YUVJ444P;
}

QMatrix4x4 yuvToRgb(Standard standard, bool fullRange)
{
    // Luma weights of the standard.
    const float kr = standard == Standard::Bt709 ? 0.2126f : 0.299f;
    const float kb = standard == Standard::Bt709 ? 0.0722f : 0.114f;
    const float kg = 1.0f - kr - kb;
    // Y' scale and offset, chroma scale: limited range is 16..235 and 16..240.
    const float ys = fullRange ? 1.0f : 255.0f / 219.0f;
    const float yo = fullRange ? 0.0f : 16.0f / 255.0f;
    const float cs = fullRange ? 1.0f : 255.0f / 224.0f;
    const float co = 128.0f / 255.0f;
    const float rv = 2.0f * (1.0f - kr) * cs;
    const float bu = 2.0f * (1.0f - kb) * cs;
    const float gu = -bu * kb / kg;
    const float gv = -rv * kr / kg;
    // rgb = ys * (y - yo) + chroma terms of (u - co) and (v - co)
    return QMatrix4x4(ys, 0.0f, rv, -ys * yo - rv * co,
                      ys, gu, gv, -ys * yo - (gu + gv) * co,
                      ys, bu, 0.0f, -ys * yo - bu * co,
                      0.0f, 0.0f, 0.0f, 1.0f);
}

} // namespace ColourMatrix
