#pragma once

struct AVCodecParameters;
struct AVPacket;
struct AVRational;

// Receives the video stream's packets as the player reads them, before they
// are decoded: a recorder keeps them without decoding them again. A sink
// does nothing slow here: it takes its own reference to what it keeps and
// hands it to a thread of its own.
// Threading: every call comes from the player's decode thread, in stream
// order: streamOpened(), packets, streamClosed(); then perhaps the next
// stream. Implementations guard what they share with other threads.
class PacketSink
{
public:
    virtual ~PacketSink() = default;

    // The video stream's parameters and the time base of its packets; valid
    // only during the call.
    virtual void streamOpened(const AVCodecParameters *parameters, AVRational timeBase) = 0;
    // One packet of the video stream; valid only during the call.
    virtual void packetRead(const AVPacket *packet) = 0;
    // The stream ended: stopped, lost, or replaced by a new open.
    virtual void streamClosed() = 0;
};
