#pragma once

#include <QByteArray>
#include <QString>

// The YMODEM wire format as the serial firmware update and the bootloader
// simulator speak it: CRC-16/XMODEM, 128-byte (SOH) and 1024-byte (STX)
// blocks of number, complement, data and CRC (high byte first), the header
// block 0 (file name, zero, decimal size, zero, zero padding), data blocks
// padded with CPMEOF, and the null header that ends a batch.
// Threading: pure functions, no state.
namespace YModem {

constexpr char SOH = 0x01;
constexpr char STX = 0x02;
constexpr char EOT = 0x04;
constexpr char ACK = 0x06;
constexpr char NAK = 0x15;
constexpr char CAN = 0x18; // twice in a row: the batch is cancelled
constexpr char CrcRequest = 'C';
constexpr char CPMEOF = 0x1A;

constexpr int ShortBlockSize = 128;
constexpr int LongBlockSize = 1024;
// Lead-in (kind, number, complement) and CRC around the block data.
constexpr int BlockOverhead = 5;

// CRC-16/XMODEM: polynomial 0x1021, initial 0, no reflection, no final XOR.
quint16 crc16(const QByteArray &data);

// One block on the wire around `payload`, which must hold exactly 128 or
// 1024 bytes (SOH or STX); an empty array for any other size.
QByteArray block(int number, const QByteArray &payload);

// The 128 data bytes of the header block for `fileName` (UTF-8) and `size`;
// empty when name, size and their two zero bytes do not fit in 128 bytes,
// or the name is empty or holds a zero byte.
QByteArray headerPayload(const QString &fileName, qint64 size);
// Header block 0 on the wire; empty when headerPayload() is.
QByteArray headerBlock(const QString &fileName, qint64 size);

// Number of data blocks for `size` bytes: ceiling(size / blockSize).
int blockCount(qint64 size, int blockSize = LongBlockSize);
// Data block `number` (1 .. blockCount) of `file` on the wire, the last one
// padded with CPMEOF; empty for a number outside that range.
QByteArray dataBlock(const QByteArray &file, int number, int blockSize = LongBlockSize);
// SOH 00 FF, 128 zero bytes, CRC 00 00.
QByteArray nullHeader();

// A block read from the wire, checked.
struct ParsedBlock
{
    bool valid = false;
    int number = -1;       // the block number byte, 0..255
    QByteArray payload;    // 128 or 1024 bytes
    QString error;         // why it is not valid
};
// Parses one whole block (kind byte first). `wire` must hold the block and
// nothing else: a short, long or trailing-byte block is not valid.
ParsedBlock parseBlock(const QByteArray &wire);
// Wire length of the block whose kind byte is `kind`: 133, 1029, or 0 when
// `kind` is neither SOH nor STX.
int blockWireSize(char kind);

// Name and size read back from a header block's data; ok false when the
// layout is broken (no terminating zero, size not decimal digits).
struct HeaderInfo
{
    bool ok = false;
    bool isNull = false;   // the null header: name empty, end of batch
    QString fileName;
    qint64 size = 0;
};
HeaderInfo parseHeader(const QByteArray &payload);

// `bytes` as readable text for a log line: 0x20..0x7E as characters, every
// other byte as "[0x%1]" with two lower-case hexadecimal digits.
QString renderBytes(const QByteArray &bytes);
// "0x%1" with two lower-case hexadecimal digits.
QString hexByte(char byte);

} // namespace YModem
