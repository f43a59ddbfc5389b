#pragma once

#include "PodReplies.h"

#include <QDateTime>
#include <QImage>
#include <QJsonObject>
#include <QObject>
#include <QSize>
#include <QString>

#include <memory>

struct AVFrame;

// Local snapshots: one picture, at the size it was decoded, as PNG with a
// .json of the telemetry at that moment beside it, named by the time it was
// taken. Encoding and writing run on Qt's global thread pool, so the
// interface never waits on the disk.
// Threading: the object lives on the GUI thread; each snapshot's work runs
// on a pool thread with its own copies (the decoded picture is shared
// read-only) and reports back by a queued call. No lock.
class SnapshotWriter : public QObject
{
    Q_OBJECT

signals:
    void saved(QString path);
    // errorKind: a StreamRecorder::Failure value.
    void failed(int errorKind, QString detail);

public:
    explicit SnapshotWriter(QObject *parent = nullptr);

    // The .json beside a snapshot.
    static QJsonObject describe(const PodReplies::Telemetry &t, bool telemetryKnown,
                                const QDateTime &taken, QSize picture);
    // Starts writing the decoded picture (converted to RGB on the pool
    // thread); false (and nothing written) for a null picture.
    bool write(std::shared_ptr<const AVFrame> picture, const PodReplies::Telemetry &t,
               bool telemetryKnown, const QString &folder);
    int pending() const { return m_pending; }

private:
    int m_pending = 0;
};
