/*
 * Builds and parses bootloader command frames, which put ten bytes of framing around the data.
 * encode() writes the checksum field as zeros and fills it in afterwards, since checksum() finds
 * its range by counting back from the end of a whole frame. decode() checks the frame's shape
 * before it changes a member, so a rejected frame leaves the object as it was.
 */
#include "CommandFrameObject.h"

namespace {

const char HexDigits[] = "0123456789ABCDEF";

void appendBigEndian16(QByteArray &out, quint16 value)
{
    out.append(char(value >> 8));
    out.append(char(value & 0xFF));
}

quint16 readBigEndian16(const QByteArray &in, int offset)
{
    return quint16((quint8(in.at(offset)) << 8) | quint8(in.at(offset + 1)));
}

} // namespace

CommandFrameObject::CommandFrameObject(quint8 func, quint16 tot, quint16 idx, const QByteArray &data)
    : m_func(func), m_tot(tot), m_idx(idx), m_data(data)
{
}

quint16 CommandFrameObject::checksum(const QByteArray &frame)
{
    quint32 sum = 0;
    // The lead and the last three bytes stay out of the sum. Byte 0x1A adds the characters '1' and
    // 'A', 49 + 65 = 114; alone it would give the checksum 0x10000 - 0x72 = 0xFF8E.
    for (int i = 1; i <= frame.size() - 4; ++i) {
        const quint8 byte = quint8(frame.at(i));
        sum += quint8(HexDigits[byte >> 4]) + quint8(HexDigits[byte & 0x0F]);
    }
    return quint16((0x10000u - (sum & 0xFFFFu)) & 0xFFFFu);
}

QByteArray CommandFrameObject::encode() const
{
    const QByteArray data = m_data.isEmpty() ? QByteArray(1, '\0') : m_data;
    if (data.size() > MaxData)
        return {};
    QByteArray frame;
    frame.reserve(data.size() + 10);
    frame.append(Lead);
    frame.append(char(m_func));
    appendBigEndian16(frame, m_tot);
    appendBigEndian16(frame, m_idx);
    frame.append(char(data.size() - 1));
    frame.append(data);
    frame.append(2, '\0');
    frame.append('\r');
    const quint16 sum = checksum(frame);
    frame[frame.size() - 3] = char(sum >> 8);
    frame[frame.size() - 2] = char(sum & 0xFF);
    return frame;
}

bool CommandFrameObject::decode(const QByteArray &frame)
{
    if (frame.size() < 10 || frame.at(0) != Lead || frame.at(frame.size() - 1) != '\r')
        return false;
    const int n = (quint8(frame.at(6)) + 1) % 256;
    if (frame.size() != n + 10)
        return false;
    m_func = quint8(frame.at(1));
    m_tot = readBigEndian16(frame, 2);
    m_idx = readBigEndian16(frame, 4);
    m_data = frame.mid(7, n);
    return true;
}
