// Fuzzes the online update's two stream parsers: the bootloader stream
// cutter with the frame decoders behind it, and the NetPacket cutter. The
// input is fed in chunks whose sizes come from a generator seeded by the
// input, and the result is checked against the input fed in one piece.

#include "BootloaderWire.h"
#include "CommandFrameObject.h"
#include "FuzzChecks.h"
#include "NetPacketCutter.h"
#include "ResponseFrameObject.h"

#include <cstdint>

namespace {

using FuzzChecks::check;
using FuzzChecks::nextSize;

// Cuts the input into wire frames and checks each one. The frames are returned so that the caller
// can compare the chunked run with the whole one.
QList<QByteArray> cutWire(const QByteArray &input, quint32 seed, bool chunked)
{
    BootloaderWire::Assembler assembler;
    QList<QByteArray> frames;
    for (int at = 0; at < input.size();) {
        const int size = chunked ? nextSize(seed, int(input.size()) - at) : int(input.size()) - at;
        frames += assembler.feed(input.mid(at, size));
        at += size;
    }
    for (const QByteArray &wire : frames) {
        // A lead, pairs of hex digits and a CR make an even number of characters.
        check(wire.size() % 2 == 0 && wire.size() <= BootloaderWire::Assembler::MaxFrame, "frame size");
        check(wire.endsWith('\r'), "frame without its end");
        QByteArray frame;
        // The cutter does not check the digits: "#00~500\r" is cut as a frame but cannot be
        // converted, which is allowed.
        if (!wireToFrame(wire, frame))
            continue;
        QByteArray back;
        check(frameToWire(frame, back) && back == wire, "wire text does not round-trip");
        CommandFrameObject command;
        ResponseFrameObject response;
        // Ten bytes surround the data: lead, function, two each for total and index, length, two
        // of checksum, and CR. An 11-byte frame thus carries one data byte.
        if (command.decode(frame))
            check(command.m_data.size() == frame.size() - 10, "command data size");
        if (response.decode(frame))
            check(frame.size() == 5, "response size");
    }
    return frames;
}

struct Cut {
    QList<QByteArray> payloads;
    bool problem = false;
};

Cut cutPackets(const QByteArray &input, quint32 seed, bool chunked)
{
    NetPacketCutter cutter;
    Cut out;
    for (int at = 0; at < input.size();) {
        const int size = chunked ? nextSize(seed, int(input.size()) - at) : int(input.size()) - at;
        const NetPacketCutter::Result result = cutter.feed(input.mid(at, size));
        at += size;
        for (const NetPacket &packet : result.packets) {
            check(packet.length == packet.payload.size(), "length differs from payload");
            out.payloads.append(packet.payload);
        }
        // Once set, the flag stays set for the rest of the input.
        out.problem = out.problem || result.problem != NetPacketCutter::Problem::None;
        // What may remain is one unfinished packet at most, plus the chunk just fed.
        check(cutter.buffered() <= NetPacketCutter::MaxPayload + NetPacket::HeaderSize + size, "buffer beyond bound");
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    // This is the 32-bit FNV-1a hash of the input, so a failing input gives the same chunk sizes
    // when it is run again.
    quint32 seed = 2166136261u;
    for (const char c : input)
        seed = (seed ^ quint8(c)) * 16777619u;

    check(cutWire(input, seed, false) == cutWire(input, seed, true), "bootloader frames depend on the split");

    const Cut whole = cutPackets(input, seed, false);
    const Cut split = cutPackets(input, seed, true);
    // After a problem the two runs may differ in what they had already delivered, so packets are
    // compared when neither run met one.
    if (!whole.problem && !split.problem)
        check(whole.payloads == split.payloads, "packets depend on the split");
    return 0;
}
