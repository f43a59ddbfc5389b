/*
 * Writes telemetry as subtitle cues and as table rows, both flushed to disk as they are made. A
 * cue's end is unknown when it begins, so one pending cue is held in memory and written when the
 * next one starts or the log closes. After open(), add() writes a row for a reply and starts a new
 * cue if the shown text changed, while advance() renews a cue that has grown old. Failed writes
 * leave their reason in error() and errorKind().
 */
#include "TelemetryLog.h"

namespace {

QString number(double v, int decimals)
{
    return QString::number(v, 'f', decimals);
}

QString valuesText(const PodReplies::Telemetry &t, int language)
{
    // Also serves as the test for a change, so what counts is the rounded text: yaw 10.001 and
    // 10.004 both read 10.00 and start no new cue. Zoom step and tracking are not shown, so a
    // change in them shows up in the table alone.
    const bool en = language != 0;
    const QString attitude = (en ? QStringLiteral("Yaw %1°  Pitch %2°  Roll %3°")
                                 : QStringLiteral("偏航 %1°  俯仰 %2°  横滚 %3°"))
                                 .arg(number(t.yaw, 2), number(t.pitch, 2), number(t.roll, 2));
    const QString optics = (en ? QStringLiteral("Zoom %1x  Laser %2 m")
                               : QStringLiteral("变倍 %1x  激光测距 %2 m"))
                               .arg(number(t.zoom, 1), number(t.laserDistance, 1));
    const QString target = (en ? QStringLiteral("Target %1, %2  %3 m")
                               : QStringLiteral("目标 %1, %2  %3 m"))
                               .arg(number(t.targetLatitude, 7), number(t.targetLongitude, 7))
                               .arg(t.targetAltitude);
    return attitude + QLatin1Char('\n') + optics + QLatin1Char('\n') + target;
}

} // namespace

QString TelemetryLog::cueText(const PodReplies::Telemetry &t, const QDateTime &wall, int language)
{
    return wall.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char('\n')
           + valuesText(t, language);
}

QString TelemetryLog::srtTime(qint64 ms)
{
    // Negative times become 0. Example: 3723045 ms gives 1 h, 62 % 60 = 2 min, 3723 % 60 = 3 s and
    // 45 ms, so "01:02:03,045".
    ms = std::max<qint64>(ms, 0);
    return QStringLiteral("%1:%2:%3,%4")
        .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
        .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

QByteArray TelemetryLog::csvHeader()
{
    return QByteArrayLiteral("video_ms,receive_ms,wall_time,yaw,pitch,roll,zoom,zoom_step,"
                             "laser_m,target_lat,target_lon,target_alt,tracking\n");
}

QByteArray TelemetryLog::csvRow(qint64 videoMs, qint64 receiveMs, const QDateTime &wall,
                                const PodReplies::Telemetry &t)
{
    // The order must match csvHeader(). Nothing is quoted, which works because QString::number()
    // writes a decimal point whatever the locale, so no field contains a comma.
    const QStringList fields{QString::number(videoMs),
                             QString::number(receiveMs),
                             wall.toString(Qt::ISODateWithMs),
                             number(t.yaw, 2),
                             number(t.pitch, 2),
                             number(t.roll, 2),
                             number(t.zoom, 1),
                             QString::number(t.zoomStep),
                             number(t.laserDistance, 1),
                             number(t.targetLatitude, 7),
                             number(t.targetLongitude, 7),
                             QString::number(t.targetAltitude),
                             QString::number(t.tracking ? 1 : 0)};
    return fields.join(QLatin1Char(',')).toUtf8() + '\n';
}

bool TelemetryLog::open(const QString &base, int language)
{
    // Finishes a log that is still open; its pending cue gets the minimum length from close(). The
    // latest telemetry is kept, so the new log can show it from its first cue.
    close(0);
    m_language = language;
    m_srt.setFileName(base + QStringLiteral(".srt"));
    m_csv.setFileName(base + QStringLiteral(".csv"));
    if (!m_srt.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_error = m_srt.errorString();
        m_errorKind = m_srt.error();
        return false;
    }
    if (!m_csv.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_error = m_csv.errorString();
        m_errorKind = m_csv.error();
        // isOpen() looks at the subtitle file alone, so it must not stay open without its table.
        m_srt.close();
        return false;
    }
    m_cueNumber = 0;
    m_pending = false;
    return put(m_csv, csvHeader());
}

void TelemetryLog::setLatest(const PodReplies::Telemetry &t, bool known)
{
    m_latest = t;
    m_known = known;
}

bool TelemetryLog::add(const PodReplies::Telemetry &t, qint64 videoMs, qint64 receiveMs,
                       const QDateTime &wall)
{
    // A closed log is not an error: callers get true and false is left for failed writes.
    if (!isOpen())
        return true;
    m_latest = t;
    m_known = true;
    if (!put(m_csv, csvRow(videoMs, receiveMs, wall, t)))
        return false;
    // Cue start 0: the same values at 400 ms leave the cue standing, a change at 700 writes 0 to
    // 700 and starts another, and advance() renews that one from 1700 on.
    if (m_pending && valuesText(t, m_language) == m_cueValues)
        return advance(videoMs, wall);
    return cue(videoMs, wall);
}

bool TelemetryLog::advance(qint64 videoMs, const QDateTime &wall)
{
    if (!isOpen() || !m_known)
        return true;
    if (m_pending && videoMs - m_cueStart < kCueMs)
        return true;
    return cue(videoMs, wall);
}

bool TelemetryLog::cue(qint64 videoMs, const QDateTime &wall)
{
    // The end is at least 1 ms after the start, so two changes at the same time, or a timeline
    // that steps back, cannot give an empty or reversed cue.
    if (m_pending && !flushCue(std::max(videoMs, m_cueStart + 1)))
        return false;
    m_pending = true;
    m_cueStart = videoMs;
    m_cueValues = valuesText(m_latest, m_language);
    m_cueText = cueText(m_latest, wall, m_language);
    return true;
}

bool TelemetryLog::flushCue(qint64 endMs)
{
    // Cleared before the write, so a cue whose write failed is not written again by close().
    m_pending = false;
    const QString block = QStringLiteral("%1\n%2 --> %3\n%4\n\n")
                              .arg(++m_cueNumber)
                              .arg(srtTime(m_cueStart), srtTime(endMs), m_cueText);
    return put(m_srt, block.toUtf8());
}

bool TelemetryLog::put(QFile &file, const QByteArray &bytes)
{
    // A short write counts as a failure. The flush hands QFile's buffer to the system, so finished
    // rows and cues survive if the program ends abruptly.
    if (file.write(bytes) == bytes.size() && file.flush())
        return true;
    m_error = file.errorString();
    m_errorKind = file.error();
    return false;
}

void TelemetryLog::close(qint64 endMs)
{
    // The last cue stands for at least kCueMs / 10 = 100 ms: begun at 5000 and closed at 5020, it
    // ends at 5100.
    if (m_pending && m_srt.isOpen())
        flushCue(std::max(endMs, m_cueStart + kCueMs / 10));
    m_pending = false;
    m_srt.close();
    m_csv.close();
}
