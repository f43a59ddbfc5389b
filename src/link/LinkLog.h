#pragma once

#include <QLoggingCategory>

// podscope.link: opening, closing and errors of the pod links.
// podscope.link.frames: every frame written and chunk read, off by default.
Q_DECLARE_LOGGING_CATEGORY(lcLink)
Q_DECLARE_LOGGING_CATEGORY(lcLinkFrames)
