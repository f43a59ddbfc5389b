#pragma once

#include <QLoggingCategory>

// podscope.control: the controller's connection and decoding events.
// podscope.control.replies: one line per reply (hex), off by default.
Q_DECLARE_LOGGING_CATEGORY(lcControl)
Q_DECLARE_LOGGING_CATEGORY(lcControlReplies)
