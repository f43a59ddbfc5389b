#include "NetPacketCutter.h"

#include <QCoreApplication>
#include <QtEndian>

NetPacketCutter::Result NetPacketCutter::feed(const QByteArray &data)
{
    Result result;
    m_buffer.append(data);
    for (;;) {
        if (m_expectingHeader) {
            if (m_buffer.size() < NetPacket::HeaderSize)
                break;
            const auto header = qFromLittleEndian<quint32>(m_buffer.constData());
            const auto length = qFromLittleEndian<qint32>(m_buffer.constData() + 4);
            if (header != quint32(NetPacket::Magic) || length < 0 || length > MaxPayload) {
                result.problem = header != quint32(NetPacket::Magic) ? Problem::WrongHeader : Problem::BadLength;
                result.value = header != quint32(NetPacket::Magic) ? header : quint32(length);
                reset();
                break;
            }
            m_expectedLength = length;
            m_buffer.remove(0, NetPacket::HeaderSize);
            m_expectingHeader = false;
        }
        // The header has already left the buffer, so a short payload makes the next feed() resume
        // here. A length of 0 passes at once and yields an empty packet.
        if (m_buffer.size() < m_expectedLength)
            break;
        NetPacket packet = NetPacket::wrap(m_buffer.left(m_expectedLength));
        m_buffer.remove(0, m_expectedLength);
        m_expectingHeader = true;
        m_expectedLength = 0;
        result.packets.append(packet);
    }
    return result;
}

void NetPacketCutter::reset()
{
    m_buffer.clear();
    m_expectingHeader = true;
    m_expectedLength = 0;
}

QString NetPacketCutter::describe(Problem problem, quint32 value)
{
    switch (problem) {
    case Problem::WrongHeader:
        return QStringLiteral("Invalid packet header: %1").arg(value, 0, 16);
    case Problem::BadLength:
        // The cast restores the sign lost in the unsigned value: 0xFFFFFFFF is shown as -1.
        return QStringLiteral("Invalid packet length: %1").arg(qint32(value));
    case Problem::None:
        break;
    }
    return {};
}

UpdateText NetPacketCutter::operatorText(Problem problem, quint32 value)
{
    switch (problem) {
    case Problem::WrongHeader:
        return UpdateText::translated("NetPacketCutter", QT_TRANSLATE_NOOP("NetPacketCutter", "报文头无效: %1"),
                                      {QString::number(value, 16)});
    case Problem::BadLength:
        return UpdateText::translated("NetPacketCutter", QT_TRANSLATE_NOOP("NetPacketCutter", "报文长度无效: %1"),
                                      {QString::number(qint32(value))});
    case Problem::None:
        break;
    }
    return {};
}
