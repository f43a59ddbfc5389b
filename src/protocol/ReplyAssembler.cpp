/*
 * Splits a byte stream at header bytes and keeps an unfinished reply in m_buffer until more data
 * come. Both feed() and dropStaleHeader() hand the work to cut(), which walks the buffer, sorts it
 * into replies and skipped runs, and finally removes what it has consumed. Since cut() stops early
 * only at a possible reply start, the kept tail is either empty or begins with the header.
 */
#include "ReplyAssembler.h"

#include "PodFrames.h"

namespace {

constexpr char Header = char(PodProtocol::LongHeader);

// Returning the buffer's size instead of -1 lets callers use the result directly as the end of a
// skipped run.
int nextHeader(const QByteArray &buffer, int from)
{
    const int at = int(buffer.indexOf(Header, from));
    return at < 0 ? int(buffer.size()) : at;
}

void appendSkipped(QList<ReplyAssembler::Piece> &pieces, const QByteArray &buffer, int from, int to)
{
    if (from >= to)
        return;
    if (!pieces.isEmpty() && !pieces.last().isReply)
        pieces.last().bytes.append(buffer.constData() + from, to - from);
    else
        pieces.append({false, buffer.mid(from, to - from)});
}

} // namespace

int ReplyAssembler::replyLength(const char *kind)
{
    if (kind[0] != Header)
        return 0;
    const int length = PodProtocol::replyLength(quint8(kind[1]));
    // The third byte must repeat the length known for the kind, so most stray headers are rejected
    // without waiting for more bytes.
    return length > 0 && quint8(kind[2]) == length ? length : 0;
}

bool ReplyAssembler::isKindPrefix(const QByteArray &prefix)
{
    if (prefix.isEmpty() || prefix.size() > 2 || prefix.at(0) != Header)
        return false;
    return prefix.size() == 1 || PodProtocol::replyLength(quint8(prefix.at(1))) > 0;
}

QList<ReplyAssembler::Piece> ReplyAssembler::feed(const QByteArray &data)
{
    m_buffer.append(data);
    QList<Piece> pieces;
    cut(0, pieces);
    return pieces;
}

QList<ReplyAssembler::Piece> ReplyAssembler::dropStaleHeader()
{
    QList<Piece> pieces;
    if (m_buffer.isEmpty())
        return pieces;
    const int next = nextHeader(m_buffer, 1);
    // The skipped bytes stay in m_buffer until cut() removes everything before its final position,
    // so cut() has to run even when no further header was found.
    appendSkipped(pieces, m_buffer, 0, next);
    cut(next, pieces);
    return pieces;
}

void ReplyAssembler::cut(int from, QList<Piece> &pieces)
{
    const int size = int(m_buffer.size());
    int pos = from;
    while (pos < size) {
        if (m_buffer.at(pos) != Header) {
            const int next = nextHeader(m_buffer, pos);
            appendSkipped(pieces, m_buffer, pos, next);
            pos = next;
            continue;
        }
        const int available = size - pos;
        if (available < 3) {
            if (isKindPrefix(m_buffer.mid(pos, available)))
                break; // the kind bytes are still on their way
            const int next = nextHeader(m_buffer, pos + 1);
            appendSkipped(pieces, m_buffer, pos, next);
            pos = next;
            continue;
        }
        const int length = replyLength(m_buffer.constData() + pos);
        if (length > 0 && available < length)
            break; // a known reply, not complete yet
        if (length > 0) {
            const QByteArray reply = m_buffer.mid(pos, length);
            if (PodFrames::longChecksumValid(reply)) {
                pieces.append({true, reply});
                pos += length;
                continue;
            }
        }
        // Unknown kind or failed checksum: give up this header only; a
        // real reply may start inside the bytes that follow it.
        const int next = nextHeader(m_buffer, pos + 1);
        appendSkipped(pieces, m_buffer, pos, next);
        pos = next;
    }
    m_buffer.remove(0, pos);
}
