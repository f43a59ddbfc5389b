/*
 * Builds the frames sent to the pod and computes the sums that guard them. Both frame builders
 * fill every other byte first and write the checksum last, since it covers those bytes.
 * timeFrame() only packs a payload and leaves the framing to longFrame().
 */
#include "PodFrames.h"

#include <QDateTime>

namespace PodFrames {

quint8 shortChecksum(const QByteArray &frame)
{
    quint32 sum = 0;
    for (int i = 1; i <= 5 && i < frame.size(); ++i)
        sum += quint8(frame.at(i));
    return quint8(sum & 0xFF);
}

quint8 longChecksum(const QByteArray &frame)
{
    quint32 sum = 0;
    for (int i = 0; i + 1 < frame.size(); ++i)
        sum += quint8(frame.at(i));
    return quint8(sum & 0xFF);
}

bool longChecksumValid(const QByteArray &frame)
{
    // Four bytes is a long frame with an empty payload; the size test also keeps back() off an
    // empty array.
    return frame.size() >= 4 && quint8(frame.back()) == longChecksum(frame);
}

QByteArray shortFrame(quint8 command, quint8 function, int data1, int data2)
{
    QByteArray frame(PodProtocol::ShortFrameSize, '\0');
    frame[0] = char(PodProtocol::ShortSync);
    frame[1] = char(PodProtocol::PodAddress);
    frame[2] = char(command);
    frame[3] = char(function);
    frame[4] = char(data1 & 0xFF);
    frame[5] = char(data2 & 0xFF);
    frame[6] = char(shortChecksum(frame));
    return frame;
}

QByteArray longFrame(quint8 type, const QByteArray &payload)
{
    // Byte 2 can state the true length only up to 255, so a payload may hold 251 bytes at most.
    const int n = int(payload.size()) + PodProtocol::LongFrameOverhead;
    QByteArray frame;
    frame.reserve(n);
    frame.append(char(PodProtocol::LongHeader));
    frame.append(char(type));
    frame.append(char(n & 0xFF));
    frame.append(payload);
    frame.append('\0');
    // The zero appended above already gives the frame its final size, and longChecksum() skips
    // that last byte.
    frame[n - 1] = char(longChecksum(frame));
    return frame;
}

QByteArray angleBytes(int degrees)
{
    // For example, -45 degrees gives -450, raw 0xFE3E, stored as 3E FE.
    const quint16 raw = quint16(qint16(degrees * 10));
    QByteArray bytes(2, '\0');
    bytes[0] = char(raw & 0xFF);
    bytes[1] = char(raw >> 8);
    return bytes;
}

QByteArray timeFrame(const QDateTime &when)
{
    const QDate date = when.date();
    const QTime time = when.time();
    QByteArray payload(6, '\0');
    payload[0] = char((date.year() - 2000) & 0xFF);
    payload[1] = char(date.month());
    payload[2] = char(date.day());
    payload[3] = char(time.hour());
    payload[4] = char(time.minute());
    payload[5] = char(time.second());
    return longFrame(PodProtocol::TimeLongType, payload);
}

} // namespace PodFrames
