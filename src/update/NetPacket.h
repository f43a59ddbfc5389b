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

    // What a payload is: its first four bytes, little-endian.
    static constexpr quint32 UidCode = 0x00000001;         // to the server: the device UID follows
    static constexpr quint32 AnswerCode = 0x4001;          // from it: UUID, signature and image follow
    static constexpr quint32 ErrorAnswerCode = 0x80000001; // from it: the update is refused

    qint32 header = Magic;
    qint32 length = 0;
    QByteArray payload;

    // A packet carrying `payload`.
    static NetPacket wrap(const QByteArray &payload);
    // The payload of a message: `code` little-endian, then `body`.
    static QByteArray message(quint32 code, const QByteArray &body = QByteArray());
    // Header, length, payload: 8 + length bytes.
    QByteArray toByteArray() const;
};

Q_DECLARE_METATYPE(NetPacket)
