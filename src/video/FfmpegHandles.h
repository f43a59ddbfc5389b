#pragma once

// Owning handles for FFmpeg's C objects, each released by its own FFmpeg
// free function, so no code path frees by hand.
// Threading: plain values; an owner decides where they are used.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <memory>

namespace FfmpegHandles {

struct FormatContextDeleter
{
    void operator()(AVFormatContext *c) const { avformat_close_input(&c); }
};
struct CodecContextDeleter
{
    void operator()(AVCodecContext *c) const { avcodec_free_context(&c); }
};
struct SwsContextDeleter
{
    void operator()(SwsContext *c) const { sws_freeContext(c); }
};
struct DictionaryDeleter
{
    void operator()(AVDictionary *d) const { av_dict_free(&d); }
};
struct PacketDeleter
{
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};
struct FrameDeleter
{
    void operator()(AVFrame *f) const { av_frame_free(&f); }
};

} // namespace FfmpegHandles

using FormatContextPtr = std::unique_ptr<AVFormatContext, FfmpegHandles::FormatContextDeleter>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, FfmpegHandles::CodecContextDeleter>;
using SwsContextPtr = std::unique_ptr<SwsContext, FfmpegHandles::SwsContextDeleter>;
using DictionaryPtr = std::unique_ptr<AVDictionary, FfmpegHandles::DictionaryDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, FfmpegHandles::PacketDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FfmpegHandles::FrameDeleter>;
