#pragma once

#include <QString>

#include <functional>

// Turns a host name into a numeric address before FFmpeg sees the stream
// address. The system's lookup (getaddrinfo) cannot be interrupted, so it
// runs on a detached thread of its own that nobody waits for: the caller
// gives up as soon as it is cancelled, and quitting the program never waits
// on a resolver that does not answer.
// Threading: resolve() blocks the calling thread (the player's decode
// thread) only until the answer, the cancel or the time-out; the lookup
// thread and the caller share one heap block guarded by its own mutex, which
// the last of them frees.
namespace HostResolver {

struct Result
{
    QString address; // numeric, empty on failure
    QString error;   // the system's text, or "cancelled" / "timed out"
};

// Numeric hosts come back at once. `cancelled` is asked every 20 ms.
Result resolve(const QString &host, const std::function<bool()> &cancelled, int timeoutMs);

} // namespace HostResolver
