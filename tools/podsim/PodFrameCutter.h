#pragma once

#include <QByteArray>
#include <QList>

// Cuts the byte stream that a ground station sends into command frames.
//
// Short frames are FF 01 cmd fn d1 d2 sum (sum = low 8 bits of bytes 1..5);
// long frames are EE type N ... sum (sum = low 8 bits of bytes 0..N-2) of the
// four known types, each with its fixed length. Anything else is skipped up
// to the next byte that can start a frame; a candidate whose checksum fails
// loses only its first byte, so a real frame hidden behind it is still found.
// Threading: pure functions, no state.
namespace PodFrameCutter {

struct Piece
{
    enum Kind {
        ShortFrame, // a complete short frame with a good checksum
        LongFrame,  // a complete long frame of a known type with a good checksum
        BadChecksum, // a complete candidate whose checksum failed (its first byte was dropped)
        Garbage,    // bytes that cannot start a frame, or a stale incomplete candidate
    };
    Kind kind;
    QByteArray bytes;
};

struct Result
{
    QList<Piece> pieces;
    // Bytes used from the front of the input; the rest is an incomplete
    // frame to be kept until more bytes arrive.
    int consumed = 0;
};

// Cuts `buffer` from its start. With `flush`, an incomplete candidate is not
// kept but treated as garbage (used when the sender has gone quiet, so that
// a stray sync byte cannot hold back the commands behind it).
Result cut(const QByteArray &buffer, bool flush = false);

// Convenience for a stream: cuts `pending` + `data`, leaves the incomplete
// tail in `pending` and returns the pieces.
QList<Piece> feed(QByteArray &pending, const QByteArray &data, bool flush = false);

} // namespace PodFrameCutter
