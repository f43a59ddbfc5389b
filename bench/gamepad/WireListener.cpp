/*
 * Accepts one loopback connection at a time on a background thread and turns its bytes into
 * time-stamped 7-byte frames. start() binds and listens before it launches run(), which passes
 * each read to cut(); frames() copies the result out under the same lock. The destructor joins the
 * thread before closing the listening socket that run() polls.
 */
#include "WireListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

WireListener::~WireListener()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listenFd >= 0)
        ::close(m_listenFd);
}

quint16 WireListener::start()
{
    m_listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so the kernel picks a free one and getsockname() reads it back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listenFd < 0 || ::bind(m_listenFd, reinterpret_cast<sockaddr *>(&address), length) != 0
        || ::listen(m_listenFd, 1) != 0
        || ::getsockname(m_listenFd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return 0;
    m_thread = std::thread([this]() { run(); });
    return ntohs(address.sin_port);
}

QList<WireListener::Frame> WireListener::frames() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_frames;
}

void WireListener::run()
{
    int fd = -1;
    while (!m_stop) {
        pollfd p{fd < 0 ? m_listenFd : fd, POLLIN, 0};
        // The 50 ms timeout bounds how long the destructor's join waits for m_stop to be noticed.
        if (::poll(&p, 1, 50) <= 0)
            continue;
        if (fd < 0) {
            fd = ::accept(m_listenFd, nullptr, nullptr);
            continue;
        }
        char buffer[4096];
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        const Clock::time_point at = Clock::now();
        if (got <= 0) {
            ::close(fd);
            fd = -1;
            continue;
        }
        cut(buffer, int(got), at);
    }
    if (fd >= 0)
        ::close(fd);
}

// Short frames only (the benchmark sends nothing else): resynchronise on FF 01.
void WireListener::cut(const char *data, int size, Clock::time_point at)
{
    m_pending.append(data, size);
    // Ten pending bytes starting with a frame give one frame; the other three wait for the next
    // read.
    while (m_pending.size() >= 7) {
        if (quint8(m_pending.at(0)) != 0xFF || m_pending.at(1) != 0x01) {
            m_pending.remove(0, 1);
            continue;
        }
        std::lock_guard<std::mutex> guard(m_lock);
        m_frames.append({at, m_pending.left(7)});
        m_pending.remove(0, 7);
    }
}
