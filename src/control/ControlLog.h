#pragma once

#include <QLoggingCategory>

class QByteArray;
class RepeatFolder;

// podscope.control: the controller's connection and decoding events.
// podscope.control.replies: one line per reply (hex), off by default; the
// bytes of what was no reply go there too.
Q_DECLARE_LOGGING_CATEGORY(lcControl)
Q_DECLARE_LOGGING_CATEGORY(lcControlReplies)

// Threading: GUI thread (the controller's).
namespace ControlLog {

// Logs bytes from the pod that form no reply: their count on
// podscope.control, folded to the first few lines per second and then one
// line with the count of the rest, and the bytes themselves in hex on
// podscope.control.replies only, so a line full of noise cannot flood the log.
void unparsed(const QByteArray &bytes);
// The folding behind unparsed(); the window is the interval of the
// single-shot timer that writes a count after the noise has stopped.
RepeatFolder &unparsedFolder();

} // namespace ControlLog
