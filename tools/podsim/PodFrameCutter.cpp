/*
 * Turns a raw byte buffer into an ordered list of pieces: good frames, failed candidates and
 * noise. cut walks a position forward, takes the expected length from the sync byte (for long
 * frames, from the type byte) and tests the checksum once enough bytes are there. feed wraps it
 * for a stream: it joins new data to the caller's pending buffer and removes what cut consumed, so
 * the state between calls lives with the caller.
 */
#include "PodFrameCutter.h"

#include "PodFrames.h"
#include "PodProtocol.h"

namespace PodFrameCutter {

namespace {

constexpr quint8 ShortSync = PodProtocol::ShortSync;
constexpr quint8 LongSync = PodProtocol::LongHeader;

bool canStartFrame(quint8 byte)
{
    return byte == ShortSync || byte == LongSync;
}

// Bytes already shown as part of a bad candidate are not reported again.
void appendGarbage(QList<Piece> &pieces, const QByteArray &buffer, int from, int to, int reportedUntil)
{
    // After a failed 7-byte candidate at position 0, reportedUntil is 7, so noise found at
    // positions 1 to 6 on the second scan yields no piece.
    from = qMax(from, reportedUntil);
    if (from >= to)
        return;
    const QByteArray bytes = buffer.mid(from, to - from);
    // Neighbouring noise grows one piece, so dropping bytes one at a time still gives a single
    // entry.
    if (!pieces.isEmpty() && pieces.last().kind == Piece::Garbage)
        pieces.last().bytes.append(bytes);
    else
        pieces.append({Piece::Garbage, bytes});
}

} // namespace

Result cut(const QByteArray &buffer, bool flush)
{
    Result result;
    const int size = int(buffer.size());
    int pos = 0;
    int reportedUntil = 0;
    while (pos < size) {
        const quint8 first = quint8(buffer.at(pos));
        if (!canStartFrame(first)) {
            int end = pos + 1;
            while (end < size && !canStartFrame(quint8(buffer.at(end))))
                ++end;
            appendGarbage(result.pieces, buffer, pos, end, reportedUntil);
            pos = end;
            continue;
        }

        int length = 0;
        if (first == ShortSync) {
            // FF followed by anything but the pod's address is noise; this
            // also keeps a stray FF from pairing with a real frame's FF 01.
            if (size - pos >= 2 && quint8(buffer.at(pos + 1)) != PodProtocol::PodAddress) {
                appendGarbage(result.pieces, buffer, pos, pos + 1, reportedUntil);
                ++pos;
                continue;
            }
            length = PodProtocol::ShortFrameSize;
        } else {
            if (size - pos < 2) {
                if (!flush)
                    break;
                appendGarbage(result.pieces, buffer, pos, pos + 1, reportedUntil);
                ++pos;
                continue;
            }
            length = PodProtocol::commandLength(quint8(buffer.at(pos + 1)));
            // The length byte is compared as soon as it is there, so a false header is dropped
            // without waiting for the rest of its supposed frame.
            if (length == 0 || (size - pos >= 3 && quint8(buffer.at(pos + 2)) != length)) {
                // Not a long frame the pod knows: the header byte is noise.
                appendGarbage(result.pieces, buffer, pos, pos + 1, reportedUntil);
                ++pos;
                continue;
            }
        }

        if (size - pos < length) {
            if (!flush)
                break;
            // Only the first byte goes; the scan resumes at the next one, so a complete frame
            // behind the stale start still comes out.
            appendGarbage(result.pieces, buffer, pos, pos + 1, reportedUntil);
            ++pos;
            continue;
        }

        const QByteArray candidate = buffer.mid(pos, length);
        const bool good = first == ShortSync
            ? quint8(candidate.back()) == PodFrames::shortChecksum(candidate)
            : PodFrames::longChecksumValid(candidate);
        if (good) {
            result.pieces.append({first == ShortSync ? Piece::ShortFrame : Piece::LongFrame, candidate});
            pos += length;
        } else {
            result.pieces.append({Piece::BadChecksum, candidate});
            reportedUntil = pos + length;
            ++pos;
        }
    }
    // With flush the loop never breaks early, so consumed is then the whole buffer.
    result.consumed = pos;
    return result;
}

QList<Piece> feed(QByteArray &pending, const QByteArray &data, bool flush)
{
    pending.append(data);
    const Result result = cut(pending, flush);
    pending.remove(0, result.consumed);
    return result.pieces;
}

} // namespace PodFrameCutter
