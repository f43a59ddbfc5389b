#include "ReplyAssembler.h"

#include "PodFrames.h"

namespace {

struct Kind
{
    quint8 type;
    quint8 length;
};

// Byte 1 (type) and byte 2 (total length) of every reply the pod sends.
constexpr Kind Kinds[] = {
    {0x01, 29}, // telemetry, type 0x01
    {0x03, 37}, // telemetry, type 0x03
    {0x0A, 49}, // telemetry with the aircraft block
    {0x04, 28}, // SBUS channel map
    {0x06, 11}, // version and model
    {0x09, 15}, // KVN network settings
    {0x08, 8},  // KVN address only
};

int nextHeader(const QByteArray &buffer, int from)
{
    const int at = int(buffer.indexOf(PodFrames::LongHeader, from));
    return at < 0 ? int(buffer.size()) : at;
}

} // namespace

int ReplyAssembler::replyLength(const char *kind)
{
    if (kind[0] != PodFrames::LongHeader)
        return 0;
    for (const Kind &k : Kinds) {
        if (quint8(kind[1]) == k.type && quint8(kind[2]) == k.length)
            return k.length;
    }
    return 0;
}

bool ReplyAssembler::isKindPrefix(const QByteArray &prefix)
{
    if (prefix.isEmpty() || prefix.size() > 2 || prefix.at(0) != PodFrames::LongHeader)
        return false;
    if (prefix.size() == 1)
        return true;
    for (const Kind &k : Kinds) {
        if (quint8(prefix.at(1)) == k.type)
            return true;
    }
    return false;
}

QList<ReplyAssembler::Piece> ReplyAssembler::feed(const QByteArray &data)
{
    m_buffer.append(data);
    QList<Piece> pieces;
    auto skip = [&](int from, int to) {
        if (!pieces.isEmpty() && !pieces.last().isReply)
            pieces.last().bytes.append(m_buffer.constData() + from, to - from);
        else
            pieces.append({false, m_buffer.mid(from, to - from)});
    };

    const int size = int(m_buffer.size());
    int pos = 0;
    while (pos < size) {
        if (m_buffer.at(pos) != PodFrames::LongHeader) {
            const int next = nextHeader(m_buffer, pos);
            skip(pos, next);
            pos = next;
            continue;
        }
        const int available = size - pos;
        if (available < 3) {
            if (isKindPrefix(m_buffer.mid(pos, available)))
                break; // the kind bytes are still on their way
            const int next = nextHeader(m_buffer, pos + 1);
            skip(pos, next);
            pos = next;
            continue;
        }
        const int length = replyLength(m_buffer.constData() + pos);
        if (length > 0 && available < length)
            break; // a known reply, not complete yet
        if (length > 0) {
            const QByteArray reply = m_buffer.mid(pos, length);
            if (PodFrames::longChecksumValid(reply)) {
                pieces.append({true, reply});
                pos += length;
                continue;
            }
        }
        // Unknown kind or failed checksum: give up this header only; a
        // real reply may start inside the bytes that follow it.
        const int next = nextHeader(m_buffer, pos + 1);
        skip(pos, next);
        pos = next;
    }
    m_buffer.remove(0, pos);
    return pieces;
}
