#include "PesPieceJoiner.h"

extern "C" {
#include <libavcodec/packet.h>
}

#include <cstring>

PesPieceJoiner::PesPieceJoiner(Codec codec)
    : m_codec(codec)
{
}

void PesPieceJoiner::push(AVPacket *packet)
{
    PacketPtr in(av_packet_alloc());
    if (!in) {
        av_packet_unref(packet);
        return;
    }
    av_packet_move_ref(in.get(), packet);
    if (m_held && in->pos >= 0 && in->pos == m_held->pos) {
        const int old = m_held->size;
        if (old + in->size > kPictureLimit || av_grow_packet(m_held.get(), in->size) < 0) {
            m_held.reset();
            return;
        }
        std::memcpy(m_held->data + old, in->data, size_t(in->size));
        if (!mayBeCut(in->size))
            ready(std::move(m_held));
        return;
    }
    if (m_held)
        ready(std::move(m_held)); // it was a whole picture of exactly a piece's size
    if (mayBeCut(in->size) && in->pos >= 0)
        m_held = std::move(in);
    else
        ready(std::move(in));
}

void PesPieceJoiner::ready(PacketPtr packet)
{
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char *>(packet->data),
                                                    packet->size);
    if (isKeyPicture(m_codec, data))
        packet->flags |= AV_PKT_FLAG_KEY;
    m_ready.push_back(std::move(packet));
}

bool PesPieceJoiner::take(AVPacket *out)
{
    if (m_ready.empty())
        return false;
    av_packet_move_ref(out, m_ready.front().get());
    m_ready.pop_front();
    return true;
}

void PesPieceJoiner::reset()
{
    m_held.reset();
    m_ready.clear();
}

bool PesPieceJoiner::isKeyPicture(Codec codec, const QByteArray &au)
{
    if (codec == Codec::Other)
        return false;
    // Each NAL unit follows a 00 00 01 start code (a 4-byte one ends the same way).
    static const QByteArray startCode("\0\0\1", 3);
    for (int i = au.indexOf(startCode); i >= 0 && i + 3 < au.size();
         i = au.indexOf(startCode, i + 3)) {
        const auto header = static_cast<unsigned char>(au.at(i + 3));
        if (codec == Codec::H264 && (header & 0x1f) == 5)
            return true;
        if (codec == Codec::H265) {
            const int type = (header >> 1) & 0x3f;
            if (type >= 16 && type <= 23)
                return true;
        }
    }
    return false;
}
