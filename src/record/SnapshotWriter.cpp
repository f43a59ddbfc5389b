/*
 * Saves a decoded picture and its telemetry as two files of the same base name. write() fixes the
 * time and builds the JSON on the calling thread, then hands everything to a pool thread, where
 * writeFiles() does the slow work. The outcome travels back as a queued call that lowers m_pending
 * and emits either saved or failed.
 */
#include "SnapshotWriter.h"

#include "FFmpegPlayer.h"
#include "RecordLog.h"
#include "StreamRecorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QJsonDocument>
#include <QtConcurrent>

#include <cerrno>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/frame.h>
}

namespace {

// averror stays 0 on success. The path may be filled in even on failure, so it does not tell
// success from failure.
struct Outcome
{
    QString path;
    int averror = 0;
    QString detail;
};

Outcome writeFiles(const AVFrame *frame, const QJsonObject &json, const QString &folder,
                   const QDateTime &taken)
{
    Outcome o;
    const QImage picture = FFmpegPlayer::fullSizeImage(frame);
    if (picture.isNull()) {
        o.averror = AVERROR(ENOMEM);
        o.detail = QStringLiteral("picture conversion");
        return o;
    }
    errno = 0;
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        o.averror = AVERROR(errno != 0 ? errno : EACCES);
        o.detail = folder;
        return o;
    }
    const QDir dir(folder);
    // Only the .png decides whether a name is taken; an existing .json of the chosen name is
    // overwritten.
    const QString name = StreamRecorder::baseName(taken, [&dir](const QString &n) {
        return QFileInfo::exists(dir.filePath(n + QStringLiteral(".png")));
    });
    o.path = dir.filePath(name + QStringLiteral(".png"));
    QImageWriter writer(o.path, "png");
    if (!writer.write(picture)) {
        // The writer names what failed; a short write on a full disk is a device error.
        o.averror = writer.error() == QImageWriter::DeviceError ? AVERROR(ENOSPC) : AVERROR(EIO);
        o.detail = o.path + QStringLiteral(": ") + writer.errorString();
        return o;
    }
    QFile side(dir.filePath(name + QStringLiteral(".json")));
    const QByteArray bytes = QJsonDocument(json).toJson();
    // write() may only fill Qt's buffer, so flush() is needed for a disk error to show here, while
    // it can still be reported. The picture is already on disk by now and stays there if this step
    // fails.
    if (!side.open(QIODevice::WriteOnly) || side.write(bytes) != bytes.size() || !side.flush()) {
        o.averror = side.error() == QFileDevice::ResourceError ? AVERROR(ENOSPC) : AVERROR(EIO);
        o.detail = side.fileName() + QStringLiteral(": ") + side.errorString();
    }
    return o;
}

} // namespace

SnapshotWriter::SnapshotWriter(QObject *parent)
    : QObject(parent)
{
}

QJsonObject SnapshotWriter::describe(const PodReplies::Telemetry &t, bool telemetryKnown,
                                     const QDateTime &taken, QSize picture)
{
    QJsonObject o{{QStringLiteral("time"), taken.toString(Qt::ISODateWithMs)},
                  {QStringLiteral("width"), picture.width()},
                  {QStringLiteral("height"), picture.height()},
                  {QStringLiteral("telemetry"), telemetryKnown}};
    // Readers must look at the "telemetry" flag first: when it is false, the angle, zoom, laser
    // and target keys are absent rather than zero.
    if (!telemetryKnown)
        return o;
    o.insert(QStringLiteral("yaw"), t.yaw);
    o.insert(QStringLiteral("pitch"), t.pitch);
    o.insert(QStringLiteral("roll"), t.roll);
    o.insert(QStringLiteral("zoom"), t.zoom);
    o.insert(QStringLiteral("zoomStep"), t.zoomStep);
    o.insert(QStringLiteral("laserDistance"), t.laserDistance);
    o.insert(QStringLiteral("targetLatitude"), t.targetLatitude);
    o.insert(QStringLiteral("targetLongitude"), t.targetLongitude);
    o.insert(QStringLiteral("targetAltitude"), t.targetAltitude);
    o.insert(QStringLiteral("tracking"), t.tracking);
    return o;
}

bool SnapshotWriter::write(std::shared_ptr<const AVFrame> picture, const PodReplies::Telemetry &t,
                           bool telemetryKnown, const QString &folder)
{
    if (!picture)
        return false;
    const QDateTime taken = QDateTime::currentDateTime();
    const QJsonObject json = describe(t, telemetryKnown, taken, QSize(picture->width, picture->height));
    ++m_pending;
    // The writer may be destroyed while the pool thread works. The pointer is therefore only
    // carried along there, and tested back on the application's thread.
    QPointer<SnapshotWriter> self(this);
    (void)QtConcurrent::run([self, picture, json, folder, taken] {
        // The captured shared pointer keeps the frame alive until the files are written, even if
        // the player has moved on.
        const Outcome o = writeFiles(picture.get(), json, folder, taken);
        // Posted to qApp rather than to the writer, which may no longer exist.
        QMetaObject::invokeMethod(qApp, [self, o] {
            if (!self)
                return;
            // Matches the increment in write() for success and failure alike; the counter needs no
            // lock as long as write() is called on the application's thread.
            --self->m_pending;
            if (o.averror < 0) {
                qCWarning(lcRecord).noquote() << "snapshot failed:" << o.detail;
                emit self->failed(int(StreamRecorder::failureOf(o.averror)), o.detail);
            } else {
                qCInfo(lcRecord).noquote() << "snapshot" << o.path;
                emit self->saved(o.path);
            }
        }, Qt::QueuedConnection);
    });
    return true;
}
