/*
 * Ends the life of FFmpeg objects held by the unique_ptr handles, which run these deleters on
 * reset or destruction, only for non-null pointers.
 */
#include "FfmpegHandles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace FfmpegHandles {

void FormatContextDeleter::operator()(AVFormatContext *c) const
{
    // Also closes the input's I/O, which may block; FFmpeg nulls just the local copy `c`.
    avformat_close_input(&c);
}

void CodecContextDeleter::operator()(AVCodecContext *c) const
{
    avcodec_free_context(&c);
}

void SwsContextDeleter::operator()(SwsContext *c) const
{
    sws_freeContext(c);
}

void DictionaryDeleter::operator()(AVDictionary *d) const
{
    av_dict_free(&d);
}

void PacketDeleter::operator()(AVPacket *p) const
{
    av_packet_free(&p);
}

void FrameDeleter::operator()(AVFrame *f) const
{
    // Drops the frame's buffer references first; buffers shared with other frames survive.
    av_frame_free(&f);
}

} // namespace FfmpegHandles
