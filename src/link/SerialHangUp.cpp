/*
 * Tells a lost serial device from a passing read fault by polling the descriptor without waiting,
 * and words the loss for the operator.
 */
#include "SerialHangUp.h"

#include <QSerialPort>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <poll.h>
#include <unistd.h>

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

QString systemText(const QSerialPort &port)
{
    const int fd = int(port.handle());
    char byte;
    // EAGAIN only says that no byte is waiting, so it falls through to the hang-up text, as does a
    // read that returns 0.
    if (fd >= 0 && ::read(fd, &byte, 1) < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
        return QString::fromLocal8Bit(std::strerror(errno));
    return QString::fromLocal8Bit(strsignal(SIGHUP));
}

} // namespace SerialHangUp
