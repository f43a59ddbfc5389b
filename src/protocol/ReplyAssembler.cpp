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

// What the bytes from a header byte on are: the start of a reply still
// arriving, a whole reply of `length` bytes, or (length 0) no reply.
struct Start
{
    bool incomplete = false;
    int length = 0;
};

Start startAt(const char *at, int available)
{
    if (available < 3)
        return {ReplyAssembler::isKindPrefix(QByteArray::fromRawData(at, available)), 0};
    const int length = ReplyAssembler::replyLength(at);
    if (length > 0 && available < length)
        return {true, 0};
    if (length > 0 && PodFrames::longChecksumValid(QByteArray::fromRawData(at, length)))
        return {false, length};
    return {};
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

// Each byte is looked at a bounded number of times and a run of skipped
// bytes is copied out once, whatever it holds: a line sending nothing but
// reply headers costs per byte what noise costs, not an allocation per
// header.
void ReplyAssembler::cut(int from, QList<Piece> &pieces)
{
    const char *data = m_buffer.constData();
    const int size = int(m_buffer.size());
    int pos = from;
    int runStart = from; // first byte of the skipped run not yet handed out
    while (pos < size) {
        if (data[pos] != Header) {
            pos = nextHeader(m_buffer, pos);
            continue;
        }
        const Start start = startAt(data + pos, size - pos);
        if (start.incomplete)
            break;
        if (start.length == 0) {
            // Unknown kind or failed checksum: give up this header only; a
            // real reply may start inside the bytes that follow it.
            pos = nextHeader(m_buffer, pos + 1);
            continue;
        }
        appendSkipped(pieces, m_buffer, runStart, pos);
        pieces.append({true, m_buffer.mid(pos, start.length)});
        pos += start.length;
        runStart = pos;
    }
    appendSkipped(pieces, m_buffer, runStart, pos);
    m_buffer.remove(0, pos);
}
