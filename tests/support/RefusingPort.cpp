/*
 * Holds a bound loopback socket for as long as the object lives.
 */
#include "RefusingPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

RefusingPort::RefusingPort()
{
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_fd < 0)
        return;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // The zeroed sin_port asks the system for a free port, and getsockname reads back which one it
    // gave.
    if (::bind(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0
        && ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&addr), &len) == 0)
        m_port = ntohs(addr.sin_port);
}

RefusingPort::~RefusingPort()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

quint16 RefusingPort::reserved()
{
    // Created on the first call and kept until the process exits.
    static const RefusingPort port;
    return port.port();
}

QString RefusingPort::rtspUrl()
{
    return QStringLiteral("rtsp://127.0.0.1:%1/live0").arg(reserved());
}
