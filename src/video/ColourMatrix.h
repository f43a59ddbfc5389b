#pragma once

#include <QMatrix4x4>

// How a stream's YUV becomes RGB, decided once from the stream's own flags
// and used by both colour paths (the CPU converter and the GPU shader), so
// they draw the same picture.
// Threading: pure functions, any thread.
namespace ColourMatrix {

enum class Standard { Bt601, Bt709 };

// The standard a picture's colour space flag (AVColorSpace, as an int)
// names. Unflagged pictures are taken as BT.601, as libswscale takes them.
Standard standardOf(int avColorSpace);
// Whether the picture uses the full 0..255 range: flagged so (AVColorRange,
// as an int), or a "J" (JPEG) pixel format (AVPixelFormat, as an int).
bool isFullRange(int avColorRange, int avPixelFormat);
// The matrix that takes (Y, U, V, 1), each 0..1 as textures read them, to
// (R, G, B, 1).
QMatrix4x4 yuvToRgb(Standard standard, bool fullRange);

} // namespace ColourMatrix
