#pragma once

#include "FfmpegHandles.h"
#include "PodReplies.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QMutex>
#include <QString>
#include <QWaitCondition>

#include <atomic>
#include <deque>
#include <memory>

struct AVCodecParameters;

// The hand-over between the recorder's producers (the decode thread's packet
// sink, the GUI thread's start, stop and telemetry) and its writer thread:
// whole items under one short lock, the oldest first.
// Threading: any thread; m_mutex guards m_items, m_queuedBytes and m_quit;
// the clock is started once and then only read; counters are atomics.
struct RecordQueue
{
    struct ParametersDeleter
    {
        void operator()(AVCodecParameters *p) const;
    };
    using ParametersPtr = std::unique_ptr<AVCodecParameters, ParametersDeleter>;

    enum class Kind { Start, Stop, StreamOpened, Packet, StreamClosed, Telemetry };
    struct Item
    {
        Kind kind = Kind::Stop;
        quint64 session = 0;
        qint64 atMs = 0; // on clock
        QDateTime wall;
        // Start
        QString folder;
        int language = 0;
        // StreamOpened
        ParametersPtr parameters;
        int timeBaseNum = 1;
        int timeBaseDen = 90000;
        // Packet
        PacketPtr packet;
        // Telemetry
        PodReplies::Telemetry telemetry;
    };

    RecordQueue() { clock.start(); }

    // false when the item was refused: a packet while the queue is full.
    bool push(Item item);
    // Waits for the next item; false once quit() was called and all is done.
    bool pop(Item *item);
    void quit();

    QElapsedTimer clock; // the recorder's clock: packets, telemetry and the .csv
    std::atomic<qint64> bytes{0};   // written in this recording
    std::atomic<qint64> dropped{0}; // packets dropped in this recording
    qint64 limitBytes = 0;

private:
    QMutex m_mutex;
    QWaitCondition m_wake;
    std::deque<Item> m_items;
    qint64 m_queuedBytes = 0;
    bool m_quit = false;
};
