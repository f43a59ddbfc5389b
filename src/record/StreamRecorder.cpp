/*
 * Turns start and stop requests, telemetry replies and video packets into items of one shared
 * queue that a writer thread empties, and turns the writer's events back into properties and
 * signals. A session number tags the control items, and events that carry it are checked against
 * it, which tells current ones from late ones. During a recording a RecorderSink on the video item
 * feeds packets to the queue directly. Snapshots take a separate path and need no recording.
 */
#include "StreamRecorder.h"

#include "CMain.h"
#include "RecordLog.h"
#include "RecordQueue.h"
#include "RecordWriter.h"
#include "RecorderSink.h"
#include "SnapshotWriter.h"
#include "VideoRenderer.h"

#include <QDir>
#include <QThread>
#include <QTimer>

extern "C" {
#include <libavutil/error.h>
}

#include <cerrno>

StreamRecorder::StreamRecorder(QObject *parent)
    : QObject(parent)
    , m_folder(defaultFolder())
    , m_queue(std::make_shared<RecordQueue>())
{
    m_queue->limitBytes = kQueueLimitBytes;
    m_snapshots = new SnapshotWriter(this);
    connect(m_snapshots, &SnapshotWriter::saved, this, &StreamRecorder::snapshotSaved);
    connect(m_snapshots, &SnapshotWriter::failed, this, &StreamRecorder::snapshotFailed);
    m_progressTimer = new QTimer(this);
    m_progressTimer->setInterval(kProgressIntervalMs);
    connect(m_progressTimer, &QTimer::timeout, this, &StreamRecorder::progressChanged);

    RecordWriter::Events events;
    // The writer calls these on its own thread. They copy their arguments and post to this
    // object's event loop; run directly, the handlers would race with the GUI thread over the
    // members.
    events.fileStarted = [this](quint64 session, const QString &path) {
        QMetaObject::invokeMethod(this, [=] { onFileStarted(session, path); }, Qt::QueuedConnection);
    };
    events.fileClosed = [this](const QString &path) {
        QMetaObject::invokeMethod(this, [=] { onFileClosed(path); }, Qt::QueuedConnection);
    };
    events.failed = [this](quint64 session, int averror, const QString &detail) {
        const Failure f = failureOf(averror);
        QMetaObject::invokeMethod(this, [=] { onWriterFailed(session, f, detail); },
                                  Qt::QueuedConnection);
    };
    // The thread holds its own reference to the queue, but its events hold a bare `this`, so the
    // destructor has to wait for the thread before the members go.
    std::shared_ptr<RecordQueue> queue = m_queue;
    m_writer = QThread::create([queue, events] { RecordWriter(*queue, events).run(); });
    m_writer->setObjectName(QStringLiteral("podscope-record"));
    m_writer->start();
}

StreamRecorder::~StreamRecorder()
{
    detachSink();
    // The writer closes the open file (its trailer is a few small writes)
    // and ends; what it posts after this is dropped with the object.
    m_queue->quit();
    m_writer->wait();
    delete m_writer;
}

QString StreamRecorder::defaultFolder()
{
    return QDir::current().filePath(QStringLiteral("recordings"));
}

StreamRecorder::Failure StreamRecorder::failureOf(int averror)
{
    // FFmpeg wraps system errors as negated errno values: -ENOSPC is turned back into ENOSPC and
    // gives DiskFull. FFmpeg's own codes, such as AVERROR_INVALIDDATA, match no case and end as
    // WriteFailed.
    if (averror >= 0)
        return NoFailure;
    switch (AVUNERROR(averror)) {
    case ENOSPC:
    case EDQUOT:
        return DiskFull;
    case EFBIG:
        return FileTooLarge;
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOTDIR:
    case ENOENT:
    case EISDIR:
        return FolderNotWritable;
    default:
        return WriteFailed;
    }
}

QString StreamRecorder::baseName(const QDateTime &start,
                                 const std::function<bool(QString)> &taken)
{
    const QString stem = start.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // The stem resolves to one second, so two starts within a second ask for the same name: with
    // the stem and "-2" taken, n reaches 3 and "-3" is returned.
    QString name = stem;
    for (int n = 2; taken(name); ++n)
        name = stem + QStringLiteral("-%1").arg(n);
    return name;
}

QObject *StreamRecorder::video() const
{
    return m_video;
}

void StreamRecorder::setVideo(QObject *video)
{
    auto *item = qobject_cast<VideoRenderer *>(video);
    if (item == m_video)
        return;
    detachSink();
    m_video = item;
    // A change of item during a recording keeps the session number, so the new item's packets join
    // the running recording.
    if (m_recording && m_video)
        m_video->setPacketSink(std::make_shared<RecorderSink>(m_queue, m_session));
    emit videoChanged();
}

QObject *StreamRecorder::controller() const
{
    return m_controller;
}

