#pragma once

#include <QLoggingCategory>

// Logging category of local recording and snapshots ("podscope.record").
// Threading: safe to use from any thread.
Q_DECLARE_LOGGING_CATEGORY(lcRecord)
