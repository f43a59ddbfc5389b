/*
 * Defines the logging category that the gamepad code writes to.
 */
#include "GamepadLog.h"

Q_LOGGING_CATEGORY(lcGamepad, "podscope.gamepad")
