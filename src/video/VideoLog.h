#pragma once

#include <QLoggingCategory>

// Logging categories of the video subsystem: the program's own lines
// ("podscope.video") and FFmpeg's messages ("podscope.ffmpeg"). Text values
// are written without QDebug's quotes, so a line reads as its literal
// followed by the values, separated by single spaces.
// Threading: categories are safe to use from any thread.
Q_DECLARE_LOGGING_CATEGORY(lcVideo)
Q_DECLARE_LOGGING_CATEGORY(lcFfmpeg)

#define VIDEO_LOG qCDebug(lcVideo).noquote
