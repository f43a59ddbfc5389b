/*
 * Turns a termination signal into an ordinary end of the event loop. The handler may interrupt
 * code at any point, so it leaves the quit to onSignal(), which the notifier calls from the loop.
 * Both sides share the file-wide socket pair and signal number.
 */
#include "QuitOnSignal.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};
volatile std::sig_atomic_t g_received = 0;
constexpr int Signals[] = {SIGTERM, SIGINT, SIGHUP};

void onSignalHandler(int signal)
{
    g_received = signal;
    const char byte = char(signal);
    const ssize_t ignored = ::write(g_pipe[0], &byte, 1);
    (void)ignored;
}

} // namespace

QuitOnSignal::QuitOnSignal(QObject *parent) : QObject(parent)
{
    // Non-blocking, so that a full buffer cannot stall the handler and the draining loop in
    // onSignal() ends once the socket is empty.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitOnSignal::onSignal);
    struct sigaction action {};
    action.sa_handler = onSignalHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : Signals)
        ::sigaction(signal, &action, nullptr);
}

QuitOnSignal::~QuitOnSignal()
{
    // Default handling returns first, so that no handler writes to a closed descriptor.
    for (const int signal : Signals)
        std::signal(signal, SIG_DFL);
    if (g_pipe[0] >= 0) {
        ::close(g_pipe[0]);
        ::close(g_pipe[1]);
        g_pipe[0] = g_pipe[1] = -1;
    }
}

int QuitOnSignal::received()
{
    return g_received;
}

void QuitOnSignal::onSignal()
{
    char byte = 0;
    while (::read(g_pipe[1], &byte, 1) > 0) {
    }
    QCoreApplication::quit();
}
