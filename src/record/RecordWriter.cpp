/*
 * Runs the recording as a state machine fed by the queue. A start item sets the session and
 * folder, an opened stream supplies parameters, and the first key packet after that creates the
 * video file, its timeline and its log. Further packets and telemetry go to these until the stream
 * closes, the recording stops or something fails. closeFile() ends a file but keeps the session,
 * so one recording can span several files; fail() ends the session too.
 */
#include "RecordWriter.h"

#include "KeyPicture.h"
#include "RecordLog.h"
#include "StreamRecorder.h"

#include <QDir>
#include <QFileInfo>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/error.h>
}

#include <cerrno>

namespace {

QString errorText(int code)
{
    char buf[256] = {0};
    av_strerror(code, buf, sizeof(buf));
    return QString::fromUtf8(buf);
}

} // namespace

RecordWriter::RecordWriter(RecordQueue &queue, Events events)
    : m_queue(queue)
    , m_events(std::move(events))
{
}

void RecordWriter::run()
{
    RecordQueue::Item item;
    while (m_queue.pop(&item))
        handle(item);
    // pop() returns false only after the queue is drained, so items queued before quit() still
    // reach the file.
    closeFile();
}

void RecordWriter::handle(RecordQueue::Item &item)
{
    using K = RecordQueue::Kind;
    if (item.kind == K::Start) {
        begin(item);
        return;
    }
    if (item.kind == K::Telemetry) {
        telemetry(item); // also kept between recordings for the next first cue
        return;
    }
    // fail() sets m_session to 0, so packets still queued for a failed recording are skipped until
    // the next start item.
    if (item.session != m_session || m_session == 0)
        return; // an ended or failed recording
    switch (item.kind) {
    case K::Stop:
        closeFile();
        m_session = 0;
        break;
    case K::StreamOpened:
        streamOpened(item);
        break;
    case K::Packet:
        packet(item);
        break;
    case K::StreamClosed:
        closeFile();
        m_parameters.reset();
        break;
    case K::Telemetry:
    case K::Start:
        break;
    }
}

void RecordWriter::begin(const RecordQueue::Item &item)
{
    closeFile();
    m_session = item.session;
    m_folder = item.folder;
    m_language = item.language;
    m_parameters.reset();
    m_closedBytes = 0;
    m_queue.bytes = 0;
    m_queue.dropped = 0;
    // Cleared so that an older error is not blamed on this folder; if errno is still 0 after a
    // failure, EACCES is reported.
    errno = 0;
    if (!QDir().mkpath(m_folder) || !QFileInfo(m_folder).isDir()) {
        const int code = errno != 0 ? errno : EACCES;
        fail(AVERROR(code), m_folder);
    }
}

void RecordWriter::streamOpened(RecordQueue::Item &item)
{
    // New parameters need a new file, since the header of the open one is already written.
    closeFile();
    m_parameters = std::move(item.parameters);
    m_timeBaseNum = item.timeBaseNum;
    m_timeBaseDen = item.timeBaseDen;
}

void RecordWriter::packet(const RecordQueue::Item &item)
{
    if (!m_parameters)
        return;
    if (!m_file.isOpen()) {
        if (!KeyPicture::isKeyPacket(*item.packet, m_parameters->codec_id))
            return; // a file begins with a picture that decodes on its own
        if (!openFile(item.wall.isValid() ? item.wall : QDateTime::currentDateTime()))
            return;
    }
    const PacketTimeline::Times t = m_timeline->next(item.packet->pts, item.packet->dts, item.atMs);
    const int ret = m_file.write(item.packet.get(), t.pts, t.dts);
    if (ret < 0) {
        fail(ret, m_path);
        return;
    }
    // Files closed earlier count too: with 5 MB in those and 2 MB in the current one, 7 MB is
    // shown.
    m_queue.bytes = m_closedBytes + m_file.bytesWritten();
    if (!m_log.advance(t.dts, QDateTime::currentDateTime()))
        logFailed();
}

void RecordWriter::telemetry(const RecordQueue::Item &item)
{
    m_latest = item.telemetry;
    m_latestKnown = true;
    // The timeline exists only while a file does. Without one the values are just remembered, and
    // openFile() hands them to the next log.
    if (!m_timeline)
        return;
    if (!m_log.add(item.telemetry, m_timeline->videoTimeAt(item.atMs), item.atMs, item.wall))
        logFailed();
}

bool RecordWriter::openFile(const QDateTime &wall)
{
    const QDir dir(m_folder);
    const QString name = StreamRecorder::baseName(wall, [&dir](const QString &n) {
        return QFileInfo::exists(dir.filePath(n + QStringLiteral(".mkv")));
    });
    const QString base = dir.filePath(name);
    m_path = base + QStringLiteral(".mkv");
    const int ret = m_file.open(m_path, m_parameters.get());
    if (ret < 0) {
        fail(ret, m_path);
        return false;
    }
    // Each file gets a fresh timeline and so starts at 0. It is set before the log is opened,
    // because a failure there runs closeFile(), which reads it.
    m_timeline.emplace(m_timeBaseNum, m_timeBaseDen);
    m_log.setLatest(m_latest, m_latestKnown);
    if (!m_log.open(base, m_language)) {
        logFailed();
        return false;
    }
    qCInfo(lcRecord).noquote() << "recording into" << m_path;
    m_events.fileStarted(m_session, m_path);
    return true;
}

void RecordWriter::closeFile()
{
    if (!m_file.isOpen())
        return;
    // Must be taken before the timeline is reset. If the last packet had time 10000 and arrived at
    // 50000 on the queue's clock, closing at 50400 ends the log at 10400.
    const qint64 endMs = m_timeline ? m_timeline->videoTimeAt(m_queue.clock.elapsed()) : 0;
    m_log.close(endMs);
    const int ret = m_file.close();
    if (ret < 0)
        qCWarning(lcRecord).noquote() << "closing" << m_path << "failed:" << errorText(ret);
    // Measured after closing, so the trailer is included; this final size replaces the running
    // count from packet().
    m_closedBytes += QFileInfo(m_path).size();
    m_queue.bytes = m_closedBytes;
    m_timeline.reset();
    m_events.fileClosed(m_path);
}

void RecordWriter::logFailed()
{
    // Qt reports a full disk as a resource error.
    const int code = m_log.errorKind() == QFileDevice::ResourceError ? AVERROR(ENOSPC)
                                                                      : AVERROR(EIO);
    fail(code, m_log.error());
}

void RecordWriter::fail(int averror, const QString &detail)
{
    qCWarning(lcRecord).noquote() << "recording stopped:" << errorText(averror) << detail;
    // Saved because m_session is cleared before the failure is reported.
    const quint64 session = m_session;
    // The trailer of a file on a full disk may fail too; what is on disk
    // already plays.
    closeFile();
    // closeFile() returns early when no video file is open, so the log is closed here for that
    // case as well.
    m_log.close(0);
    m_session = 0;
    m_parameters.reset();
    m_events.failed(session, averror, detail.isEmpty() ? errorText(averror)
                                                        : errorText(averror) + QStringLiteral(": ") + detail);
}
