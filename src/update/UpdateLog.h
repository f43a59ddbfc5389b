#pragma once

#include <QLoggingCategory>
#include <QString>

// Logging of the firmware updates (serial and online): category podscope.update, and the
// per-frame hex chatter in podscope.update.frames (off by default). Every
// line starts with the wall-clock time in brackets, for the person reading.
// Threading: any thread; the categories are immutable once created.
Q_DECLARE_LOGGING_CATEGORY(lcUpdate)
Q_DECLARE_LOGGING_CATEGORY(lcUpdateFrames)

namespace UpdateLog {

// "[hh:mm:ss.zzz]" of now.
QString stamp();

} // namespace UpdateLog
