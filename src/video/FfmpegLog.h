#pragma once

#include <QString>

// Routes FFmpeg's own log output into Qt's log (category podscope.ffmpeg),
// folds a message repeated within a second into one line with a count, and
// keeps stream credentials out of every log line. Stream addresses may carry
// a user and password (rtsp://user:password@host/...); redact() replaces the
// password by "***" and keeps the user, so a line still tells which account
// was used.
// Threading: every function may be called from any thread. The installed
// callback runs on whichever thread FFmpeg logs from and keeps its
// partial-line buffer per thread; the repeat table and the known secrets
// each have a mutex of their own, held only while they are read or changed.
namespace FfmpegLog {

// Sets FFmpeg's log level to errors only and installs the callback that
// writes FFmpeg's messages, redacted and prefixed "[FFmpeg] ", to qWarning
// (errors and warnings) or qDebug (anything less severe).
void install();

// The text with the password of every "scheme://user:password@host" address
// replaced by "***" (and the value of any "Authorization:" header hidden).
// Every password learnt by rememberSecretsOf() is replaced as well, wherever
// it stands. Text without either comes back unchanged.
QString redact(const QString &text);

// The password of an address ("scheme://user:password@host", the host
// after the last '@' before the query) and the values of password-like
// query keys ("password", "pwd", ...), each raw, percent-decoded and
// percent-encoded. Pure.
QStringList secretsOf(const QString &url);
// Remembers the secrets of a source so redact() hides them in any line,
// FFmpeg's own included.
void rememberSecretsOf(const QString &url);

// Writes the counts of repeated FFmpeg messages whose one-second window has
// closed; a repeat is otherwise written with the next message.
void flushRepeats();

} // namespace FfmpegLog
