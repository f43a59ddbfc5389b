#pragma once

#include <QByteArray>
#include <QMetaType>

// One record of the upgrade server's protocol: the header 0xFC55AA33, a
// 32-bit payload length and the payload, little-endian on the wire.
// Threading: a plain value.
struct NetPacket
{
    static constexpr qint32 Magic = qint32(0xFC55AA33);
    static constexpr int HeaderSize = 8;

    qint32 header = Magic;
    qint32 length = 0;
    QByteArray payload;

    // A packet carrying `payload`.
    static NetPacket wrap(const QByteArray &payload);
    // Header, length, payload: 8 + length bytes.
    QByteArray toByteArray() const;
};

Q_DECLARE_METATYPE(NetPacket)
