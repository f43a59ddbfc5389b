#include "FfmpegLog.h"

#include "RepeatFolder.h"
#include "VideoLog.h"

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QUrl>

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

// Passwords of the sources this program has used, raw and percent-coded,
// replaced wherever they appear. Guarded by secretsMutex.
QMutex secretsMutex;
QStringList knownSecrets;
constexpr int kMaxSecrets = 32;
// Shorter values would turn ordinary words and numbers into "***"; the
// address itself is still masked by its structure.
constexpr int kMinSecretLength = 3;

bool isPasswordKey(const QString &key)
{
    static const QStringList keys{QStringLiteral("password"), QStringLiteral("passwd"),
                                  QStringLiteral("pwd"),      QStringLiteral("pass"),
                                  QStringLiteral("secret"),   QStringLiteral("token")};
    return keys.contains(key.toLower());
}

void addSecret(QStringList &out, const QString &value)
{
    if (value.isEmpty())
        return;
    const QString decoded = QUrl::fromPercentEncoding(value.toUtf8());
    for (const QString &form : {value, decoded, QString::fromUtf8(QUrl::toPercentEncoding(decoded))}) {
        if (!out.contains(form))
            out.append(form);
    }
}

QString replaceKnownSecrets(QString text)
{
    QMutexLocker locker(&secretsMutex);
    for (const QString &secret : std::as_const(knownSecrets)) {
        if (secret.size() >= kMinSecretLength)
            text.replace(secret, kMask);
    }
    return text;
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

// Repeated messages (a decoder complaining about every slice until the next
// keyframe) are written once per second with a count, as FFmpeg's own log
// callback does. Lines that all differ are bounded too, at a rate a slow
// terminal still takes.
RepeatFolder &repeats()
{
    static RepeatFolder folder(1, 2000);
    return folder;
}

void print(int level, const QString &line)
{
    if (level <= AV_LOG_WARNING)
        qCWarning(lcFfmpeg).noquote() << line;
    else
        qCDebug(lcFfmpeg).noquote() << line;
}

void printClosedRepeats()
{
    for (const RepeatFolder::Folded &f : repeats().takeClosed())
        print(f.level, f.text());
}

void writeLine(int level, const QByteArray &raw)
{
    QByteArray bytes = raw;
    while (!bytes.isEmpty() && (bytes.endsWith('\n') || bytes.endsWith('\r')))
        bytes.chop(1);
    if (bytes.trimmed().isEmpty())
        return;
    const QString line = QStringLiteral("[FFmpeg] ") + redact(QString::fromUtf8(bytes));
    printClosedRepeats();
    if (repeats().admit(line, level))
        print(level, line);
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

QStringList secretsOf(const QString &url)
{
    QStringList out;
    const qsizetype sep = url.indexOf(QLatin1String("://"));
    if (sep < 0)
        return out;
    const qsizetype start = sep + 3;
    const qsizetype query = url.indexOf(QLatin1Char('?'), start);
    // The host follows the last '@' before the query: a password may hold
    // '@', '/', quotes or spaces.
    const QString head = url.mid(start, query < 0 ? -1 : query - start);
    const qsizetype at = head.lastIndexOf(QLatin1Char('@'));
    if (at >= 0) {
        const QString userinfo = head.left(at);
        const qsizetype colon = userinfo.indexOf(QLatin1Char(':'));
        if (colon >= 0)
            addSecret(out, userinfo.mid(colon + 1));
    }
    if (query >= 0) {
        QString q = url.mid(query + 1);
        q.truncate(q.indexOf(QLatin1Char('#')) < 0 ? q.size() : q.indexOf(QLatin1Char('#')));
        for (const QString &pair : q.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
            const qsizetype eq = pair.indexOf(QLatin1Char('='));
            if (eq > 0 && isPasswordKey(pair.left(eq)))
                addSecret(out, pair.mid(eq + 1));
        }
    }
    return out;
}

void rememberSecretsOf(const QString &url)
{
    const QStringList secrets = secretsOf(url);
    if (secrets.isEmpty())
        return;
    QMutexLocker locker(&secretsMutex);
    for (const QString &s : secrets) {
        knownSecrets.removeAll(s);
        knownSecrets.prepend(s);
    }
    while (knownSecrets.size() > kMaxSecrets)
        knownSecrets.removeLast();
}

void flushRepeats()
{
    printClosedRepeats();
}

QString redact(const QString &text)
{
    static const QString separator = QStringLiteral("://");
    QString out = replaceKnownSecrets(text);
    qsizetype from = 0;
    while ((from = out.indexOf(separator, from)) >= 0)
        from = redactAuthority(out, from + separator.size());
    redactAuthorizationHeaders(out);
    return out;
}

} // namespace FfmpegLog
