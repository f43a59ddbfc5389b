#pragma once

#include <QHostAddress>
#include <QTcpSocket>

#include <memory>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A loopback listener that never accepts, its backlog filled: further
// connection requests are dropped, so a connect to it hangs until the
// caller gives up. Letting the fillers go frees the backlog.
// Threading: test thread only.
class FullListener
{
public:
    ~FullListener()
    {
        fillers.clear();
        if (m_fd >= 0)
            ::close(m_fd);
    }

    // False when the listener could not be made or its backlog not filled.
    bool start()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0
            || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0 || ::listen(m_fd, 0) != 0)
            return false;
        port = ntohs(addr.sin_port);
        for (int i = 0; i < 16; ++i) {
            fillers.push_back(std::make_unique<QTcpSocket>());
            fillers.back()->connectToHost(QHostAddress::LocalHost, port);
            if (!fillers.back()->waitForConnected(200))
                return true;
        }
        return false;
    }

    quint16 port = 0;
    std::vector<std::unique_ptr<QTcpSocket>> fillers;

private:
    int m_fd = -1;
};
