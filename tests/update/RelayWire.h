#pragma once

#include "NetPacket.h"

#include <QByteArray>
#include <QtEndian>

// The online bootloader's frames and the upgrade server's records, built
// by the relay's tests and fuzzer themselves and not by the program's
// framing code, so a wrong byte there cannot pass.
// Threading: free functions without state.
namespace RelayWire {

inline QByteArray hexUpper(const QByteArray &bytes)
{
    return bytes.toHex().toUpper();
}

// "~", then in hex: function, count, index, n - 1, data, checksum; CR. The
// checksum is 65536 minus the sum of the hex characters it follows.
inline QByteArray commandWire(quint8 func, quint16 tot, quint16 idx, QByteArray data)
{
    if (data.isEmpty())
        data = QByteArray(1, '\0');
    QByteArray body;
    body.append(char(func)).append(char(tot >> 8)).append(char(tot)).append(char(idx >> 8)).append(char(idx));
    body.append(char(data.size() - 1)).append(data);
    quint32 sum = 0;
    for (const char c : hexUpper(body))
        sum += uchar(c);
    const quint16 check = quint16(65536 - (sum % 65536));
    body.append(char(check >> 8)).append(char(check));
    return '~' + hexUpper(body) + '\r';
}

// "#", then in hex: index and status; CR.
inline QByteArray responseWire(quint16 idx, quint8 status)
{
    const char body[3] = {char(idx >> 8), char(idx), char(status)};
    return '#' + hexUpper(QByteArray(body, 3)) + '\r';
}

// The index of a command's wire text.
inline quint16 indexOf(const QByteArray &commandWire)
{
    return quint16(commandWire.mid(7, 4).toUShort(nullptr, 16));
}

// 0xFC55AA33 and the length, little-endian, then the payload: the code and `body`.
inline QByteArray record(quint32 code, const QByteArray &body)
{
    QByteArray payload(4, '\0');
    qToLittleEndian<quint32>(code, payload.data());
    payload += body;
    QByteArray out(8, '\0');
    qToLittleEndian<quint32>(0xFC55AA33u, out.data());
    qToLittleEndian<qint32>(qint32(payload.size()), out.data() + 4);
    return out + payload;
}

// A whole record as the client hands it on: header and length as read.
inline NetPacket packetOf(const QByteArray &bytes)
{
    NetPacket packet;
    packet.header = qFromLittleEndian<qint32>(bytes.constData());
    packet.length = qFromLittleEndian<qint32>(bytes.constData() + 4);
    packet.payload = bytes.mid(8);
    return packet;
}

} // namespace RelayWire
