#pragma once

#include <QString>

// Puts the calling process, before it starts any thread, into a network
// namespace of its own with only loopback up, so that nothing it or its
// children start (the application, whose fields random input may fill with
// any address) can send a packet off the machine. As root a bare network
// namespace; otherwise a user namespace too, mapping the caller to root.
// Threading: call from main() before any other thread exists.
namespace NetNamespace {

// False, with the reason in `error`, when the namespace cannot be made.
bool enterLoopbackOnly(QString &error);

} // namespace NetNamespace
