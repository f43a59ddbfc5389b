/*
 * Rebuilds whole reply frames from a byte stream that may arrive in any pieces. Bytes wait in a
 * buffer until a full frame is there; after a mismatch the search moves on one byte at a time.
 */
#include "PodsimProcess.h"

#include "PodFrames.h"

void ReplyStream::feed(const QByteArray &data)
{
    m_buffer.append(data);
    while (!m_buffer.isEmpty()) {
        if (quint8(m_buffer.at(0)) != 0xEE) {
            ++m_badBytes;
            m_buffer.remove(0, 1);
            continue;
        }
        if (m_buffer.size() < 3)
            return;
        const int length = quint8(m_buffer.at(2));
        // A smaller length could not hold header, type, length and checksum, and zero would
        // consume nothing.
        if (length < 4) {
            ++m_badBytes;
            m_buffer.remove(0, 1);
            continue;
        }
        if (m_buffer.size() < length)
            return;
        const QByteArray frame = m_buffer.left(length);
        if (PodFrames::longChecksumValid(frame)) {
            m_frames.append(frame);
            m_buffer.remove(0, length);
        } else {
            ++m_badFrames;
            m_buffer.remove(0, 1);
        }
    }
}

QList<QByteArray> ReplyStream::takeFrames()
{
    QList<QByteArray> frames = m_frames;
    m_frames.clear();
    return frames;
}
