#pragma once

#include "SerialFrame.h"

// A bootloader command frame: "~", function code, block count and block
// index (big-endian), n - 1, n data bytes (1..256), a checksum over the
// hexadecimal text of the bytes between lead and checksum, carriage return.
// Empty data travel as one 0x00 byte.
// Threading: a plain value.
class CommandFrameObject : public SerialFrame
{
public:
    static constexpr char Lead = '~';
    static constexpr int MaxData = 256;

    CommandFrameObject() = default;
    CommandFrameObject(quint8 func, quint16 tot, quint16 idx, const QByteArray &data);

    // Empty when the data do not fit (more than 256 bytes).
    QByteArray encode() const override;
    // Checks lead, end and length; the checksum is not verified (the
    // bootloader's frames are accepted without it).
    bool decode(const QByteArray &frame) override;
    FrameType frameType() const override { return CommandFrame; }

    // The checksum of a binary frame with its checksum field in place:
    // (65536 - sum of the hex characters of bytes 1..length-4) mod 65536.
    static quint16 checksum(const QByteArray &frame);

    quint8 m_func = 0;
    quint16 m_tot = 0;
    quint16 m_idx = 0;
    QByteArray m_data;
};
