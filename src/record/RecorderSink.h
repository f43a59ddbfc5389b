#pragma once

#include "PacketSink.h"

#include <QtGlobal>

#include <memory>

struct RecordQueue;

// The packet sink of one recording: hands the player's packet references to
// the recorder's queue. When the writer falls behind and the queue is full,
// it drops packets up to the next key picture, so the file shows a gap
// instead of broken pictures.
// Threading: called on the player's decode thread only; the queue has its
// own lock. m_dropping is touched by that thread alone.
class RecorderSink : public PacketSink
{
public:
    RecorderSink(std::shared_ptr<RecordQueue> queue, quint64 session);

    void streamOpened(const AVCodecParameters *parameters, AVRational timeBase) override;
    void packetRead(const AVPacket *packet) override;
    void streamClosed() override;

private:
    std::shared_ptr<RecordQueue> m_queue;
    quint64 m_session;
    bool m_dropping = false;
    int m_codecId = 0; // of the open stream
};
