#include "YModem.h"

namespace YModem {

quint16 crc16(const QByteArray &data)
{
    quint16 crc = 0;
    for (const char c : data) {
        // The cast through quint8 keeps bytes from 0x80 up from being sign-extended. For the
        // single byte 0x01, crc starts at 0x0100, seven shifts make it 0x8000, and the eighth
        // gives 0x1021.
        crc ^= quint16(quint8(c)) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

QByteArray block(int number, const QByteArray &payload)
{
    if (payload.size() != ShortBlockSize && payload.size() != LongBlockSize)
        return QByteArray();
    // Only the low byte travels, so block 256 is sent as 00 FF and block 257 as 01 FE.
    const quint8 n = quint8(number & 0xFF);
    const quint16 crc = crc16(payload);
    QByteArray wire;
    wire.reserve(payload.size() + BlockOverhead);
    wire.append(payload.size() == ShortBlockSize ? SOH : STX);
    wire.append(char(n));
    wire.append(char(0xFF - n));
    wire.append(payload);
    wire.append(char(crc >> 8));
    wire.append(char(crc & 0xFF));
    return wire;
}

QByteArray headerPayload(const QString &fileName, qint64 size)
{
    const QByteArray name = fileName.toUtf8();
    const QByteArray digits = QByteArray::number(size);
    // A zero byte in the name would end it early, and an empty name reads
    // as the end of the batch.
    if (name.isEmpty() || name.contains('\0') || size < 0 || name.size() + 1 + digits.size() + 1 > ShortBlockSize)
        return QByteArray();
    QByteArray payload = name + '\0' + digits + '\0';
    payload.append(ShortBlockSize - payload.size(), '\0');
    return payload;
}

QByteArray headerBlock(const QString &fileName, qint64 size)
{
    const QByteArray payload = headerPayload(fileName, size);
    return payload.isEmpty() ? QByteArray() : block(0, payload);
}

int blockCount(qint64 size, int blockSize)
{
    if (size <= 0 || blockSize <= 0)
        return 0;
    // Rounds up: 2500 bytes in blocks of 1024 give 3523 / 1024 = 3.
    return int((size + blockSize - 1) / blockSize);
}

QByteArray dataBlock(const QByteArray &file, int number, int blockSize)
{
    if (number < 1 || number > blockCount(file.size(), blockSize))
        return QByteArray();
    // For 2500 bytes, block 3 starts at offset 2048, holds 452 bytes and gets 572 of padding.
    QByteArray payload = file.mid(qsizetype(number - 1) * blockSize, blockSize);
    payload.append(blockSize - payload.size(), CPMEOF);
    return block(number, payload);
}

QByteArray nullHeader()
{
    return block(0, QByteArray(ShortBlockSize, '\0'));
}

int blockWireSize(char kind)
{
    if (kind == SOH)
        return ShortBlockSize + BlockOverhead;
    if (kind == STX)
        return LongBlockSize + BlockOverhead;
    return 0;
}

ParsedBlock parseBlock(const QByteArray &wire)
{
    ParsedBlock b;
    if (wire.isEmpty() || blockWireSize(wire.at(0)) == 0) {
        b.error = QStringLiteral("not a block start");
        return b;
    }
    // Must come before the fixed positions below are read, since at() needs an index inside the
    // array.
    if (wire.size() != blockWireSize(wire.at(0))) {
        b.error = QStringLiteral("block of %1 bytes").arg(wire.size());
        return b;
    }
    const quint8 n = quint8(wire.at(1));
    if (quint8(wire.at(2)) != quint8(0xFF - n)) {
        b.error = QStringLiteral("block number complement wrong");
        return b;
    }
    const QByteArray payload = wire.mid(3, wire.size() - BlockOverhead);
    const quint16 crc = quint16(quint8(wire.at(wire.size() - 2)) << 8 | quint8(wire.at(wire.size() - 1)));
    if (crc != crc16(payload)) {
        b.error = QStringLiteral("CRC wrong");
        return b;
    }
    b.valid = true;
    // The number is modulo 256, so a caller counting further has to compare low bytes.
    b.number = n;
    b.payload = payload;
    return b;
}

HeaderInfo parseHeader(const QByteArray &payload)
{
    HeaderInfo h;
    // The first byte alone decides: a leading zero means the null header, while an empty payload
    // is not ok.
    if (payload.isEmpty() || payload.at(0) == '\0') {
        h.ok = !payload.isEmpty();
        h.isNull = h.ok;
        return h;
    }
    const qsizetype nameEnd = payload.indexOf('\0');
    if (nameEnd < 0)
        return h;
    qsizetype sizeEnd = payload.indexOf('\0', nameEnd + 1);
    // Some senders follow the size with a space and more fields.
    const qsizetype space = payload.indexOf(' ', nameEnd + 1);
    // The size ends at whichever comes first. The search began after the name's zero, so spaces in
    // the file name do not matter.
    if (space >= 0 && (sizeEnd < 0 || space < sizeEnd))
        sizeEnd = space;
    if (sizeEnd < 0)
        return h;
    const QByteArray digits = payload.mid(nameEnd + 1, sizeEnd - nameEnd - 1);
    bool ok = false;
    const qint64 size = digits.toLongLong(&ok);
    // toLongLong() accepts a leading sign, so "+5" has to be refused separately.
    if (!ok || size < 0 || digits.isEmpty() || digits.at(0) == '-' || digits.at(0) == '+')
        return h;
    h.ok = true;
    h.fileName = QString::fromUtf8(payload.left(nameEnd));
    h.size = size;
    return h;
}

QString hexByte(char byte)
{
    return QStringLiteral("0x%1").arg(quint8(byte), 2, 16, QLatin1Char('0'));
}

QString renderBytes(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        // Bytes from 0x80 up fail this test whether char is signed or not; a line feed becomes
        // "[0x0a]".
        if (c >= 0x20 && c <= 0x7E)
            text.append(QLatin1Char(c));
        else
            text.append(QLatin1Char('[') + hexByte(c) + QLatin1Char(']'));
    }
    return text;
}

} // namespace YModem
