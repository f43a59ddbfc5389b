#pragma once

#include "PodProtocol.h"

#include <QByteArray>

class QDateTime;

// Builders and checksums of the pod's two frame layouts.
//
// Short command frame (7 bytes): FF 01 command function data1 data2 sum,
// where sum is the low 8 bits of bytes 1..5 (the sync byte is not summed).
// Long frame (N bytes): EE type N payload... sum, where sum is the low 8 bits
// of bytes 0..N-2 (the header byte is summed). Replies use the long layout.
// Threading: pure functions, no state.
namespace PodFrames {

// Low 8 bits of the sum of bytes 1..5 of a short frame; frame must hold 6 bytes at least.
quint8 shortChecksum(const QByteArray &frame);
// Low 8 bits of the sum of bytes 0..N-2 of a long frame of N = frame.size() bytes.
quint8 longChecksum(const QByteArray &frame);
// True when the last byte of a long frame matches longChecksum.
bool longChecksumValid(const QByteArray &frame);

// Arguments are written as their low 8 bits (two's complement truncation).
QByteArray shortFrame(quint8 command, quint8 function, int data1 = 0, int data2 = 0);
// A long frame of type `type` with `payload`; its length byte is payload + 4.
QByteArray longFrame(quint8 type, const QByteArray &payload);
// An angle in degrees as angle * 10, 16-bit two's complement, low byte first.
QByteArray angleBytes(int degrees);
// The clock-setting long frame (type 0x83) for the local date and time `when`:
// year - 2000, month, day, hour, minute, second, one byte each.
QByteArray timeFrame(const QDateTime &when);

} // namespace PodFrames
