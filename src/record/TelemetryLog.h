#pragma once

#include "PodReplies.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>

// The telemetry beside one recording: a subtitle file (.srt) that common
// players show, one cue a second and one at every change of what it shows,
// and a table (.csv) with every telemetry reply and its receive time, both
// on the recording's own timeline. Rows and cues go to disk as they are
// made, so a recording cut short keeps its telemetry up to its last second.
// Threading: a plain object of the recorder's writer thread.
class TelemetryLog
{
public:
    // A cue stands for at most this long before the next one begins.
    static constexpr qint64 kCueMs = 1000;

    // Text of one cue: the wall time, attitude, zoom, laser range and target.
    // language 0 Chinese, any other English.
    static QString cueText(const PodReplies::Telemetry &t, const QDateTime &wall, int language);
    // "HH:MM:SS,mmm".
    static QString srtTime(qint64 ms);
    static QByteArray csvHeader();
    static QByteArray csvRow(qint64 videoMs, qint64 receiveMs, const QDateTime &wall,
                             const PodReplies::Telemetry &t);

    // Creates base + ".srt" and base + ".csv"; false with error() if either
    // cannot be created.
    bool open(const QString &base, int language);
    // One telemetry reply received at receiveMs (recorder's clock), at videoMs
    // on the recording's timeline.
    bool add(const PodReplies::Telemetry &t, qint64 videoMs, qint64 receiveMs,
             const QDateTime &wall);
    // The recording reached videoMs: a new cue once the last is a second old.
    bool advance(qint64 videoMs, const QDateTime &wall);
    // Ends the last cue at endMs and closes both files.
    void close(qint64 endMs);
    bool isOpen() const { return m_srt.isOpen(); }
    QString error() const { return m_error; }
    // What the last failure was (ResourceError: the disk is full).
    QFileDevice::FileError errorKind() const { return m_errorKind; }
    // Set before the first reply arrives: what the cues show until then.
    void setLatest(const PodReplies::Telemetry &t, bool known);

private:
    bool cue(qint64 videoMs, const QDateTime &wall);
    bool flushCue(qint64 endMs);
    bool put(QFile &file, const QByteArray &bytes);

    QFile m_srt;
    QFile m_csv;
    QString m_error;
    QFileDevice::FileError m_errorKind = QFileDevice::NoError;
    int m_language = 0;
    PodReplies::Telemetry m_latest;
    bool m_known = false;
    // The cue being shown, written once its end is known.
    bool m_pending = false;
    qint64 m_cueStart = 0;
    QString m_cueText;   // with its wall-time line
    QString m_cueValues; // without it: a change of these starts a cue
    int m_cueNumber = 0;
};
