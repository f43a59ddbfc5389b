/*
 * Defines the logging category object that the settings code writes through.
 */
#include "ConfigLog.h"

Q_LOGGING_CATEGORY(lcConfig, "podscope.config")
