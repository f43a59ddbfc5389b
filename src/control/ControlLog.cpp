/*
 * Defines the controller's log categories; QtInfoMsg keeps lcControlReplies' debug lines off.
 */
#include "ControlLog.h"

Q_LOGGING_CATEGORY(lcControl, "podscope.control")
Q_LOGGING_CATEGORY(lcControlReplies, "podscope.control.replies", QtInfoMsg)
