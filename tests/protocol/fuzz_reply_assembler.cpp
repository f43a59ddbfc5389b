// Fuzzes the cutting of the pod's byte stream into replies. The input is
// fed in chunks whose sizes come from a generator seeded by the input, and
// the result is checked against the input fed in one piece; then the line
// goes quiet and every held-back start is given up in turn.
//
// Memory: the target keeps nothing from one input to the next (RSS stays
// flat near 50 MB with ASAN_OPTIONS=quarantine_size_mb=0). With the default
// options RSS climbs to several hundred MB and stays there: that is ASan's
// quarantine of freed blocks, filled by the short-lived copies each input
// makes, not growth.

#include "FuzzChecks.h"
#include "PodFrames.h"
#include "ReplyAssembler.h"

#include <cstdint>

namespace {

using FuzzChecks::check;

struct Outcome
{
    QList<QByteArray> replies;
    QByteArray all; // every piece, in order
};

void take(const QList<ReplyAssembler::Piece> &pieces, Outcome &out)
{
    bool lastWasGarbage = false;
    for (const ReplyAssembler::Piece &p : pieces) {
        check(!p.bytes.isEmpty(), "empty piece");
        if (p.isReply) {
            check(p.bytes.size() >= 3, "reply shorter than its kind");
            check(ReplyAssembler::replyLength(p.bytes.constData()) == p.bytes.size(),
                  "reply length differs from its kind");
            check(PodFrames::longChecksumValid(p.bytes), "reply with a bad checksum");
            out.replies.append(p.bytes);
        } else {
            check(!lastWasGarbage, "adjacent skipped runs not joined");
        }
        lastWasGarbage = !p.isReply;
        out.all += p.bytes;
    }
}

Outcome run(const QByteArray &input, quint32 seed, bool chunked)
{
    ReplyAssembler assembler;
    Outcome out;
    int at = 0;
    while (at < input.size()) {
        int size = int(input.size()) - at;
        if (chunked) {
            seed = seed * 1664525u + 1013904223u;
            size = qMin(size, int((seed >> 16) % 64));
        }
        take(assembler.feed(QByteArray::fromRawData(input.constData() + at, size)), out);
        at += size;
        check(assembler.pendingSize() <= ReplyAssembler::MaxPending, "pending bytes beyond bound");
        const QByteArray pending = assembler.pending();
        if (!pending.isEmpty()) {
            check(pending.at(0) == char(PodProtocol::LongHeader), "pending bytes that start no reply");
            check(pending.size() < 3 || ReplyAssembler::replyLength(pending.constData()) > pending.size(),
                  "a complete candidate left pending");
        }
    }
    // Silence: each drop gives up at least the held-back header byte.
    while (assembler.pendingSize() > 0) {
        const int before = assembler.pendingSize();
        take(assembler.dropStaleHeader(), out);
        check(assembler.pendingSize() < before, "a drop that gives nothing up");
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    const quint32 seed = quint32(data[0]) | quint32(data[1]) << 8 | quint32(data[2]) << 16
                         | quint32(data[3]) << 24;
    QByteArray input(reinterpret_cast<const char *>(data + 4), qsizetype(size - 4));
    // Random bytes seldom carry a right checksum; on request, mend the
    // checksum of every known header so that real replies meet noise.
    if (seed & 1u) {
        for (int i = 0; i + 3 <= input.size(); ++i) {
            const int length = ReplyAssembler::replyLength(input.constData() + i);
            if (length > 0 && i + length <= input.size()) {
                const QByteArray frame = input.mid(i, length);
                input[i + length - 1] = char(PodFrames::longChecksum(frame));
            }
        }
    }

    const Outcome chunked = run(input, seed, true);
    const Outcome whole = run(input, seed, false);
    check(chunked.all == input, "bytes lost or duplicated");
    check(whole.all == input, "bytes lost or duplicated (one read)");
    check(chunked.replies == whole.replies, "replies depend on how the bytes were read");
    return 0;
}
