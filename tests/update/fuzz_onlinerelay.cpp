// Fuzzes the online relay's machine whole: the input is a script of
// bootloader bytes and frames (raw, commands, responses, an acknowledgement
// of the last command), server records and connection changes, port
// errors and the passing of time. Each script runs twice, the second time
// with every serial read cut into pieces; the outputs must be the same, and
// they must keep the relay's promises (one end, nothing written after an
// abort, progress 1..101 with 101 right after 100, every text kept as it
// was said).

#include "FuzzChecks.h"
#include "OnlineRelayMachine.h"
#include "PeerWire.h"

#include <cstdint>

namespace {

// A record as the upgrade server's client hands it on.
NetPacket packetOf(const QByteArray &record)
{
    return NetPacket::wrap(record.mid(8));
}

using FuzzChecks::check;
using Machine = OnlineRelayMachine;
using Output = OnlineRelayMachine::Output;

struct Reader
{
    const uint8_t *data;
    size_t size;
    size_t at = 0;
    bool done() const { return at >= size; }
    uint8_t next() { return at < size ? data[at++] : 0; }
    QByteArray take(int count)
    {
        const int n = int(qMin<size_t>(size_t(count), size - qMin(at, size)));
        const QByteArray out(reinterpret_cast<const char *>(data + at), n);
        at += size_t(n);
        return out;
    }
};

struct Run
{
    Machine machine{QStringLiteral("ttyF")};
    qint64 now = 0;
    Machine::Outputs out;
    QByteArray lastCommand;
    bool split = false;
    quint32 seed = 1;

    void take(const Machine::Outputs &outputs)
    {
        for (const Output &o : outputs) {
            // What the screen renders again is what was said.
            if (o.kind == Output::Status || o.kind == Output::Error || o.kind == Output::Aborted)
                check(!o.text.isEmpty() && o.said.text() == o.text, "a text kept apart from what was said");
            if (o.kind == Output::WriteSerial && o.bytes.startsWith('~'))
                lastCommand = o.bytes;
            if (o.kind != Output::Arm)
                out.append(o);
        }
    }
    void serial(const QByteArray &bytes)
    {
        for (int at = 0; at < bytes.size();) {
            const int size = split ? FuzzChecks::nextSize(seed, int(bytes.size()) - at) % 5 + 1 : int(bytes.size());
            take(machine.serialData(now, bytes.mid(at, size)));
            at += size;
        }
    }
    void op(Reader &in);
};

// The server's answer: mostly a small image; now and then one chunk too
// many for the 16-bit count (built once: it is 7.6 MB), or too short.
NetPacket answerPacket(Reader &in)
{
    static const NetPacket tooLarge = packetOf(
        PeerWire::record(0x4001, QByteArray(16 + 64 + (Machine::MaxChunks * Machine::ChunkSize) + 1, 'L')));
    const int pick = in.next();
    if (pick == 255)
        return tooLarge;
    if (pick == 254)
        return packetOf(PeerWire::record(0x4001, QByteArray(in.next() % 84, 'h')));
    const int size = (pick * 7 + in.next()) % 1400;
    const QByteArray body = QByteArray(16, 'U') + QByteArray(64, 'S') + QByteArray(size, char(pick));
    return packetOf(PeerWire::record(0x4001, body));
}

void Run::op(Reader &in)
{
    static const quint8 funcs[] = {0x10, 0x11, 0x12, 0x13, 0x00, 0x21, 0x7F};
    switch (in.next() % 14) {
    case 0: serial(in.take(in.next() % 24)); break;
    case 1: {
        const quint8 func = funcs[in.next() % 7];
        const quint16 idx = in.next();
        const int n = in.next() % 4;
        const QByteArray data = n == 0 ? QByteArray("0123456789ABCDEF") : in.take(n * 5);
        serial(PeerWire::commandWire(func, 1, idx, data));
        break;
    }
    case 2: serial(PeerWire::responseWire(in.next(), in.next() % 4 == 3 ? 0xFF : in.next() % 3)); break;
    case 3: serial(PeerWire::responseWire(PeerWire::indexOf(lastCommand), 0)); break;
    case 4: take(machine.serverConnected(now)); break;
    case 5: take(machine.serverConnectFailed(now)); break;
    case 6: take(machine.serverDisconnected(now)); break;
    case 7: take(machine.serverPacket(now, answerPacket(in))); break;
    case 8: {
        const quint32 codes[] = {0x80000001u, 0x4001u, 1u, 0xFFFFFFFFu};
        take(machine.serverPacket(now, packetOf(PeerWire::record(codes[in.next() % 4], in.take(in.next() % 8)))));
        break;
    }
    case 9: now += qint64(in.next()) * 64; take(machine.timeout(now)); break;
    case 10: take(machine.portError(now, UpdateText::verbatim(QStringLiteral("e")), in.next() % 2)); break;
    case 11: take(machine.serverFramingError(now, UpdateText::verbatim(QStringLiteral("f")))); break;
    case 12: take(machine.serverBytesArrived(now)); break;
    case 13: take(machine.uidNotSent(now)); break;
    }
}

void checkPromises(const Machine::Outputs &out)
{
    bool ended = false;
    int completed = 0;
    int previous = 0;
    for (const Output &o : out) {
        if (o.kind == Output::Aborted) {
            check(!ended, "aborted twice");
            ended = true;
        }
        if (ended)
            check(o.kind != Output::WriteSerial && o.kind != Output::SendUid && o.kind != Output::Progress,
                  "output after the abort");
        if (o.kind == Output::Progress) {
            check(o.value >= 1 && o.value <= 101, "progress out of range");
            check(o.value != 101 || previous == 100, "101 not right after 100");
            previous = o.value;
        }
        if (o.kind == Output::WriteSerial)
            check(o.bytes.size() <= 256 * 2 + 20 && o.bytes.endsWith('\r'), "frame written");
        completed += o.kind == Output::Completed;
    }
    check(completed <= 1, "completed twice");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 2048)
        return 0; // longer scripts reach nothing new, only slower
    Run whole;
    Run cut;
    cut.split = true;
    cut.seed = size ? data[0] : 1;
    for (Run *run : {&whole, &cut}) {
        run->take(run->machine.start(0));
        Reader in{data, size};
        while (!in.done())
            run->op(in);
    }
    check(whole.out == cut.out, "a split changed the outputs");
    checkPromises(whole.out);
    return 0;
}
