#pragma once

#include <QList>
#include <QString>

// What ffprobe, an independent reader, finds in a recorded file: the video
// stream's codec and size, and every packet's times in milliseconds.
// Threading: plain functions of the calling thread (they run ffprobe/ffmpeg).
namespace FileProbe {

struct Result
{
    bool ok = false;
    QString error;
    QString codec;
    int width = 0;
    int height = 0;
    double formatDurationS = -1; // -1: the file states none
    QList<qint64> ptsMs;
    QList<qint64> dtsMs;
    int keyPackets = 0;

    qint64 spanMs() const { return ptsMs.isEmpty() ? 0 : ptsMs.last() - ptsMs.first(); }
    bool dtsIncreasing() const;
};

Result probe(const QString &path);
// ffmpeg decodes the whole file; the decoder's error lines (empty: none).
// ok is false when ffmpeg could not read the file at all.
QString decodeErrors(const QString &path, bool *ok);

} // namespace FileProbe
