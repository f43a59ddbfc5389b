#pragma once

#include <QLoggingCategory>

// podscope.config: the settings file (refused paths, failed writes).
Q_DECLARE_LOGGING_CATEGORY(lcConfig)
