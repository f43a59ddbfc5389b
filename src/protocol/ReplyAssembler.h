#pragma once

#include "PodProtocol.h"

#include <QByteArray>
#include <QList>

// Cuts the pod's byte stream into whole replies. A link hands over bytes as
// they were read, so one read may hold several replies, part of one, or
// line noise. Each reply starts with 0xEE; bytes 0..2 name its kind, which
// fixes its length; its last byte is the long-frame checksum. Bytes that
// start no known reply, and replies whose checksum fails, come back as
// garbage, cut at the next 0xEE so that a real reply hidden behind them is
// still found. A held-back start that the line stops completing is given up
// by dropStaleHeader(), which the owner calls when the line has gone quiet.
// Threading: plain value type without I/O; used on the owner's thread.
class ReplyAssembler
{
public:
    struct Piece
    {
        bool isReply = false; // false: skipped bytes
        QByteArray bytes;
    };

    // Longest reply the pod sends; nothing longer is ever held back.
    static constexpr int MaxReplyLength = PodProtocol::MaxReplyLength;
    // Upper bound of pendingSize() between two calls of feed().
    static constexpr int MaxPending = MaxReplyLength - 1;

    // Total length of the reply whose first bytes are kind[0..2], or 0 for
    // an unknown kind. `kind` must hold 3 bytes at least.
    static int replyLength(const char *kind);
    // True while `prefix` (1 or 2 bytes) may still become a known kind.
    static bool isKindPrefix(const QByteArray &prefix);

    // Appends `data` and returns, in stream order, every complete reply and
    // every run of skipped bytes found so far. Adjacent skipped runs are
    // returned as one piece.
    QList<Piece> feed(const QByteArray &data);
    // Gives up the header byte of the held-back start as garbage and cuts
    // what follows it again; a reply that was waiting behind a stray tag
    // comes out at once. Nothing happens when nothing is held back.
    QList<Piece> dropStaleHeader();

    // Bytes held back as the start of a reply that has not fully arrived.
    int pendingSize() const { return int(m_buffer.size()); }
    QByteArray pending() const { return m_buffer; }
    void clear() { m_buffer.clear(); }

private:
    // Cuts m_buffer from `from` on, appending to `pieces`; keeps the tail.
    void cut(int from, QList<Piece> &pieces);

    QByteArray m_buffer;
};
