/*
 * Draws, encodes and sends pictures at a fixed rate from a worker thread, and logs when the marked
 * box changes colour. start() launches run(), which calls sendAll(), and waits until that has
 * either set m_started or left an error. sendAll() sets up encoder and muxer, loops until m_stop
 * is raised and then frees everything. flips() and errorString() may be called meanwhile, as both
 * take the mutex.
 */
#include "GlassSender.h"

#include "BenchProbes.h"

#include <QMutexLocker>
#include <QThread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <ctime>

GlassSender::GlassSender(quint16 port, int width, int height, int fps, int flipEvery)
    : m_port(port), m_width(width), m_height(height), m_fps(fps), m_flipEvery(flipEvery)
{
}

GlassSender::~GlassSender()
{
    stop();
}

QRect GlassSender::markRect(int width, int height)
{
    // A sixth of each side, centred: 1920x1080 gives a box of 320x180 at (800, 450).
    return QRect(width * 5 / 12, height * 5 / 12, width / 6, height / 6);
}

bool GlassSender::start()
{
    m_stop = false;
    m_thread = std::thread([this] { run(); });
    // Waits at most 200 x 10 ms, two seconds, and ends early on success or on an error.
    for (int i = 0; i < 200 && !m_started && errorString().isEmpty(); ++i)
        QThread::msleep(10);
    return m_started;
}

void GlassSender::stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

QList<GlassSender::Flip> GlassSender::flips() const
{
    QMutexLocker lock(&m_mutex);
    return m_flips;
}

QString GlassSender::errorString() const
{
    QMutexLocker lock(&m_mutex);
    return m_error;
}

void GlassSender::run()
{
    if (!sendAll()) {
        QMutexLocker lock(&m_mutex);
        if (m_error.isEmpty())
            m_error = QStringLiteral("sender failed");
    }
}

namespace {

void drawPicture(AVFrame *f, int index, bool white, const QRect &mark)
{
    // A moving diagonal pattern, so the encoder and decoder have real work.
    for (int y = 0; y < f->height; ++y) {
        // Rows are stepped by linesize, which may be larger than the width because of padding. The
        // luma stays within 64 to 191, and the pattern shifts by 8 per picture.
        uint8_t *row = f->data[0] + y * f->linesize[0];
        for (int x = 0; x < f->width; ++x)
            row[x] = uint8_t(64 + ((x + y + index * 8) & 127));
    }
    // The chroma planes have half the size in 4:2:0, and 128 is neutral, so the picture is grey.
    for (int p = 1; p < 3; ++p)
        for (int y = 0; y < f->height / 2; ++y)
            memset(f->data[p] + y * f->linesize[p], 128, size_t(f->width / 2));
    // Drawn last, over the pattern. QRect::bottom() is the last row inside the box, hence <=.
    for (int y = mark.top(); y <= mark.bottom(); ++y)
        memset(f->data[0] + y * f->linesize[0] + mark.left(), white ? 235 : 16, size_t(mark.width()));
}

void sleepUntil(qint64 ns)
{
    timespec ts{time_t(ns / 1000000000), long(ns % 1000000000)};
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
}

} // namespace

bool GlassSender::sendAll()
{
    const AVCodec *codec = avcodec_find_encoder_by_name("libx264");
    AVCodecContext *enc = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!enc)
        return false;
    enc->width = m_width;
    enc->height = m_height;
    enc->pix_fmt = AV_PIX_FMT_YUV420P;
    enc->time_base = {1, m_fps};
    enc->framerate = {m_fps, 1};
    enc->gop_size = m_fps;
    enc->max_b_frames = 0;
    av_opt_set(enc->priv_data, "preset", "veryfast", 0);
    av_opt_set(enc->priv_data, "tune", "zerolatency", 0);
    const QByteArray url = QStringLiteral("udp://127.0.0.1:%1?pkt_size=1316").arg(m_port).toUtf8();
    AVFormatContext *oc = nullptr;
    // Each step runs only if the ones before it succeeded, so oc and st are not used before they
    // exist.
    bool ok = avcodec_open2(enc, codec, nullptr) >= 0
              && avformat_alloc_output_context2(&oc, nullptr, "mpegts", url.constData()) >= 0;
    AVStream *st = ok ? avformat_new_stream(oc, nullptr) : nullptr;
    ok = st && avcodec_parameters_from_context(st->codecpar, enc) >= 0
         && avio_open2(&oc->pb, url.constData(), AVIO_FLAG_WRITE, nullptr, nullptr) >= 0;
    if (ok) {
        st->time_base = enc->time_base;
        ok = avformat_write_header(oc, nullptr) >= 0;
    }
    AVFrame *frame = av_frame_alloc();
    AVPacket *pkt = av_packet_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = m_width;
    frame->height = m_height;
    ok = ok && av_frame_get_buffer(frame, 0) >= 0;
    m_started = ok;
    const QRect mark = markRect(m_width, m_height);
    const qint64 startNs = BenchProbes::nowNs();
    for (int i = 0; ok && !m_stop; ++i) {
        // Computed from the start time and not from the previous picture, so delays do not add up:
        // at 25 fps picture 50 is due at 2 s.
        sleepUntil(startNs + qint64(i) * 1000000000 / m_fps);
        // With flipEvery = 30, pictures 0 to 29 are black, 30 to 59 white, and so on.
        const bool white = (i / m_flipEvery) % 2 == 1;
        // The encoder may still hold a reference to the buffer, so it must not be drawn over in
        // place.
        av_frame_make_writable(frame);
        drawPicture(frame, i, white, mark);
        frame->pts = i;
        if (avcodec_send_frame(enc, frame) < 0)
            break;
        while (avcodec_receive_packet(enc, pkt) >= 0) {
            pkt->stream_index = 0;
            // The muxer may have changed the stream's time base when the header was written.
            av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
            av_write_frame(oc, pkt);
            av_packet_unref(pkt);
        }
        // Pushes out what the muxer's buffer still holds; without it the time logged below could
        // come before the picture's last bytes are sent.
        avio_flush(oc->pb);
        if (i > 0 && i % m_flipEvery == 0) {
            QMutexLocker lock(&m_mutex);
            m_flips.append({BenchProbes::nowNs(), white});
        }
    }
    if (oc && oc->pb)
        av_write_trailer(oc);
    av_packet_free(&pkt);
    av_frame_free(&frame);
    if (oc) {
        // The output is closed first, as freeing the context does not close it.
        avio_closep(&oc->pb);
        avformat_free_context(oc);
    }
    avcodec_free_context(&enc);
    return ok;
}
