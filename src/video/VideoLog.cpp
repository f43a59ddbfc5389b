/*
 * Defines the two categories once for all users of the header.
 */
#include "VideoLog.h"

Q_LOGGING_CATEGORY(lcVideo, "podscope.video")
Q_LOGGING_CATEGORY(lcFfmpeg, "podscope.ffmpeg")
