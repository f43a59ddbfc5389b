/*
 * Muxes one stream through libavformat: open() builds the context and writes the header, write()
 * stamps and hands over packets, close() adds the trailer. The context moves into m_ctx only once
 * the header is out, so a failed open() leaves the writer closed. I/O errors are also looked up in
 * pb->error, because a muxer call can succeed while the flush behind it failed.
 */
#include "MatroskaWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

void freePacket(AVPacket *p)
{
    av_packet_free(&p);
}

constexpr AVRational kMs{1, 1000};

} // namespace

void MatroskaWriter::Closer::operator()(AVFormatContext *ctx) const
{
    // Runs for a context given up half way through open(); after a regular close() pb is already
    // null, so the file is not closed twice.
    if (ctx->pb)
        avio_closep(&ctx->pb);
    avformat_free_context(ctx);
}

MatroskaWriter::MatroskaWriter()
    : m_packet(av_packet_alloc(), &freePacket)
{
}

MatroskaWriter::~MatroskaWriter()
{
    close();
}

int MatroskaWriter::open(const QString &path, const AVCodecParameters *parameters)
{
    close();
    const QByteArray name = path.toUtf8();
    AVFormatContext *raw = nullptr;
    int ret = avformat_alloc_output_context2(&raw, nullptr, "matroska", name.constData());
    if (ret < 0)
        return ret;
    std::unique_ptr<AVFormatContext, Closer> ctx(raw);
    AVStream *stream = avformat_new_stream(ctx.get(), nullptr);
    if (!stream || !m_packet)
        return AVERROR(ENOMEM);
    if ((ret = avcodec_parameters_copy(stream->codecpar, parameters)) < 0)
        return ret;
    stream->codecpar->codec_tag = 0; // the source container's tag means nothing here
    stream->time_base = kMs;
    if ((ret = avio_open(&ctx->pb, name.constData(), AVIO_FLAG_WRITE)) < 0)
        return ret;
    // Makes libavformat flush the I/O buffer after each packet written, so a finished cluster does
    // not linger in it.
    ctx->flush_packets = 1;
    AVDictionary *options = nullptr;
    av_dict_set(&options, "cluster_time_limit", QByteArray::number(kClusterMs).constData(), 0);
    ret = avformat_write_header(ctx.get(), &options);
    av_dict_free(&options);
    if (ret < 0)
        return ret;
    avio_flush(ctx->pb);
    if (ctx->pb->error < 0)
        return ctx->pb->error;
    m_ctx = std::move(ctx);
    m_packets = 0;
    return 0;
}

int MatroskaWriter::write(const AVPacket *packet, qint64 ptsMs, qint64 dtsMs)
{
    if (!m_ctx)
        return AVERROR(EINVAL);
    int ret = av_packet_ref(m_packet.get(), packet);
    if (ret < 0)
        return ret;
    // Read from the stream on each call because writing the header may replace the time base
    // requested in open().
    const AVRational tb = m_ctx->streams[0]->time_base;
    m_packet->stream_index = 0;
    m_packet->pts = av_rescale_q(ptsMs, kMs, tb);
    m_packet->dts = av_rescale_q(dtsMs, kMs, tb);
    // Duration and byte position came from the source and do not hold on the new timeline; 0 and
    // -1 mark them unknown.
    m_packet->duration = 0;
    m_packet->pos = -1;
    ret = av_write_frame(m_ctx.get(), m_packet.get());
    av_packet_unref(m_packet.get());
    if (ret >= 0 && m_ctx->pb->error < 0)
        ret = m_ctx->pb->error;
    if (ret >= 0)
        ++m_packets;
    return ret;
}

int MatroskaWriter::close()
{
    if (!m_ctx)
        return 0;
    int ret = av_write_trailer(m_ctx.get());
    if (ret >= 0 && m_ctx->pb->error < 0)
        ret = m_ctx->pb->error;
    // The trailer needs pb, so it is closed only afterwards; the first error wins, and a failure
    // of the close itself is returned only if the trailer went well.
    const int closed = avio_closep(&m_ctx->pb);
    m_ctx.reset();
    return ret < 0 ? ret : closed;
}

qint64 MatroskaWriter::bytesWritten() const
{
    return m_ctx && m_ctx->pb ? avio_tell(m_ctx->pb) : 0;
}
