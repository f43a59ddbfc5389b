/*
 * Builds records for the upgrade server: message() puts a code before a body, wrap() adds header
 * and length to a payload, and toByteArray() lays the record out for sending.
 */
#include "NetPacket.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

NetPacket NetPacket::wrap(const QByteArray &payload)
{
    NetPacket packet;
    packet.length = qint32(payload.size());
    packet.payload = payload;
    return packet;
}

QByteArray NetPacket::message(quint32 code, const QByteArray &body)
{
    QByteArray payload(4, '\0');
    qToLittleEndian(code, payload.data());
    return payload + body;
}

QByteArray NetPacket::toByteArray() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << header << length;
    // Streaming the QByteArray itself would insert a second length before the bytes.
    if (!payload.isEmpty())
        out.writeRawData(payload.constData(), int(payload.size()));
    return bytes;
}
