/*
 * Packs and unpacks the five-byte bootloader response; decode reads back the layout that encode
 * writes.
 */
#include "ResponseFrameObject.h"

ResponseFrameObject::ResponseFrameObject(quint16 idx, ResponseStatus status) : m_idx(idx), m_status(status)
{
}

QByteArray ResponseFrameObject::encode() const
{
    QByteArray frame;
    frame.append(Lead);
    frame.append(char(m_idx >> 8));
    frame.append(char(m_idx & 0xFF));
    frame.append(char(m_status));
    frame.append('\r');
    return frame;
}

bool ResponseFrameObject::decode(const QByteArray &frame)
{
    if (frame.size() != 5 || frame.at(0) != Lead || frame.at(4) != '\r')
        return false;
    // The quint8 casts keep a byte of 0x80 or more from sign-extending into the high half; bytes
    // 01 and 2C give 256 + 44 = 300.
    m_idx = quint16((quint8(frame.at(1)) << 8) | quint8(frame.at(2)));
    switch (quint8(frame.at(3))) {
    case Success:
        m_status = Success;
        break;
    case Failure:
        m_status = Failure;
        break;
    case Retransmit:
        m_status = Retransmit;
        break;
    default:
        m_status = Invalid;
        break;
    }
    return true;
}
