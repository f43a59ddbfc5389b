/*
 * Defines the link log categories; QtInfoMsg keeps lcLinkFrames' debug lines off.
 */
#include "LinkLog.h"

Q_LOGGING_CATEGORY(lcLink, "podscope.link")
Q_LOGGING_CATEGORY(lcLinkFrames, "podscope.link.frames", QtInfoMsg)
