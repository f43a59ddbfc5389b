/*
 * Inspects media files by running ffprobe and ffmpeg as child processes. probe() turns ffprobe's
 * JSON into a Result with the first video stream's properties and packet times, on which
 * dtsIncreasing() then works; decodeErrors() has ffmpeg decode the file and returns its
 * complaints. Both block the caller until the tool ends or a time limit passes.
 */
#include "FileProbe.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <cmath>

namespace FileProbe {

// The order is strict: 0, 40, 80 passes, while 0, 40, 40 fails. A single packet passes and an
// empty list fails.
bool Result::dtsIncreasing() const
{
    for (int i = 1; i < dtsMs.size(); ++i)
        if (dtsMs[i] <= dtsMs[i - 1])
            return false;
    return !dtsMs.isEmpty();
}

namespace {

// ffprobe writes times as strings in seconds: "0.033367" becomes 33. A missing time becomes 0.
qint64 ms(const QJsonValue &v)
{
    return qint64(std::llround(v.toString().toDouble() * 1000.0));
}

} // namespace

Result probe(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-of"),
             QStringLiteral("json"), QStringLiteral("-show_streams"), QStringLiteral("-show_format"),
             QStringLiteral("-show_entries"), QStringLiteral("packet=pts_time,dts_time,flags"),
             QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_packets"),
             path});
    Result r;
    // Also false when ffprobe could not be started, which therefore reports the same error text.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        r.error = QStringLiteral("ffprobe did not finish");
        return r;
    }
    const QJsonObject root = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    r.error = QString::fromUtf8(p.readAllStandardError()).trimmed();
    const QJsonArray streams = root.value(QStringLiteral("streams")).toArray();
    // Output that is not valid JSON parses to an empty object and leaves here too, before ok is
    // assigned.
    if (streams.isEmpty())
        return r;
    const QJsonObject s = streams.first().toObject();
    r.codec = s.value(QStringLiteral("codec_name")).toString();
    r.width = s.value(QStringLiteral("width")).toInt();
    r.height = s.value(QStringLiteral("height")).toInt();
    const QJsonValue duration = root.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration"));
    if (duration.isString())
        r.formatDurationS = duration.toString().toDouble();
    for (const QJsonValue &v : root.value(QStringLiteral("packets")).toArray()) {
        const QJsonObject pk = v.toObject();
        r.ptsMs << ms(pk.value(QStringLiteral("pts_time")));
        r.dtsMs << ms(pk.value(QStringLiteral("dts_time")));
        // ffprobe marks a key packet with a leading K in its flags.
        if (pk.value(QStringLiteral("flags")).toString().startsWith(QLatin1Char('K')))
            ++r.keyPackets;
    }
    r.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return r;
}

// ok must not be null. Empty text alone does not mean success, since a tool that never started
// prints nothing either; check *ok as well.
QString decodeErrors(const QString &path, bool *ok)
{
    QProcess p;
    // The null output format discards the decoded frames, so no file is written.
    p.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"),
                                       QStringLiteral("-nostdin"), QStringLiteral("-i"), path,
                                       QStringLiteral("-f"), QStringLiteral("null"),
                                       QStringLiteral("-")});
    const bool finished = p.waitForFinished(120000);
    *ok = finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return QString::fromUtf8(p.readAllStandardError()).trimmed();
}

} // namespace FileProbe
