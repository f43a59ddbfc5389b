/*
 * Opens an input, picks its video stream and passes each decoded picture to a callback, all in one
 * blocking call. run() takes the demuxer context from openInput(), feeds packets to the decoder
 * and lets receiveAll() empty it after each one. The stop flag acts in two places: in the
 * interrupt callback, which ends blocking I/O, and between packets in the loop.
 */
#include "BareDecode.h"

#include "FfmpegHandles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace BareDecode {

namespace {

// libav calls this during blocking I/O; a nonzero result makes the operation give up with an
// error.
int interrupt(void *opaque)
{
    return static_cast<const std::atomic<bool> *>(opaque)->load() ? 1 : 0;
}

bool stopped(const Options &options)
{
    return options.stop && options.stop->load();
}

FormatContextPtr openInput(const QByteArray &url, const Options &options)
{
    // Allocated by hand so that the interrupt callback is in place before avformat_open_input(),
    // which may itself block.
    AVFormatContext *ctx = avformat_alloc_context();
    if (!ctx)
        return nullptr;
    if (options.stop)
        ctx->interrupt_callback = {&interrupt, const_cast<std::atomic<bool> *>(options.stop)};
    // avformat_open_input() leaves the options it did not use in the dictionary, so it is freed
    // whether or not the open succeeded.
    AVDictionary *dict = nullptr;
    for (const auto &[name, value] : options.demuxerOptions)
        av_dict_set(&dict, name.constData(), value.constData(), 0);
    const AVInputFormat *format =
        options.format.isEmpty() ? nullptr : av_find_input_format(options.format.constData());
    // A failed open frees the context.
    const int ret = avformat_open_input(&ctx, url.constData(), format, &dict);
    av_dict_free(&dict);
    return FormatContextPtr(ret < 0 ? nullptr : ctx);
}

// One packet may give no picture or several. The loop ends on any negative result, be it "needs
// more input", end of stream or an error. The frame is reused, so a callback that wants to keep a
// picture must take its own reference.
void receiveAll(AVCodecContext *dec, AVFrame *frame,
                const std::function<void(const AVFrame *)> &onPicture)
{
    while (avcodec_receive_frame(dec, frame) >= 0) {
        onPicture(frame);
        av_frame_unref(frame);
    }
}

} // namespace

Result run(const QByteArray &url, const Options &options,
           const std::function<void(const AVFrame *)> &onPicture)
{
    const FormatContextPtr fmt = openInput(url, options);
    if (!fmt)
        return Result::OpenFailed;
    avformat_find_stream_info(fmt.get(), nullptr);
    const int index = av_find_best_stream(fmt.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0)
        return Result::NoVideo;
    AVStream *stream = fmt->streams[index];
    // Set before the first packet is read below. A stream need not have a parser, hence the null
    // check.
    if (options.wholePictures) {
        if (AVCodecParserContext *parser = av_stream_get_parser(stream))
            parser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
    }
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    const CodecContextPtr dec(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!dec)
        return Result::NoDecoder;
    avcodec_parameters_to_context(dec.get(), stream->codecpar);
    // Must be set before avcodec_open2(), which sets up the threads.
    dec->thread_count = 1;
    avcodec_open2(dec.get(), codec, nullptr);
    const PacketPtr pkt(av_packet_alloc());
    const FramePtr frame(av_frame_alloc());
    while (!stopped(options) && av_read_frame(fmt.get(), pkt.get()) >= 0) {
        // Packets of other streams and packets the decoder rejects are skipped without ending the
        // run.
        if (pkt->stream_index == index && avcodec_send_packet(dec.get(), pkt.get()) >= 0)
            receiveAll(dec.get(), frame.get(), onPicture);
        av_packet_unref(pkt.get());
    }
    // A null packet starts draining, which brings out pictures the decoder still holds back, for
    // instance for reordering. A stopped run leaves them out, but also returns Done.
    if (!stopped(options)) {
        avcodec_send_packet(dec.get(), nullptr);
        receiveAll(dec.get(), frame.get(), onPicture);
    }
    return Result::Done;
}

} // namespace BareDecode
