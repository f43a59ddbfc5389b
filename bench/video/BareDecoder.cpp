#include "BareDecoder.h"

#include "BenchProbes.h"

#include <QMutexLocker>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

BareDecoder::BareDecoder(const QString &url, QPoint picturePoint, bool wholePictures)
    : m_url(url), m_point(picturePoint), m_wholePictures(wholePictures)
{
}

BareDecoder::~BareDecoder()
{
    stop();
}

bool BareDecoder::start()
{
    m_stop = false;
    m_thread = std::thread([this] { run(); });
    return true;
}

void BareDecoder::stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

QList<ScreenProbe::Change> BareDecoder::changes() const
{
    QMutexLocker lock(&m_mutex);
    return m_changes;
}

int BareDecoder::interrupt(void *opaque)
{
    return static_cast<BareDecoder *>(opaque)->m_stop.load() ? 1 : 0;
}

void BareDecoder::run()
{
    AVFormatContext *fmt = avformat_alloc_context();
    fmt->interrupt_callback = {&BareDecoder::interrupt, this};
    AVDictionary *opts = nullptr;
    av_dict_set(&opts, "buffer_size", "8192000", 0);
    av_dict_set(&opts, "timeout", "10000000", 0);
    const QByteArray url = m_url.toUtf8();
    if (avformat_open_input(&fmt, url.constData(), av_find_input_format("mpegts"), &opts) < 0) {
        av_dict_free(&opts);
        return;
    }
    av_dict_free(&opts);
    avformat_find_stream_info(fmt, nullptr);
    const int index = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodec *codec = index >= 0 ? avcodec_find_decoder(fmt->streams[index]->codecpar->codec_id) : nullptr;
    AVCodecContext *dec = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (dec) {
        avcodec_parameters_to_context(dec, fmt->streams[index]->codecpar);
        dec->thread_count = 1;
        avcodec_open2(dec, codec, nullptr);
        if (m_wholePictures) {
            if (AVCodecParserContext *parser = av_stream_get_parser(fmt->streams[index]))
                parser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
        }
    }
    AVPacket *pkt = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    int state = -1;
    while (dec && !m_stop && av_read_frame(fmt, pkt) >= 0) {
        if (pkt->stream_index == index && avcodec_send_packet(dec, pkt) >= 0) {
            while (avcodec_receive_frame(dec, frame) >= 0) {
                const qint64 now = BenchProbes::nowNs();
                ++m_pictures;
                const int bright = frame->data[0][m_point.y() * frame->linesize[0] + m_point.x()] > 128;
                if (bright != state) {
                    if (state >= 0) {
                        QMutexLocker lock(&m_mutex);
                        m_changes.append({now, bright == 1});
                    }
                    state = bright;
                }
                av_frame_unref(frame);
            }
        }
        av_packet_unref(pkt);
    }
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&dec);
    avformat_close_input(&fmt);
}
