#pragma once

#include <QByteArray>
#include <QString>

// The serial bootloader's side of the update, as the pod reads it: its
// restart command, its success line and the YMODEM blocks it receives.
// Written apart from the program's YMODEM code, so that a wrong CRC, block
// size or header in the program's cannot pass against the simulator.
// Threading: free functions without state.
namespace SimYmodem {

constexpr char SOH = 0x01;
constexpr char STX = 0x02;
constexpr char EOT = 0x04;
constexpr char ACK = 0x06;
constexpr char NAK = 0x15;
constexpr char C = 'C';

// The pod link's short frame with command 0x28, which restarts the pod into its bootloader.
inline QByteArray restartCommand()
{
    return QByteArray::fromHex("ff012800000029");
}

inline QByteArray successLine()
{
    return QByteArrayLiteral("Korvel_thread->Update success!\r\n");
}

// CRC-16/XMODEM: polynomial 0x1021, start 0, no reflection, bit by bit.
inline quint16 crc(const QByteArray &data)
{
    quint16 value = 0;
    for (const char byte : data) {
        value ^= quint16(quint8(byte)) << 8;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 0x8000) ? quint16((value << 1) ^ 0x1021) : quint16(value << 1);
    }
    return value;
}

// Bytes on the wire of a block starting with `kind`: 3 + 128 + 2, 3 + 1024 + 2, else 0.
inline int blockSize(char kind)
{
    return kind == SOH ? 133 : kind == STX ? 1029 : 0;
}

struct Block
{
    bool valid = false;
    int number = -1;
    QByteArray payload;
    QString error;
};

inline Block readBlock(const QByteArray &wire)
{
    Block b;
    if (wire.size() != blockSize(wire.isEmpty() ? 0 : wire.at(0))) {
        b.error = QStringLiteral("block of %1 bytes").arg(wire.size());
        return b;
    }
    if (quint8(wire.at(1)) + quint8(wire.at(2)) != 0xFF) {
        b.error = QStringLiteral("block number complement wrong");
        return b;
    }
    b.payload = wire.mid(3, wire.size() - 5);
    if (crc(b.payload) != quint16(quint8(wire.at(wire.size() - 2)) * 256 + quint8(wire.at(wire.size() - 1)))) {
        b.error = QStringLiteral("CRC wrong");
        return b;
    }
    b.valid = true;
    b.number = quint8(wire.at(1));
    return b;
}

struct Header
{
    bool ok = false;
    bool isNull = false; // an empty name: the batch has ended
    QString fileName;
    qint64 size = 0;
};

// Block 0's data: the name, a zero byte, the size in decimal, then a zero
// byte or a space and more fields.
inline Header readHeader(const QByteArray &payload)
{
    Header h;
    if (payload.isEmpty())
        return h;
    if (payload.at(0) == '\0') {
        h.ok = h.isNull = true;
        return h;
    }
    const qsizetype nameEnd = payload.indexOf('\0');
    if (nameEnd < 0)
        return h;
    qsizetype end = nameEnd + 1;
    while (end < payload.size() && payload.at(end) >= '0' && payload.at(end) <= '9')
        ++end;
    if (end == nameEnd + 1 || end >= payload.size() || (payload.at(end) != '\0' && payload.at(end) != ' '))
        return h;
    h.fileName = QString::fromUtf8(payload.left(nameEnd));
    h.size = payload.mid(nameEnd + 1, end - nameEnd - 1).toLongLong(&h.ok);
    return h;
}

} // namespace SimYmodem
