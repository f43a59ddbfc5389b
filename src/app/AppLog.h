#pragma once

#include <QLoggingCategory>

// The start-up's log lines: which settings file, which link asked for.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
