/*
 * Defines the logging category the recording and snapshot code reports through.
 */
#include "RecordLog.h"

Q_LOGGING_CATEGORY(lcRecord, "podscope.record")
