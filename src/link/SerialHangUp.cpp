#include "SerialHangUp.h"

#include <QSerialPort>

#include <poll.h>

namespace SerialHangUp {

bool isHungUp(const QSerialPort &port)
{
    if (!port.isOpen() || port.bytesAvailable() > 0)
        return false;
    const int fd = int(port.handle());
    if (fd < 0)
        return true;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0)
        return false; // nothing pending: a passing fault, the line may still work
    return (p.revents & (POLLHUP | POLLERR | POLLNVAL | POLLIN)) != 0;
}

} // namespace SerialHangUp
