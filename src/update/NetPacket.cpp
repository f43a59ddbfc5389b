#include "NetPacket.h"

#include <QDataStream>
#include <QIODevice>

NetPacket NetPacket::wrap(const QByteArray &payload)
{
    NetPacket packet;
    packet.length = qint32(payload.size());
    packet.payload = payload;
    return packet;
}

QByteArray NetPacket::toByteArray() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << header << length;
    if (!payload.isEmpty())
        out.writeRawData(payload.constData(), int(payload.size()));
    return bytes;
}
