#include "FfmpegLog.h"

#include <QByteArray>
#include <QDebug>

#include <cstdarg>
#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

namespace FfmpegLog {

namespace {

const QString kMask = QStringLiteral("***");

// Where an address's authority (userinfo and host) may end at the latest:
// anything that cannot be part of an address written into a log line.
bool endsToken(QChar c)
{
    return c.isSpace() || c == QLatin1Char('"') || c == QLatin1Char('\'')
        || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('`');
}

bool endsAuthority(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('?') || c == QLatin1Char('#');
}

bool allDigits(QStringView s)
{
    for (QChar c : s) {
        if (!c.isDigit())
            return false;
    }
    return true;
}

// Redacts the userinfo of the address whose authority starts at `start`
// (just after "://"). Returns the index where scanning should continue.
qsizetype redactAuthority(QString &text, qsizetype start)
{
    qsizetype tokenEnd = start;
    while (tokenEnd < text.size() && !endsToken(text.at(tokenEnd)))
        ++tokenEnd;
    // An address nested in this one (a redirect parameter) is scanned on its own.
    const qsizetype nested = text.indexOf(QStringLiteral("://"), start);
    if (nested >= 0 && nested < tokenEnd)
        tokenEnd = nested;
    qsizetype authorityEnd = start;
    while (authorityEnd < tokenEnd && !endsAuthority(text.at(authorityEnd)))
        ++authorityEnd;

    const QStringView authority = QStringView(text).mid(start, authorityEnd - start);
    // The host follows the last '@': a password may itself contain '@'.
    qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
    if (at >= 0) {
        at += start;
    } else {
        // A password typed with a raw '/' (or '?', '#') cuts the authority
        // short: "user:pa/ss@host". What precedes it is then "user:pa", which
        // cannot be "host:port"; take the last '@' of the whole address.
        const qsizetype colon = authority.indexOf(QLatin1Char(':'));
        const qsizetype laterAt = QStringView(text).mid(start, tokenEnd - start).lastIndexOf(QLatin1Char('@'));
        if (colon < 0 || laterAt < 0 || authority.startsWith(QLatin1Char('['))
            || allDigits(authority.mid(colon + 1)))
            return start;
        at = start + laterAt;
    }

    // The user ends at the first ':'; everything after it up to the '@' is the password.
    const qsizetype colon = QStringView(text).mid(start, at - start).indexOf(QLatin1Char(':'));
    if (colon < 0)
        return at + 1; // "user@host": no password to hide
    const qsizetype passwordStart = start + colon + 1;
    if (passwordStart == at)
        return at + 1; // "user:@host": empty password
    text.replace(passwordStart, at - passwordStart, kMask);
    return passwordStart + kMask.size() + 1;
}

// "Authorization: Basic dXNlcjpwYXNz" (FFmpeg's HTTP and RTSP request dumps at
// debug level) keeps the scheme word and loses the rest of the line.
void redactAuthorizationHeaders(QString &text)
{
    static const QString header = QStringLiteral("authorization:");
    qsizetype from = 0;
    while ((from = text.indexOf(header, from, Qt::CaseInsensitive)) >= 0) {
        qsizetype i = from + header.size();
        while (i < text.size() && text.at(i) == QLatin1Char(' '))
            ++i;
        while (i < text.size() && !text.at(i).isSpace())
            ++i; // the scheme word ("Basic", "Digest")
        qsizetype lineEnd = i;
        while (lineEnd < text.size() && text.at(lineEnd) != QLatin1Char('\n')
               && text.at(lineEnd) != QLatin1Char('\r'))
            ++lineEnd;
        if (lineEnd > i) {
            text.replace(i, lineEnd - i, QLatin1Char(' ') + kMask);
            i += 1 + kMask.size();
        }
        from = i;
    }
}

// FFmpeg hands over pieces of lines; a line is written once its '\n' arrives,
// at the most severe level among its pieces. One buffer per logging thread.
struct LineBuffer
{
    QByteArray text;
    int level = AV_LOG_QUIET;
    int printPrefix = 1;
};

// A line that never ends is written in pieces of this size.
constexpr qsizetype kMaxPendingLine = 16 * 1024;

void writeLine(int level, const QByteArray &raw)
{
    QByteArray bytes = raw;
    while (!bytes.isEmpty() && (bytes.endsWith('\n') || bytes.endsWith('\r')))
        bytes.chop(1);
    if (bytes.trimmed().isEmpty())
        return;
    const QString line = QStringLiteral("[FFmpeg] ") + redact(QString::fromUtf8(bytes));
    if (level <= AV_LOG_WARNING)
        qWarning().noquote() << line;
    else
        qDebug().noquote() << line;
}

void logCallback(void *avcl, int level, const char *fmt, va_list vl)
{
    if (level > av_log_get_level())
        return;

    thread_local LineBuffer buffer;

    char stackBuf[1024];
    const int printPrefix = buffer.printPrefix;
    va_list copy;
    va_copy(copy, vl);
    int needed = av_log_format_line2(avcl, level, fmt, copy, stackBuf, sizeof stackBuf,
                                     &buffer.printPrefix);
    va_end(copy);
    if (needed < 0)
        return;
    if (needed < int(sizeof stackBuf)) {
        buffer.text.append(stackBuf, needed);
    } else {
        QByteArray big(needed + 1, Qt::Uninitialized);
        int prefix = printPrefix; // the first call has already advanced buffer.printPrefix
        needed = av_log_format_line2(avcl, level, fmt, vl, big.data(), int(big.size()), &prefix);
        if (needed < 0)
            return;
        buffer.text.append(big.constData(), qMin<qsizetype>(needed, big.size() - 1));
    }
    if (buffer.level == AV_LOG_QUIET || level < buffer.level)
        buffer.level = level;

    qsizetype newline;
    while ((newline = buffer.text.indexOf('\n')) >= 0) {
        writeLine(buffer.level, buffer.text.left(newline));
        buffer.text.remove(0, newline + 1);
        buffer.level = buffer.text.isEmpty() ? AV_LOG_QUIET : level;
    }
    if (buffer.text.size() >= kMaxPendingLine) {
        writeLine(buffer.level, buffer.text);
        buffer.text.clear();
        buffer.level = AV_LOG_QUIET;
    }
}

} // namespace

void install()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(logCallback); });
    av_log_set_level(AV_LOG_ERROR);
}

QString redact(const QString &text)
{
    static const QString separator = QStringLiteral("://");
    QString out = text;
    qsizetype from = 0;
    while ((from = out.indexOf(separator, from)) >= 0)
        from = redactAuthority(out, from + separator.size());
    redactAuthorizationHeaders(out);
    return out;
}

} // namespace FfmpegLog
