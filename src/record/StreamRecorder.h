#pragma once

#include "PodReplies.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QThread;
class QTimer;
class VideoRenderer;
class CMain;
class SnapshotWriter;
struct RecordQueue;

// Local recording: the video item's stream, as received, into a Matroska
// file under a folder (one file per recording and per stream: a stream that
// is lost and reopened goes on in a next file), with its telemetry beside it
// (TelemetryLog). Writing runs on a writer thread of its own; the decode
// thread only hands packet references over, and drops whole pictures up to
// the next key picture rather than wait when the disk falls behind. A disk
// that fills or a folder that cannot be written ends the recording: what
// was written stays playable, `failure` names the reason.
// Threading: the object, its properties and timers live on the GUI thread.
// The packet sink it gives the player runs on the decode thread, the writer
// on its own thread; both talk to it only through the RecordQueue (its own
// mutex) and queued calls. m_bytes and m_dropped are atomics in the queue.
// Snapshots go through a SnapshotWriter of its own.
class StreamRecorder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *video READ video WRITE setVideo NOTIFY videoChanged)
    Q_PROPERTY(QObject *controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(QString folder READ folder WRITE setFolder NOTIFY folderChanged)
    Q_PROPERTY(int language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(bool recording READ isRecording NOTIFY recordingChanged)
    Q_PROPERTY(QString fileName READ fileName NOTIFY fileNameChanged)
    Q_PROPERTY(qint64 elapsedMs READ elapsedMs NOTIFY progressChanged)
    Q_PROPERTY(qint64 bytes READ bytes NOTIFY progressChanged)
    Q_PROPERTY(Failure failure READ failure NOTIFY failureChanged)
    Q_PROPERTY(QString failureDetail READ failureDetail NOTIFY failureChanged)

public:
    enum Failure {
        NoFailure,
        DiskFull,          // no space left (or quota)
        FileTooLarge,      // the file system's or the process's file size limit
        FolderNotWritable, // the folder cannot be created or written
        WriteFailed,       // anything else; failureDetail says what
    };
    Q_ENUM(Failure)

signals:
    void videoChanged();
    void controllerChanged();
    void folderChanged();
    void languageChanged();
    void recordingChanged();
    void fileNameChanged();
    void progressChanged();
    void failureChanged();
    // A file was finished (closed with its index) or given up (failure).
    void fileClosed(QString path);
    void snapshotSaved(QString path);
    // failure: a Failure value.
    void snapshotFailed(int failure, QString detail);

public:
    // How often the elapsed time and size shown are refreshed.
    static constexpr int kProgressIntervalMs = 500;
    // Packets waiting for the writer beyond this many bytes are dropped.
    static constexpr qint64 kQueueLimitBytes = 64 * 1024 * 1024;

    explicit StreamRecorder(QObject *parent = nullptr);
    ~StreamRecorder() override;

    // The default folder: "recordings" beside the settings file, which the
    // program keeps in its working directory.
    static QString defaultFolder();
    static Failure failureOf(int averror);
    // The file name for a recording started at `start` ("yyyyMMdd-HHmmss"),
    // with "-2", "-3", ... when taken(name) says the name is in use.
    static QString baseName(const QDateTime &start, const std::function<bool(QString)> &taken);

    QObject *video() const;
    void setVideo(QObject *video);
    QObject *controller() const;
    void setController(QObject *controller);
    QString folder() const { return m_folder; }
    void setFolder(const QString &folder);
    int language() const { return m_language; }
    void setLanguage(int language);
    bool isRecording() const { return m_recording; }
    QString fileName() const { return m_fileName; }
    qint64 elapsedMs() const;
    qint64 bytes() const;
    qint64 droppedPackets() const;
    Failure failure() const { return m_failure; }
    QString failureDetail() const { return m_failureDetail; }
    int progressInterval() const;

    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void toggle();
    // The picture on screen, at its decoded size, with the telemetry of now
    // into the folder; false when there is no picture to keep.
    Q_INVOKABLE bool snapshot();
    // One telemetry reply, received now.
    void addTelemetry(const PodReplies::Telemetry &telemetry);

private:
    void writerMain();
    void onFileStarted(quint64 session, const QString &path);
    void onFileClosed(const QString &path);
    void onWriterFailed(quint64 session, Failure failure, const QString &detail);
    void detachSink();

    SnapshotWriter *m_snapshots = nullptr;
    PodReplies::Telemetry m_latest;
    bool m_latestKnown = false;
    QPointer<VideoRenderer> m_video;
    QPointer<CMain> m_controller;
    QMetaObject::Connection m_telemetryConnection;
    QString m_folder;
    int m_language = 0;
    bool m_recording = false;
    quint64 m_session = 0;
    QString m_fileName;
    Failure m_failure = NoFailure;
    QString m_failureDetail;
    QElapsedTimer m_elapsed;
    qint64 m_finalElapsedMs = 0;
    QTimer *m_progressTimer = nullptr;
    std::shared_ptr<RecordQueue> m_queue;
    QThread *m_writer = nullptr;
};
