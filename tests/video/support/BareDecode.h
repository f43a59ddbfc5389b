#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

#include <atomic>
#include <functional>

struct AVFrame;

// Plain libav reading and decoding the best video stream of one input: one
// decoder thread, no conversion, no display; what the player is measured
// and checked against. With `wholePictures` the parser is told that each
// packet holds a whole picture, as the player does for MPEG-TS.
// Threading: runs on the calling thread; `stop` may be set from any thread.
namespace BareDecode {

struct Options
{
    QByteArray format; // demuxer to force; empty: detected
    QList<QPair<QByteArray, QByteArray>> demuxerOptions;
    bool wholePictures = false;
    // Ends a blocked read (through the interrupt callback) and the loop.
    const std::atomic<bool> *stop = nullptr;
};

enum class Result { Done, OpenFailed, NoVideo, NoDecoder };

// Calls onPicture with each decoded picture, at once, until the input ends
// or `stop` is set; the decoder is drained when the input ends.
Result run(const QByteArray &url, const Options &options,
           const std::function<void(const AVFrame *)> &onPicture);

} // namespace BareDecode
