/*
 * Installs a hook that runs in the child before the program starts.
 */
#include "PeerProcess.h"

#include <csignal>
#include <sys/prctl.h>

namespace PeerProcess {

void killWithParent(QProcess &process)
{
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

} // namespace PeerProcess
