#pragma once

#include "MatroskaWriter.h"
#include "PacketTimeline.h"
#include "RecordQueue.h"
#include "TelemetryLog.h"

#include <QString>

#include <functional>
#include <optional>

// The recorder's writer thread: takes the queue's items in order and keeps
// the files of the running recording: a Matroska file per stream, begun at
// the stream's first key picture and named by the time it began, with its
// telemetry log. Items of another recording than the running one are
// dropped.
// Threading: run() is the body of the writer thread; every field belongs to
// it. The callbacks are called on it and must only post onwards.
class RecordWriter
{
public:
    struct Events
    {
        std::function<void(quint64 session, const QString &path)> fileStarted;
        std::function<void(const QString &path)> fileClosed;
        // averror: the negative AVERROR code of what failed.
        std::function<void(quint64 session, int averror, const QString &detail)> failed;
    };

    RecordWriter(RecordQueue &queue, Events events);
    void run();

private:
    void handle(RecordQueue::Item &item);
    void begin(const RecordQueue::Item &item);
    void streamOpened(RecordQueue::Item &item);
    void packet(const RecordQueue::Item &item);
    void telemetry(const RecordQueue::Item &item);
    bool openFile(const QDateTime &wall);
    void closeFile();
    void fail(int averror, const QString &detail);
    void logFailed();

    RecordQueue &m_queue;
    Events m_events;
    quint64 m_session = 0; // 0: no recording runs
    QString m_folder;
    int m_language = 0;
    RecordQueue::ParametersPtr m_parameters; // of the open stream, if any
    int m_timeBaseNum = 1;
    int m_timeBaseDen = 90000;
    MatroskaWriter m_file;
    QString m_path;
    std::optional<PacketTimeline> m_timeline;
    TelemetryLog m_log;
    PodReplies::Telemetry m_latest;
    bool m_latestKnown = false;
    qint64 m_closedBytes = 0; // of the files of this recording already closed
};
