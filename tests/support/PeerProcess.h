#pragma once

#include <QProcess>

// The one way tests start a peer program (ffmpeg, socat, a simulator): a
// QProcess whose child the kernel kills when the test process dies, so a
// crashed or killed test never leaves a peer holding a port or a pty.
// Threading: the thread that starts the child; the kill-with-parent signal
// is tied to that thread, so tests start peers from their main thread.
namespace PeerProcess {

// Sets kill-with-parent on every child that `process` starts from now on.
void killWithParent(QProcess &process);

} // namespace PeerProcess
