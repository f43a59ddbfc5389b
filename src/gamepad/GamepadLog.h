#pragma once

#include <QLoggingCategory>

// podscope.gamepad: devices found and lost, SDL errors, safety stops.
Q_DECLARE_LOGGING_CATEGORY(lcGamepad)
