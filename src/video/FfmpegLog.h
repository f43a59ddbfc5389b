#pragma once

#include <QString>

// Routes FFmpeg's own log output into Qt's log and keeps stream credentials
// out of every log line. Stream addresses may carry a user and password
// (rtsp://user:password@host/...); redact() replaces the password by "***"
// and keeps the user, so a line still tells which account was used.
// Threading: redact() is pure and reentrant; install() may be called from any
// thread, any number of times; the installed callback runs on whichever
// thread FFmpeg logs from and keeps its partial-line buffer per thread.
namespace FfmpegLog {

// Sets FFmpeg's log level to errors only and installs the callback that
// writes FFmpeg's messages, redacted and prefixed "[FFmpeg] ", to qWarning
// (errors and warnings) or qDebug (anything less severe).
void install();

// The text with the password of every "scheme://user:password@host" address
// replaced by "***" (and the value of any "Authorization:" header hidden).
// Text without such an address comes back unchanged.
QString redact(const QString &text);

} // namespace FfmpegLog