void StreamRecorder::setController(QObject *controller)
{
    auto *c = qobject_cast<CMain *>(controller);
    if (c == m_controller)
        return;
    disconnect(m_telemetryConnection);
    m_controller = c;
    if (c)
        m_telemetryConnection =
            connect(c, &CMain::telemetryReceived, this, &StreamRecorder::addTelemetry);
    emit controllerChanged();
}

void StreamRecorder::setFolder(const QString &folder)
{
    // Empty is resolved before the comparison, so clearing a folder that is already the default
    // emits nothing. A running recording got its copy with the Start item, while snapshot() uses
    // the new folder at once.
    const QString f = folder.isEmpty() ? defaultFolder() : folder;
    if (f == m_folder)
        return;
    m_folder = f; // the next recording goes there
    emit folderChanged();
}

void StreamRecorder::setLanguage(int language)
{
    if (language == m_language)
        return;
    m_language = language;
    emit languageChanged();
}

qint64 StreamRecorder::elapsedMs() const
{
    // Runs live while recording, then stays at the value stop() took; 0 before the first
    // recording.
    return m_recording ? m_elapsed.elapsed() : m_finalElapsedMs;
}

qint64 StreamRecorder::bytes() const
{
    return m_queue->bytes.load();
}

qint64 StreamRecorder::droppedPackets() const
{
    return m_queue->dropped.load();
}

int StreamRecorder::progressInterval() const
{
    return m_progressTimer->isActive() ? m_progressTimer->interval() : 0;
}

void StreamRecorder::start()
{
    if (m_recording)
        return;
    RecordQueue::Item item;
    item.kind = RecordQueue::Kind::Start;
    // The new number makes onFileStarted() and onWriterFailed() ignore events of earlier
    // recordings still waiting in the event loop.
    item.session = ++m_session;
    item.folder = m_folder;
    item.language = m_language;
    // Start is queued before the sink is installed, so it lies ahead of the session's first
    // packet. An immediate failure is not lost: its event is posted, and by the time it runs
    // m_recording is set.
    m_queue->push(std::move(item));
    if (m_video)
        m_video->setPacketSink(std::make_shared<RecorderSink>(m_queue, m_session));
    m_recording = true;
    m_elapsed.start();
    m_progressTimer->start();
    const bool hadFailure = m_failure != NoFailure;
    m_failure = NoFailure;
    m_failureDetail.clear();
    if (hadFailure)
        emit failureChanged();
    emit recordingChanged();
    emit progressChanged();
}

void StreamRecorder::stop()
{
    if (!m_recording)
        return;
    // The reverse of start(): the sink is detached before Stop is queued, because the session's
    // packets belong ahead of it.
    detachSink();
    RecordQueue::Item item;
    item.kind = RecordQueue::Kind::Stop;
    item.session = m_session;
    m_queue->push(std::move(item));
    m_recording = false;
    m_finalElapsedMs = m_elapsed.elapsed();
    m_progressTimer->stop();
    emit recordingChanged();
    emit progressChanged();
}

void StreamRecorder::toggle()
{
    if (m_recording)
        stop();
    else
        start();
}

bool StreamRecorder::snapshot()
{
    if (!m_video)
        return false;
    return m_snapshots->write(m_video->shownPicture(), m_latest, m_latestKnown, m_folder);
}

void StreamRecorder::addTelemetry(const PodReplies::Telemetry &telemetry)
{
    m_latest = telemetry;
    m_latestKnown = true;
    RecordQueue::Item item;
    item.kind = RecordQueue::Kind::Telemetry;
    item.session = m_session;
    // Both times are read on receipt, so a wait in the queue does not shift the reply.
    item.atMs = m_queue->clock.elapsed();
    item.wall = QDateTime::currentDateTime();
    item.telemetry = telemetry;
    // Kept between recordings too: the next file's first cue shows it.
    m_queue->push(std::move(item));
}

void StreamRecorder::detachSink()
{
    if (m_video)
        m_video->setPacketSink(nullptr);
}

void StreamRecorder::onFileStarted(quint64 session, const QString &path)
{
    if (session != m_session || path == m_fileName)
        return;
    m_fileName = path;
    emit fileNameChanged();
}

void StreamRecorder::onFileClosed(const QString &path)
{
    // No session check here: a file can be closed after stop(), or even after the next start(),
    // and still has to be reported.
    emit fileClosed(path);
}

void StreamRecorder::onWriterFailed(quint64 session, Failure failure, const QString &detail)
{
    // Besides late events of earlier recordings, this drops a second failure of the same one,
    // since the first has already cleared m_recording through stop().
    if (session != m_session || !m_recording)
        return;
    qCWarning(lcRecord).noquote() << "local recording stopped:" << detail;
    stop();
    m_failure = failure;
    m_failureDetail = detail;
    emit failureChanged();
}
