/*
 * Turns the player's stream callbacks into queue items, each stamped with the session and the
 * queue's clock. After a packet could not be queued, m_dropping stays set until a key packet gets
 * in or a new stream is opened.
 */
#include "RecorderSink.h"

#include "KeyPicture.h"
#include "RecordQueue.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

RecorderSink::RecorderSink(std::shared_ptr<RecordQueue> queue, quint64 session)
    : m_queue(std::move(queue))
    , m_session(session)
{
}

void RecorderSink::streamOpened(const AVCodecParameters *parameters, AVRational timeBase)
{
    RecordQueue::Item item;
    item.kind = RecordQueue::Kind::StreamOpened;
    item.session = m_session;
    item.atMs = m_queue->clock.elapsed();
    item.parameters.reset(avcodec_parameters_alloc());
    if (!item.parameters || avcodec_parameters_copy(item.parameters.get(), parameters) < 0)
        return;
    item.timeBaseNum = timeBase.num;
    item.timeBaseDen = timeBase.den;
    m_dropping = false;
    m_codecId = parameters->codec_id;
    m_queue->push(std::move(item));
}

void RecorderSink::packetRead(const AVPacket *packet)
{
    // While dropping, only a key packet tries the queue again; if that is refused too, dropping
    // goes on, since later packets may depend on the lost ones.
    if (m_dropping && !KeyPicture::isKeyPacket(*packet, m_codecId)) {
        ++m_queue->dropped;
        return;
    }
    RecordQueue::Item item;
    item.kind = RecordQueue::Kind::Packet;
    item.session = m_session;
    item.atMs = m_queue->clock.elapsed();
    item.packet.reset(av_packet_clone(packet));
    // A failed clone counts as a drop just like a full queue.
    m_dropping = !item.packet || !m_queue->push(std::move(item));
    if (m_dropping)
        ++m_queue->dropped;
}

void RecorderSink::streamClosed()
{
    RecordQueue::Item item;
    item.kind = RecordQueue::Kind::StreamClosed;
    item.session = m_session;
    item.atMs = m_queue->clock.elapsed();
    m_queue->push(std::move(item));
}
