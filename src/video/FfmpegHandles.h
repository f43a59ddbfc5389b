#pragma once

// Owning handles for FFmpeg's C objects, each released by its own FFmpeg
// free function, so no code path frees by hand.
// Threading: plain values; an owner decides where they are used. The
// header needs no FFmpeg headers, so users of the player need none either.

struct AVCodecContext;
struct AVDictionary;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

#include <memory>

namespace FfmpegHandles {

struct FormatContextDeleter
{
    void operator()(AVFormatContext *c) const;
};
struct CodecContextDeleter
{
    void operator()(AVCodecContext *c) const;
};
struct SwsContextDeleter
{
    void operator()(SwsContext *c) const;
};
struct DictionaryDeleter
{
    void operator()(AVDictionary *d) const;
};
struct PacketDeleter
{
    void operator()(AVPacket *p) const;
};
struct FrameDeleter
{
    void operator()(AVFrame *f) const;
};

} // namespace FfmpegHandles

using FormatContextPtr = std::unique_ptr<AVFormatContext, FfmpegHandles::FormatContextDeleter>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, FfmpegHandles::CodecContextDeleter>;
using SwsContextPtr = std::unique_ptr<SwsContext, FfmpegHandles::SwsContextDeleter>;
using DictionaryPtr = std::unique_ptr<AVDictionary, FfmpegHandles::DictionaryDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, FfmpegHandles::PacketDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FfmpegHandles::FrameDeleter>;
